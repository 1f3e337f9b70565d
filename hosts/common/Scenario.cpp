/*
 * Turns a scenario text file into steps keyed by display refresh. Each line is stripped of its
 * comment, split into words and checked in turn for refresh number, command, arguments, touch
 * position and the run's end. Only a line that passes all of these is added. The first bad line
 * ends the reading, and the steps added before it stay in the caller's map.
 */
#include "Scenario.h"

#include "Foundation/PackageContract.h"
#include "HostLog.h"
#include "UIKit/SDKDeviceProfile.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace host {

bool readScenario(const std::string& path, Scenario* steps, int frames) {
    std::ifstream in(path);
    std::error_code ec;
    // A folder opens as a file that reads as nothing: no step would run.
    if (std::filesystem::is_directory(path, ec)) {
        hostLog("the scenario %s is a folder, not a file", path.c_str());
        return false;
    }
    // The error code overload of is_directory does not throw, so a missing path comes through as
    // "not a folder" and is caught here.
    if (!in) {
        hostLog("cannot read the scenario %s", path.c_str());
        return false;
    }
    // How many numbers each command takes. The package id of "message" is a word and is taken
    // separately, hence its 0.
    static const std::map<std::string, size_t> arity = {
        {"lock", 0},        {"unlock", 0},      {"update", 0},      {"create", 0},           {"free", 1},
        {"layout", 0},      {"touch-began", 2}, {"touch-moved", 2}, {"touch-ended", 2}, {"touch-cancelled", 2},
        {"interrupt", 0},   {"end-interruption", 0}, {"press-alert", 1}, {"message", 0}};
    std::string line;
    int number = 0;
    // Each refusal names the file, the line and the word it stopped at.
    auto refuse = [&](const std::string& why) {
        hostLog("scenario %s line %d: %s", path.c_str(), number, why.c_str());
        return false;
    };
    while (std::getline(in, line)) {
        ++number;
        const size_t hash = line.find('#');
        // A line with only a comment leaves no words and is skipped, but it has been counted, so
        // later refusals name the right line.
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.empty()) continue;
        char* end = nullptr;
        errno = 0;
        const long refresh = std::strtol(w[0].c_str(), &end, 10);
        // Trailing characters ("12x") and overflow are refused too, and the upper bound keeps the
        // cast to int below within range.
        if (errno || end == w[0].c_str() || *end || refresh < 0 || refresh > 100000000)
            return refuse("'" + w[0] + "' is not a refresh number (a whole number from 0)");
        if (w.size() < 2) return refuse("no command after the refresh " + w[0]);
        Step step;
        step.command = w[1];
        auto known = arity.find(step.command);
        if (known == arity.end()) return refuse("unknown command '" + step.command + "'");
        size_t next = 2;
        // The message names its package by a word, not a number; the id is
        // checked as every other sender of the message checks it.
        if (step.command == "message") {
            if (w.size() < 3) return refuse("message needs a wallpaper id");
            step.word = w[next++];
            const std::string problem = sdk::package::packageIdProblem(step.word);
            if (!problem.empty()) return refuse("'" + step.word + "' is not a wallpaper id (" + problem + ")");
        }
        for (; next < w.size(); ++next) {
            // Checked before parsing, so a surplus word is reported as too many even when it is
            // not a number.
            if (step.args.size() == known->second)
                return refuse("'" + w[next] + "' is one word too many: " + step.command + " takes " +
                              std::to_string(known->second) + (known->second == 1 ? " number" : " numbers"));
            char* stop = nullptr;
            const double v = std::strtod(w[next].c_str(), &stop);
            // strtod accepts "nan" and "inf". A NaN would pass the screen test below, since every
            // comparison with it is false.
            if (stop == w[next].c_str() || *stop || !std::isfinite(v))
                return refuse("'" + w[next] + "' is not a number (" + step.command + " takes " +
                              std::to_string(known->second) + (known->second == 1 ? ")" : " numbers)"));
            step.args.push_back(v);
        }
        if (step.args.size() != known->second)
            return refuse(step.command + " takes " + std::to_string(known->second) +
                          (known->second == 1 ? " number" : " numbers") + ", not " + std::to_string(step.args.size()));
        // The count check above guarantees both coordinates. The right and bottom edges are
        // exclusive: x equal to the width is refused.
        if (step.command.compare(0, 6, "touch-") == 0) {
            const sdk::DeviceProfile& screen = sdk::deviceProfile();
            const double x = step.args[0], y = step.args[1];
            if (x < 0 || y < 0 || x >= screen.widthPoints || y >= screen.heightPoints) {
                char size[64];
                std::snprintf(size, sizeof size, "%g x %g", screen.widthPoints, screen.heightPoints);
                return refuse("the point " + w[2] + " " + w[3] + " lies off the " + size +
                              " screen (points from its top left)");
            }
        }
        // The run waits for its steps, but not past the refresh where it
        // ends whatever it drew.
        const long lastRefresh = 4L * frames + 60;
        // With 100 frames the limit is 460, so refresh 459 is accepted and 460 refused. The advice
        // is then (460 - 60) / 4 + 1 = 101 frames, which moves the limit to 464.
        if (refresh >= lastRefresh)
            return refuse("refresh " + w[0] + " lies past the run's end: --frames " + std::to_string(frames) +
                          " ends it by refresh " + std::to_string(lastRefresh) + " whatever it drew; give --frames " +
                          std::to_string((refresh - 60) / 4 + 1) + " or more");
        // A multimap keeps equal keys in insertion order, so steps of the same refresh stay in the
        // order of their lines.
        steps->emplace(int(refresh), step);
    }
    return true;
}

}  // namespace host
