#ifndef SCRIPTING_LUA_LUAERRORLOG_H
#define SCRIPTING_LUA_LUAERRORLOG_H

// Script errors reach the log through here. A package that fails every
// frame would otherwise write thousands of lines a minute: at most
// lua.error_lines_per_second lines (settings file, default 500) are
// written per second of the engine's clock; the rest are counted, and
// the first line written after a second with dropped lines says how many
// went. The scripts' print lines share the same allowance (a package
// printing a large string every frame floods the log as surely), and a
// line longer than kMaxLineBytes (an error's or a print's) is cut there.
// An error line written leaves at once, also inside a frame's log batch.
//
// The same script error again (a scheduled function that fails every frame) is
// written in full the first time only; its repeats are counted, and said
// on one line at most every kRepeatSeconds of the engine's clock ("the
// same error 299 more times in the last 10 s: <error>") and when the
// package's interpreter closes (sayRepeats), among the run's last lines.
//
// The engine's own lines that a package's call causes (a refusal it logs,
// a warning, any line written while a script runs) are the package's
// share of the log as well: once a package's interpreter opened, each such
// line passes admitEngineLine, the gate on the platform log, and is
// counted as errors are (written in full the first time, its repeats said
// on one line every kRepeatSeconds, "the same line 299 more times ...")
// within the same allowance a second ("N engine line(s) dropped").

#include <cstddef>
#include <string>

struct lua_State;

namespace talvo_lua {

// Pushes the handler for the errors of a call the engine makes into the
// package: its __G__TRACKBACK__, run once per error. Lua would call the
// handler again for an error inside it (one that refuses, or that resumes
// a coroutine that does), up to its C-call limit on every such call; here
// the handler runs protected: its own error is said on one line with the
// error it handled, and becomes the call's message. Pushes nothing and
// answers false when the package has no handler (or no stack is left).
bool pushTracebackHandler(lua_State* L);

class LuaErrorLog {
public:
    static const size_t kMaxLineBytes = 4096;
    static const int kRepeatSeconds = 10;

    // Logs a script's error, "[LUA ERROR] " + text, subject to the rate
    // and written once while it repeats.
    static void error(const char* text);
    // Formats like printf, then as error() but each time (the engine's own
    // refusals, which name what each one refused).
    static void errorf(const char* format, ...) __attribute__((format(printf, 1, 2)));
    // Logs a script's print line (as CCLuaLog), subject to the same rate.
    static void print(const std::string& line);
    // Whether one more script-driven line of another kind (a message box)
    // may be logged now; counted as a dropped print line when not.
    static bool admitLine() { return admit(LineKind::Print); }
    // The platform log's gate (sdk::setLineGate): whether an engine line
    // is written now.
    static bool admitEngineLine(const std::string& text);

    // Lines dropped since the process started (tests, benches).
    static unsigned long droppedTotal();
    // Forgets the current second and rereads the setting (a new package);
    // says the repeats not yet said first. Sets the gate on the platform
    // log.
    static void reset();
    // Says the repeats counted and not yet said, and forgets the errors.
    static void sayRepeats();

private:
    enum class LineKind { Error, Print, Engine };
    static bool admit(LineKind kind);
    static void write(const char* text, bool counted);
};

}  // namespace talvo_lua

#endif
