#ifndef HOSTS_COMMON_SCENARIO_H
#define HOSTS_COMMON_SCENARIO_H

#include <map>
#include <string>
#include <vector>

namespace host {

// One line of a scenario file: "REFRESH COMMAND [ARGS]".
struct Step {
    std::string command;
    std::vector<double> args;
    std::string word;  // the package id of "message"
};

// The steps by the display refresh they happen at.
typedef std::multimap<int, Step> Scenario;

// Reads a scenario file; logs and returns false on the first line that
// cannot be read, which stops the host.
bool readScenario(const std::string& path, Scenario* steps);

}  // namespace host

#endif
