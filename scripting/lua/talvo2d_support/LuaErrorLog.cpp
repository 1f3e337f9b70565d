#include "LuaErrorLog.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "lua.hpp"

#include "LuaRefusal.h"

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
    unsigned long droppedEngine = 0;  // engine lines of script calls, likewise
    unsigned long droppedTotal = 0;
};

// An error (or an engine line a script call caused) written in full, and
// its repeats since its last line.
struct Repeated {
    std::string text;
    bool engineLine = false;
    double since = 0;  // when its last line was written (engine clock)
    unsigned long count = 0;  // repeats not yet said
    unsigned long lastSeen = 0;  // order of the errors, for the one forgotten first
};

// A few errors at once are remembered: a package whose frames fail in two
// places still writes each once.
const size_t kErrorsRemembered = 8;

struct RepeatState {
    std::vector<Repeated> errors;
    unsigned long seen = 0;
};

RepeatState& repeats()
{
    static RepeatState* r = new RepeatState();
    return *r;
}

double engineSeconds()
{
    talvo2d::cc_timeval tv;
    talvo2d::CCTime::gettimeofdayTalvo2d(&tv, nullptr);
    return double(tv.tv_sec) + double(tv.tv_usec) / 1e6;
}

// The error as its repeat line names it: enough to know it again.
std::string repeatExcerpt(const std::string& text)
{
    const size_t kShown = 200;
    if (text.size() <= kShown) return text;
    size_t cut = kShown;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut) + "...";
}

// While one lives, the lines written are this log's own, which the gate
// on the platform log lets through as they are.
bool s_writingOwn = false;
struct OwnLines {
    bool outer = s_writingOwn;
    OwnLines() { s_writingOwn = true; }
    ~OwnLines() { s_writingOwn = outer; }
};

void sayRepeated(Repeated& e, double now)
{
    if (e.count == 0) return;
    const long seconds = std::lround(now - e.since);
    OwnLines own;
    talvo2d::CCLog("[LUA ERROR] the same %s %lu more time(s) in the last %ld s: %s", e.engineLine ? "line" : "error",
                   e.count, seconds < 1 ? 1L : seconds, repeatExcerpt(e.text).c_str());
    talvo2d::CCFlushLogLines();
    e.count = 0;
    e.since = now;
}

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
bool LuaErrorLog::admit(LineKind kind) {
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
        ++(kind == LineKind::Print ? s.droppedPrints : kind == LineKind::Engine ? s.droppedEngine : s.dropped);
        ++s.droppedTotal;
        return false;
    }
    ++s.written;
    if (s.dropped || s.droppedPrints || s.droppedEngine) {
        std::string what;
        const auto add = [&what](unsigned long n, const char* kindText) {
            if (n == 0) return;
            if (!what.empty()) what += " and ";
            what += std::to_string(n) + " " + kindText + " line(s)";
        };
        add(s.dropped, "script error");
        add(s.droppedPrints, s.dropped ? "print" : "script print");
        add(s.droppedEngine, "engine");
        OwnLines own;
        talvo2d::CCLog("[LUA ERROR] %s dropped (more than %d a second)", what.c_str(), s.perSecond);
    }
    s.dropped = 0;
    s.droppedPrints = 0;
    s.droppedEngine = 0;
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

void LuaErrorLog::error(const char* text) { write(text, true); }

namespace {

// Whether line (an error, or an engine line) was written in full lately:
// then it is counted, and said with its count once every kRepeatSeconds.
bool countedRepeat(const std::string& line, bool engineLine) {
    RepeatState& r = repeats();
    ++r.seen;
    for (Repeated& e : r.errors) {
        if (e.engineLine != engineLine || e.text != line) continue;
        e.lastSeen = r.seen;
        ++e.count;
        const double now = engineSeconds();
        if (now - e.since >= LuaErrorLog::kRepeatSeconds) sayRepeated(e, now);
        return true;
    }
    return false;
}

// Remembers line, written in full now, in place of the one seen longest ago.
void remember(const std::string& line, bool engineLine) {
    RepeatState& r = repeats();
    const double now = engineSeconds();
    if (r.errors.size() >= kErrorsRemembered) {
        auto oldest = std::min_element(r.errors.begin(), r.errors.end(), [](const Repeated& a, const Repeated& b) {
            return a.lastSeen < b.lastSeen;
        });
        sayRepeated(*oldest, now);
        r.errors.erase(oldest);
    }
    r.errors.push_back(Repeated{line, engineLine, now, 0, r.seen});
}

}  // namespace

