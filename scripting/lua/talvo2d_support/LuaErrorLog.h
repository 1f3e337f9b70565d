#ifndef SCRIPTING_LUA_LUAERRORLOG_H
#define SCRIPTING_LUA_LUAERRORLOG_H

// A package's share of the log, and its script errors.
//
// Every line written for the package that plays counts as its own,
// wherever it is written: its script errors and print lines, and the
// engine's lines (warnings, refusals, and the trace lines a verbose log
// or a test's log sink shows) written while one of its Lua threads runs
// or while its engine account is active on the thread (its movie's frames
// and traces, the engine's work for it; talvo2d/support/PackageMemory.h),
// in its frames' work and in its stop; the text engine's libraries' lines
// (GLib's log, sdk/Foundation/LibraryLog.cpp) among them.
// The share is bytes over time: a burst (lua.log_burst_bytes, settings
// file, default 256 KiB: a start that says much) that refills at a
// sustained rate (lua.log_bytes_per_second, default 10 KiB a second,
// 600 KiB a minute; 856 KiB in the first minute with the burst),
// on the engine's clock. A line costs its bytes and those of the prefix
// the log adds to it (kLineOverheadBytes); one that does not fit is
// dropped, and what was dropped is summed on one line at most every
// kRepeatSeconds and when the package's interpreter closes ("[PACKAGE LOG]
// 2814 engine line(s) of package 7301 (301 KiB) dropped in the last
// 10 s: ..."). A line longer than kMaxLineBytes (an error's or a print's)
// is cut there. An error line written leaves at once, also inside a
// frame's log batch.
//
// The same script error again (a scheduled function that fails every
// frame) is written in full the first time only; its repeats are counted,
// and said on one line at most every kRepeatSeconds of the engine's clock
// ("[LUA ERROR] the same error 299 more times in the last 10 s: <error>")
// and when the package's interpreter closes (sayRepeats), among the run's
// last lines. An engine line the package causes again is counted the same
// way ("[PACKAGE LOG] the same line 299 more times ..."): "[LUA ERROR]"
// labels the package's script errors only. These lines, and the sums of
// what was dropped, are charged to the share as well (the share may owe
// them: the lines after wait until it is paid), so that what the log
// writes for a package is bounded however its lines repeat or differ.
//
// The host's verdicts on the package ("[LUA BUDGET] package stopped ...")
// are not the package's lines: they are always written.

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
    // What the log adds to a line's text: its time, the process's name and
    // id, the engine's prefix, the line end.
    static const size_t kLineOverheadBytes = 52;

    // Logs a script's error, "[LUA ERROR] " + text, within the package's
    // share and written once while it repeats.
    static void error(const char* text);
    // Formats like printf, then as error() but each time (the engine's own
    // refusals, which name what each one refused).
    static void errorf(const char* format, ...) __attribute__((format(printf, 1, 2)));
    // Logs a script's print line (as CCLuaLog), within the same share.
    static void print(const std::string& line);
    // Logs a step of the shared scripts (the scene controller's, the type
    // scripts'): a trace line of the engine, which a verbose log and a log
    // sink show, held to the same share as every line of the package.
    static void trace(const std::string& line);
    // Whether one more script-driven line of another kind (a message box)
    // may be logged now; counted as a dropped print line when not.
    static bool admitLine() { return admit(LineKind::Print, 0); }
    // Whether bytes a script writes to a standard stream (io.stdout,
    // io.stderr: the host's log) may be written now, held to the same
    // share as its print lines; counted as a dropped print line when not.
    static bool admitStreamBytes(size_t bytes) { return admit(LineKind::Print, bytes); }
    // The platform log's gate (sdk::setLineGate): whether a line is
    // written now. Lines written for no package go as they are. A trace
    // line (a verbose log's, a test's sink's) is held to the share, never
    // counted as a repeat (the verbose log says each step), and never
    // takes the last half of the share, which stays for the package's
    // errors and the engine's refusals.
    static bool admitEngineLine(const std::string& text, bool trace);
    // Whether a trace line of about textBytes, written now, would be
    // shown (a verbose log, a test's sink) and kept within the share: asked
    // before a costly line is formatted; it counts nothing itself.
    static bool traceLineKept(size_t textBytes);
    // Whether a line written now, on this thread, is the playing
    // package's: one of its Lua threads runs (RunningThread), its engine
    // account is active (PackageMemory::active), its frame's work runs
    // (PackageMemory::workingForPlaying: a scene of 20,000 nodes entering
    // writes a trace line a node) or its stop runs (Stopping).
    static bool lineIsThePackages();

    // While one lives on a thread, the lines it writes are the host's own
    // about the package (how its stop went), written whatever its share.
    class HostLines {
    public:
        HostLines();
        ~HostLines();
        HostLines(const HostLines&) = delete;
        HostLines& operator=(const HostLines&) = delete;

    private:
        bool m_outer;
    };

    // While one lives on a thread, a package's stop runs there: no code of
    // the package runs, but what the stop writes for it (its scene's exit
    // and cleanup, a trace line a node; its collection) is its own, held
    // to its share as its playing was. Its end says what the share dropped.
    class Stopping {
    public:
        Stopping();
        ~Stopping();
        Stopping(const Stopping&) = delete;
        Stopping& operator=(const Stopping&) = delete;

    private:
        bool m_outer;
    };

    // Lines dropped since the process started (tests, benches).
    static unsigned long droppedTotal();
    // A new package: says what the one before left unsaid, gives the share
    // its whole burst and rereads its settings. Sets the gate on the
    // platform log.
    static void reset();
    // Says the repeats counted and not yet said and the sum of what was
    // dropped, and forgets the errors.
    static void sayRepeats();

private:
    enum class LineKind { Error, Print, Engine, Trace };
    static bool admit(LineKind kind, size_t textBytes);
    static void write(const char* text, bool counted);
};

}  // namespace talvo_lua

#endif
