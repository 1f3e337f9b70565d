#ifndef TESTS_SWF_STEPPED_SCRIPT_CLOCK_H
#define TESTS_SWF_STEPPED_SCRIPT_CLOCK_H

// The script time the frame budget counts, moved by the test: every look
// at it adds step_ms, so a script that never ends goes over its budget
// after as many looks as the budget has steps, whatever the machine.
// Installed for the object's life.

#include "script/swfplayer_player.h"

namespace swftest {

class stepped_script_clock {
public:
    explicit stepped_script_clock(double step_ms) {
        seconds() = 0;
        step() = step_ms / 1000.0;
        swfplayer::set_script_clock(look);
    }
    ~stepped_script_clock() { swfplayer::set_script_clock(nullptr); }
    stepped_script_clock(const stepped_script_clock&) = delete;
    stepped_script_clock& operator=(const stepped_script_clock&) = delete;

private:
    static double& seconds() {
        static double value = 0;
        return value;
    }
    static double& step() {
        static double value = 0;
        return value;
    }
    static double look() { return seconds() += step(); }
};

}  // namespace swftest

#endif
