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
// cannot be read, which stops the host. The run goes on until its last
// step has run, but never past refresh 4 frames + 60, where it ends
// whatever it drew: a step there or later is refused. A touch lies on the
// screen, in points from its top left.
bool readScenario(const std::string& path, Scenario* steps, int frames);

}  // namespace host

#endif
