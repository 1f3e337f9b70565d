#include "LuaErrorLog.h"

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/CCTime.h"
#include "platform/PlatformServices.h"
#include "platform/CCCommon.h"

namespace talvo_lua {

namespace {

// Main thread only, like every script call.
struct RateState {
    bool known = false;
    int perSecond = 0;  // read from the settings at the first line
    double second = -1;  // start of the second being counted
    int written = 0;
    unsigned long dropped = 0;  // error lines, in the seconds since the last written line
    unsigned long droppedPrints = 0;  // print lines, likewise
    unsigned long droppedTotal = 0;
};

RateState& state()
{
    static RateState s;
    return s;
}

int linesPerSecondFromSettings()
{
    return int(talvo2d::platform::wholeNumberSetting("lua.error_lines_per_second"));
}

}  // namespace

// Whether one more line fits in the current second; the first line
// written after dropped ones says how many went.
bool LuaErrorLog::admit(bool isPrint)
{
    RateState& s = state();
    if (!s.known) {
        s.perSecond = linesPerSecondFromSettings();
        s.known = true;
    }
    // The engine's clock: stepped where the host steps it.
    talvo2d::cc_timeval tv;
    talvo2d::CCTime::gettimeofdayTalvo2d(&tv, nullptr);
    const double now = double(tv.tv_sec);
    if (now != s.second) {
        s.second = now;
        s.written = 0;
    }
    if (s.written >= s.perSecond) {
        ++(isPrint ? s.droppedPrints : s.dropped);
        ++s.droppedTotal;
        return false;
    }
    ++s.written;
    if (s.dropped && s.droppedPrints) {
        talvo2d::CCLog("[LUA ERROR] %lu script error line(s) and %lu print line(s) dropped (more than %d a second)",
                       s.dropped, s.droppedPrints, s.perSecond);
    } else if (s.dropped) {
        talvo2d::CCLog("[LUA ERROR] %lu script error line(s) dropped (more than %d a second)", s.dropped, s.perSecond);
    } else if (s.droppedPrints) {
        talvo2d::CCLog("[LUA ERROR] %lu script print line(s) dropped (more than %d a second)", s.droppedPrints,
                       s.perSecond);
    }
    s.dropped = 0;
    s.droppedPrints = 0;
    return true;
}

namespace {

// A line of megabytes is a flood on its own: the start is enough to tell
// what the script was doing.
std::string cutLine(const std::string& line)
{
    if (line.size() <= LuaErrorLog::kMaxLineBytes) return line;
    return line.substr(0, LuaErrorLog::kMaxLineBytes) + " [" +
           std::to_string(line.size() - LuaErrorLog::kMaxLineBytes) + " more bytes cut]";
}

}  // namespace

void LuaErrorLog::error(const char* text)
{
    // A script error during the start or a frame of the package that plays
    // leaves it not playing as meant, whether or not its line fits in the
    // second's allowance: the host's summary names it.
    talvo2d::platform::reportPlayingProblem(cutLine(text ? text : "(no message)"));
    if (!admit(false)) return;
    talvo2d::CCLog("[LUA ERROR] %s", cutLine(text ? text : "(no message)").c_str());
    // A script error does not wait for the end of the frame's log batch:
    // it leaves now, after the lines the frame held before it, so that a
    // frame that dies later still leaves the error in the log.
    talvo2d::CCFlushLogLines();
}

void LuaErrorLog::print(const std::string& line)
{
    if (!admit(true)) return;
    talvo2d::CCLuaLog(cutLine(line).c_str());
}

void LuaErrorLog::errorf(const char* format, ...)
{
    char buf[1024];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    error(buf);
}

unsigned long LuaErrorLog::droppedTotal() { return state().droppedTotal; }

void LuaErrorLog::reset()
{
    RateState& s = state();
    s.known = false;
    s.second = -1;
    s.written = 0;
}

}  // namespace talvo_lua
