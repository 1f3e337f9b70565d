#include "Scenario.h"

#include "HostLog.h"

#include <fstream>
#include <sstream>

namespace host {

bool readScenario(const std::string& path, Scenario* steps) {
    std::ifstream in(path);
    if (!in) {
        hostLog("cannot read the scenario %s", path.c_str());
        return false;
    }
    static const std::map<std::string, size_t> arity = {
        {"lock", 0},        {"unlock", 0},      {"update", 0},      {"create", 0},           {"free", 1},
        {"layout", 0},      {"touch-began", 2}, {"touch-moved", 2}, {"touch-ended", 2}, {"touch-cancelled", 2},
        {"interrupt", 0},   {"end-interruption", 0}, {"press-alert", 1}, {"message", 0}};
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        int refresh;
        Step step;
        if (!(words >> refresh)) {
            if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
            hostLog("scenario line %d: no refresh number", number);
            return false;
        }
        auto known = (words >> step.command) ? arity.find(step.command) : arity.end();
        // The message names its package by a word, not a number.
        if (known != arity.end() && step.command == "message" && !(words >> step.word)) known = arity.end();
        double v;
        while (words >> v) step.args.push_back(v);
        if (refresh < 0 || known == arity.end() || step.args.size() != known->second || !words.eof()) {
            hostLog("scenario line %d is not understood", number);
            return false;
        }
        steps->emplace(refresh, step);
    }
    return true;
}

}  // namespace host
