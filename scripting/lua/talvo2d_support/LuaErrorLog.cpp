#include "LuaErrorLog.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "LuaBudget.h"
#include "lua.hpp"

#include "LuaRefusal.h"

#include "platform/CCCommon.h"
#include "platform/CCTime.h"
#include "platform/PlatformServices.h"
#include "platform/ScriptPanic.h"
#include "support/PackageMemory.h"

namespace talvo_lua {

namespace {

// ---- The share -----------------------------------------------------------

// The playing package's share of the log: bytes that refill at a sustained
// rate up to a burst, on the engine's clock. Lines of the package may be
// written on any thread its account is active on: the share is locked.
struct Share {
    bool known = false;
    double burst = 0;  // bytes, from the settings at the first line
    double rate = 0;   // bytes a second, likewise
    double bytes = 0;  // what may be written now; below 0 while the share owes
    double filledAt = -1;  // when bytes was last refilled (engine clock)
    // Dropped since the last sum was said.
    unsigned long droppedErrors = 0;
    unsigned long droppedPrints = 0;
    unsigned long droppedEngine = 0;
    unsigned long droppedTraces = 0;
    double droppedBytes = 0;
    double droppingSince = -1;  // the first drop not yet said
    unsigned long droppedTotal = 0;
};

// An error (or an engine line the package caused) written in full, and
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

std::recursive_mutex& shareLock() {
    static std::recursive_mutex* m = new std::recursive_mutex();
    return *m;
}

Share& share() {
    static Share* s = new Share();
    return *s;
}

RepeatState& repeats() {
    static RepeatState* r = new RepeatState();
    return *r;
}

double engineSeconds() {
    talvo2d::cc_timeval tv;
    talvo2d::CCTime::gettimeofdayTalvo2d(&tv, nullptr);
    return double(tv.tv_sec) + double(tv.tv_usec) / 1e6;
}

// What a line of text bytes costs the share: its bytes and the log's.
double lineCost(size_t textBytes) { return double(textBytes + LuaErrorLog::kLineOverheadBytes); }

// Tops the share up for the time since it was last filled; a clock set
// back (a stepped clock started again) starts the count from now.
void refill(Share& s, double now) {
    if (!s.known) {
        s.burst = double(talvo2d::platform::wholeNumberSetting("lua.log_burst_bytes"));
        s.rate = double(talvo2d::platform::wholeNumberSetting("lua.log_bytes_per_second"));
        s.bytes = s.burst;
        s.filledAt = now;
        s.known = true;
        return;
    }
    if (now > s.filledAt) s.bytes = std::min(s.burst, s.bytes + (now - s.filledAt) * s.rate);
    s.filledAt = now;
}

// The error as its repeat line names it: enough to know it again.
std::string repeatExcerpt(const std::string& text) {
    const size_t kShown = 200;
    if (text.size() <= kShown) return text;
    size_t cut = kShown;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut) + "...";
}

// While one lives on a thread, the lines it writes are this log's own,
// which the gate on the platform log lets through as they are.
thread_local bool t_writingOwn = false;
struct OwnLines {
    bool outer = t_writingOwn;
    OwnLines() { t_writingOwn = true; }
    ~OwnLines() { t_writingOwn = outer; }
};

// Writes one of this log's own lines about the package (a repeat, a sum
// of what was dropped) and charges it to the share, which may owe it.
void sayOwn(const std::string& line) {
    Share& s = share();
    refill(s, engineSeconds());
    s.bytes -= lineCost(line.size());
    OwnLines own;
    talvo2d::CCLog("%s", line.c_str());
    talvo2d::CCFlushLogLines();
}

void sayRepeated(Repeated& e, double now) {
    if (e.count == 0) return;
    const long seconds = std::lround(now - e.since);
    char head[160];
    std::snprintf(head, sizeof head, "%s the same %s %lu more time(s) in the last %ld s: ",
                  e.engineLine ? "[PACKAGE LOG]" : "[LUA ERROR]", e.engineLine ? "line" : "error", e.count,
                  seconds < 1 ? 1L : seconds);
    sayOwn(head + repeatExcerpt(e.text));
    e.count = 0;
    e.since = now;
}

// "[PACKAGE LOG] 3 script error line(s), 20 print line(s) and 2814 engine
// line(s) of package 7301 (301 KiB) dropped in the last 10 s: ..."
void sayDropped(double now) {
    Share& s = share();
    if (s.droppedErrors + s.droppedPrints + s.droppedEngine + s.droppedTraces == 0) return;
    std::vector<std::string> parts;
    const auto add = [&parts](unsigned long n, const char* kind) {
        if (n) parts.push_back(std::to_string(n) + " " + kind + " line(s)");
    };
    add(s.droppedErrors, "script error");
    add(s.droppedPrints, "print");
    add(s.droppedEngine, "engine");
    add(s.droppedTraces, "trace");
    std::string what = parts[0];
    for (size_t i = 1; i < parts.size(); ++i) what += (i + 1 == parts.size() ? " and " : ", ") + parts[i];
    const std::string id = talvo2d::platform::playingPackage();
    const long seconds = std::lround(now - s.droppingSince);
    char tail[256];
    std::snprintf(tail, sizeof tail,
                  " (%.0f KiB) dropped in the last %ld s: a package's share of the log is %.0f bytes at once and "
                  "%.0f bytes a second after",
                  std::ceil(s.droppedBytes / 1024), seconds < 1 ? 1L : seconds, s.burst, s.rate);
    sayOwn("[PACKAGE LOG] " + what + (id.empty() ? std::string() : " of package " + id) + tail);
    s.droppedErrors = s.droppedPrints = s.droppedEngine = s.droppedTraces = 0;
    s.droppedBytes = 0;
    s.droppingSince = -1;
}

}  // namespace

