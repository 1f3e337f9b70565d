#ifndef TESTS_SUPPORT_SCRIPTCPUMETER_H
#define TESTS_SUPPORT_SCRIPTCPUMETER_H

// The CPU time the script budget counts, moved by the test instead of the
// machine: a verdict about a budget then depends on the work a script
// did, never on how fast the machine is, how busy it is or how slow the
// sanitizer build makes the engine's own C work (a texture load).
//
// Every look at the meter from the thread running the script (a call's
// start, the instruction hook every few thousand instructions, the
// bounded library functions every few thousand steps) counts stepPerLook
// seconds: a script that never ends is stopped after limit / stepPerLook
// looks, one that does a little work is never stopped, whatever the
// machine. advance() adds time at once, as a slow call would. The meter
// is installed for the object's life (for programs that link the Lua
// engine only).

#include "LuaBudget.h"

#include <atomic>
#include <cstdint>

namespace talvotest {

class ScriptCpuMeter : public talvo_lua::LuaBudget::CpuMeter {
public:
    explicit ScriptCpuMeter(double stepPerLook = 0) : m_step(micros(stepPerLook))
    {
        talvo_lua::LuaBudget::setCpuMeter(this);
    }
    ~ScriptCpuMeter() override { talvo_lua::LuaBudget::setCpuMeter(nullptr); }
    ScriptCpuMeter(const ScriptCpuMeter&) = delete;
    ScriptCpuMeter& operator=(const ScriptCpuMeter&) = delete;

    void advance(double seconds) { m_micros.fetch_add(micros(seconds)); }
    double now() override { return seconds(m_micros.fetch_add(m_step)); }
    double peek() override { return seconds(m_micros.load()); }

private:
    static int64_t micros(double seconds) { return int64_t(seconds * 1e6 + 0.5); }
    static double seconds(int64_t micros) { return double(micros) * 1e-6; }
    const int64_t m_step;
    std::atomic<int64_t> m_micros{0};
};

}  // namespace talvotest

#endif