void LuaErrorLog::write(const char* text, bool counted) {
    // A script error during the start or a frame of the package that plays
    // leaves it not playing as meant, whether or not its line fits in the
    // second's allowance: the host's summary names it.
    const std::string line = cutLine(text ? text : "(no message)");
    talvo2d::platform::reportPlayingProblem(line);
    if (counted && countedRepeat(line, false)) return;
    if (!admit(LineKind::Error)) return;
    if (counted) remember(line, false);
    OwnLines own;
    talvo2d::CCLog("[LUA ERROR] %s", line.c_str());
    // A script error does not wait for the end of the frame's log batch:
    // it leaves now, after the lines the frame held before it, so that a
    // frame that dies later still leaves the error in the log.
    talvo2d::CCFlushLogLines();
}

bool LuaErrorLog::admitEngineLine(const std::string& text) {
    // Other threads' lines (no script runs on them), this log's own, and
    // lines written outside the package's calls go as they are.
    if (!RunningThread::current() || s_writingOwn) return true;
    // Remembered without the engine's prefix, which its repeat line has.
    const std::string kPrefix = "Talvo2d: ";
    const std::string line =
        cutLine(text.compare(0, kPrefix.size(), kPrefix) == 0 ? text.substr(kPrefix.size()) : text);
    if (countedRepeat(line, true)) return false;
    if (!admit(LineKind::Engine)) return false;
    remember(line, true);
    return true;
}

void LuaErrorLog::print(const std::string& line)
{
    if (!admit(LineKind::Print)) return;
    talvo2d::CCLuaLog(cutLine(line).c_str());
}

void LuaErrorLog::errorf(const char* format, ...)
{
    char buf[1024];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    write(buf, false);
}

namespace {

// The registry's key of the guard made last, kept for the next call while
// the package's handler stays the same.
const char kTracebackGuard = 0;

// The package's handler (upvalue 1) on the error (argument 1).
int guardedTraceback(lua_State* L) {
    lua_settop(L, 1);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, 1);
    if (lua_pcall(L, 1, 1, 0) == 0) return 1;
    const char* failure = lua_tostring(L, -1);
    const char* handled = lua_tostring(L, 1);
    LuaErrorLog::error((std::string("__G__TRACKBACK__ failed: ") + (failure ? failure : "(no message)") +
                        "; it was handling: " + (handled ? handled : "(no message)"))
                           .c_str());
    return 1;
}

}  // namespace

bool pushTracebackHandler(lua_State* L) {
    if (!lua_checkstack(L, 3)) return false;
    // Read raw: a door looks for it before the call it makes, where a
    // script's __index on the globals (one that never returns, or raises)
    // would run with nothing to catch it.
    lua_pushliteral(L, "__G__TRACKBACK__");
    lua_rawget(L, LUA_GLOBALSINDEX);
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    lua_pushlightuserdata(L, const_cast<char*>(&kTracebackGuard));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_iscfunction(L, -1) && lua_getupvalue(L, -1, 1)) {
        const bool same = lua_rawequal(L, -1, -3);
        lua_pop(L, 1);
        if (same) {
            lua_remove(L, -2);
            return true;
        }
    }
    lua_pop(L, 1);
    lua_pushcclosure(L, guardedTraceback, 1);
    lua_pushlightuserdata(L, const_cast<char*>(&kTracebackGuard));
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
    return true;
}

unsigned long LuaErrorLog::droppedTotal() { return state().droppedTotal; }

void LuaErrorLog::sayRepeats()
{
    RepeatState& r = repeats();
    const double now = engineSeconds();
    for (Repeated& e : r.errors) sayRepeated(e, now);
    r.errors.clear();
}

void LuaErrorLog::reset()
{
    sayRepeats();
    talvo2d::platform::setLineGate(&LuaErrorLog::admitEngineLine);
    RateState& s = state();
    s.known = false;
    s.second = -1;
    s.written = 0;
}

}  // namespace talvo_lua