// Whether one more line of textBytes fits in the package's share now;
// counted as dropped when not. What was dropped is said now and then.
bool LuaErrorLog::admit(LineKind kind, size_t textBytes) {
    std::lock_guard<std::recursive_mutex> lock(shareLock());
    Share& s = share();
    const double now = engineSeconds();
    refill(s, now);
    const double cost = lineCost(textBytes);
    // Trace lines (a verbose log's, a test's sink's) never take the last
    // half of the share: the package's errors and the engine's refusals
    // still find room after a flood of them.
    const double kept = kind == LineKind::Trace ? s.burst / 2 : 0;
    const bool fits = s.bytes - cost >= kept;
    if (fits) {
        s.bytes -= cost;
    } else {
        ++(kind == LineKind::Print    ? s.droppedPrints
           : kind == LineKind::Engine ? s.droppedEngine
           : kind == LineKind::Trace  ? s.droppedTraces
                                      : s.droppedErrors);
        ++s.droppedTotal;
        s.droppedBytes += cost;
        if (s.droppingSince < 0) s.droppingSince = now;
    }
    if (s.droppingSince >= 0 && now - s.droppingSince >= kRepeatSeconds) sayDropped(now);
    return fits;
}

namespace {

// A line of megabytes is a flood on its own: the start is enough to tell
// what the script was doing.
std::string cutLine(const std::string& line) {
    if (line.size() <= LuaErrorLog::kMaxLineBytes) return line;
    return line.substr(0, LuaErrorLog::kMaxLineBytes) + " [" +
           std::to_string(line.size() - LuaErrorLog::kMaxLineBytes) + " more bytes cut]";
}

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

// A host's verdict on the package, written whatever the package's share.
bool isHostVerdict(const std::string& line) {
    static const char* const kVerdicts[] = {"[LUA BUDGET]", "[MEMORY BOUND]"};
    for (const char* verdict : kVerdicts)
        if (line.compare(0, std::strlen(verdict), verdict) == 0) return true;
    return false;
}

}  // namespace

void LuaErrorLog::error(const char* text) { write(text, true); }

void LuaErrorLog::write(const char* text, bool counted) {
    // A script error during the start or a frame of the package that plays
    // leaves it not playing as meant, whether or not its line fits in the
    // package's share: the host's summary names it.
    const std::string line = cutLine(text ? text : "(no message)");
    talvo2d::platform::reportPlayingProblem(line);
    std::lock_guard<std::recursive_mutex> lock(shareLock());
    if (counted && countedRepeat(line, false)) return;
    if (!admit(LineKind::Error, line.size() + 12)) return;
    if (counted) remember(line, false);
    OwnLines own;
    talvo2d::CCLog("[LUA ERROR] %s", line.c_str());
    // A script error does not wait for the end of the frame's log batch:
    // it leaves now, after the lines the frame held before it, so that a
    // frame that dies later still leaves the error in the log.
    talvo2d::CCFlushLogLines();
}

