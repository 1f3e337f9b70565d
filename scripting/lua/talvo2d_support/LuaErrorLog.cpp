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
    int perSecond = LuaErrorLog::kDefaultLinesPerSecond;
    double second = -1;  // start of the second being counted
    int written = 0;
    unsigned long dropped = 0;  // in the seconds since the last written line
    unsigned long droppedTotal = 0;
};

RateState& state()
{
    static RateState s;
    return s;
}

int linesPerSecondFromSettings()
{
    const char* key = "lua.error_lines_per_second";
    const std::string text = talvo2d::platform::setting(key);
    if (text.empty()) return LuaErrorLog::kDefaultLinesPerSecond;
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || end == text.c_str() || *end != '\0' || value < 1 || value > 100000) {
        talvo2d::CCLog("[LUA ERROR] setting %s is not a number from 1 to 100000; using %d", key,
                       LuaErrorLog::kDefaultLinesPerSecond);
        return LuaErrorLog::kDefaultLinesPerSecond;
    }
    return int(value);
}

}  // namespace

void LuaErrorLog::error(const char* text)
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
        ++s.dropped;
        ++s.droppedTotal;
        return;
    }
    ++s.written;
    if (s.dropped) {
        talvo2d::CCLog("[LUA ERROR] %lu script error line(s) dropped (more than %d a second)", s.dropped, s.perSecond);
        s.dropped = 0;
    }
    talvo2d::CCLog("[LUA ERROR] %s", text ? text : "(no message)");
    // A script error does not wait for the end of the frame's log batch:
    // it leaves now, after the lines the frame held before it, so that a
    // frame that dies later still leaves the error in the log.
    talvo2d::CCFlushLogLines();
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
