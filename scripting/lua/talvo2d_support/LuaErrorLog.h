#ifndef SCRIPTING_LUA_LUAERRORLOG_H
#define SCRIPTING_LUA_LUAERRORLOG_H

// Script errors reach the log through here. A package that fails every
// frame would otherwise write thousands of lines a minute: at most
// lua.error_lines_per_second lines (settings file, default 20) are
// written per second of the engine's clock; the rest are counted, and
// the first line written after a second with dropped lines says how many
// went. A line written leaves at once, also inside a frame's log batch.

namespace talvo_lua {

class LuaErrorLog {
public:
    static const int kDefaultLinesPerSecond = 20;

    // Logs "[LUA ERROR] " + text, subject to the rate.
    static void error(const char* text);
    // Formats like printf, then as error().
    static void errorf(const char* format, ...) __attribute__((format(printf, 1, 2)));

    // Lines dropped since the process started (tests, benches).
    static unsigned long droppedTotal();
    // Forgets the current second and rereads the setting (a new package).
    static void reset();
};

}  // namespace talvo_lua

#endif