namespace {
thread_local bool t_stopping = false;
}  // namespace

LuaErrorLog::Stopping::Stopping() : m_outer(t_stopping) { t_stopping = true; }

LuaErrorLog::Stopping::~Stopping() {
    t_stopping = m_outer;
    if (!m_outer) sayRepeats();
}

LuaErrorLog::HostLines::HostLines() : m_outer(t_writingOwn) { t_writingOwn = true; }

LuaErrorLog::HostLines::~HostLines() { t_writingOwn = m_outer; }

bool LuaErrorLog::lineIsThePackages() {
    return t_stopping || RunningThread::current() != nullptr || talvo2d::PackageMemory::active() != 0 ||
           talvo2d::PackageMemory::workingForPlaying();
}

bool LuaErrorLog::admitEngineLine(const std::string& text, bool trace) {
    // This log's own lines, and lines written for no package (other
    // threads', the host's own), go as they are.
    if (t_writingOwn || !lineIsThePackages()) return true;
    // Remembered without the engine's prefix, which its repeat line has.
    const std::string kPrefix = "Talvo2d: ";
    const bool prefixed = text.compare(0, kPrefix.size(), kPrefix) == 0;
    const std::string line = cutLine(prefixed ? text.substr(kPrefix.size()) : text);
    if (isHostVerdict(line)) return true;
    std::lock_guard<std::recursive_mutex> lock(shareLock());
    if (trace) return admit(LineKind::Trace, line.size());
    if (countedRepeat(line, true)) return false;
    if (!admit(LineKind::Engine, line.size())) return false;
    remember(line, true);
    return true;
}

bool LuaErrorLog::traceLineKept(size_t textBytes) {
    if (!talvo2d::platform::traceLinesShown()) return false;
    if (t_writingOwn || !lineIsThePackages()) return true;
    std::lock_guard<std::recursive_mutex> lock(shareLock());
    Share& s = share();
    refill(s, engineSeconds());
    return s.bytes - lineCost(textBytes) >= s.burst / 2;
}

void LuaErrorLog::print(const std::string& line) {
    const std::string cut = cutLine(line);
    if (!admit(LineKind::Print, cut.size() + 12)) return;
    talvo2d::CCLuaLog(cut.c_str());
}

void LuaErrorLog::trace(const std::string& line) { talvo2d::CCLogTrace("%s", cutLine(line).c_str()); }

void LuaErrorLog::errorf(const char* format, ...) {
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
    // A call over its budget raises its error again from the hook, where
    // the interpreter runs no hook: the package's handler, called there,
    // could run for ever. The error goes on as it is.
    if (LuaBudget::callOverBudget(L)) return 1;
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, 1);
    const int status = lua_pcall(L, 1, 1, 0);  // door: the package's traceback handler, run by a door's call on its error
    // A panic under the handler goes on to its landing.
    talvo2d::platform::passScriptPanicOn();
    if (status == 0) return 1;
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

unsigned long LuaErrorLog::droppedTotal() {
    std::lock_guard<std::recursive_mutex> lock(shareLock());
    return share().droppedTotal;
}

void LuaErrorLog::sayRepeats() {
    std::lock_guard<std::recursive_mutex> lock(shareLock());
    RepeatState& r = repeats();
    const double now = engineSeconds();
    for (Repeated& e : r.errors) sayRepeated(e, now);
    r.errors.clear();
    sayDropped(now);
}

void LuaErrorLog::reset() {
    sayRepeats();
    talvo2d::platform::setLineGate(&LuaErrorLog::admitEngineLine);
    std::lock_guard<std::recursive_mutex> lock(shareLock());
    Share& s = share();
    const unsigned long total = s.droppedTotal;
    s = Share();
    s.droppedTotal = total;
}

}  // namespace talvo_lua
