#ifndef SCRIPTING_LUA_CCLUAVALUECROSSING_H
#define SCRIPTING_LUA_CCLUAVALUECROSSING_H

// One crossing of a package's value between its Lua and the engine or a
// movie (the movie's callLua both ways, a node's callback and transParam).
// A crossing copies: a table reached by two paths arrives twice, as two
// values, so a handful of tables that each hold the one before twice
// would make millions. Every value the walk makes is counted here, and
// the walk runs inside the package's door, under its call's deadline, its
// Lua memory cap and its engine memory account:
//   - past kMaxValues values in one crossing the crossing is refused, at
//     the script's line, in words that say why;
//   - every kValuesPerLook values it looks at the call's deadline (and the
//     package's memory watch) as the engine's other long walks do, and
//     gives up with the budget's own error once either passed.
// A package's values never come near the bound: the demo packages hand a
// few dozen across in a frame.

#include <cstddef>
#include <string>

struct lua_State;

namespace talvo_lua {

class ValueCrossing {
public:
    // The most values one crossing makes: as many as popCCScriptValue
    // copies tables for one value. A movie object costs about 2 KiB, so a
    // refused crossing has made some 20 MB at most.
    static const int kMaxValues = 10000;
    // Values made between two looks at the deadline (a look is a clock
    // read; a value costs far more).
    static const int kValuesPerLook = 4096;
    // The most bytes of text one crossing copies. Lua holds a text once
    // however many tables name it; a copy is made for each path, so one
    // long text named ten thousand times would count as ten thousand
    // values and copy gigabytes. A package's texts for its movie are a
    // few words each.
    static const size_t kMaxTextBytes = size_t(16) << 20;

    // what: the crossing, in the script's words ("node:callback",
    // "callLua"), and the key it carries when there is one (callLua's). A
    // refusal is said at the script's line that runs on L, or, with
    // function the index of a Lua function on L, at that function's
    // definition (callLua's handler: no line of it runs while its values
    // cross). Nothing is built until a refusal.
    ValueCrossing(lua_State* L, const char* what, const char* key = nullptr, int function = 0)
        : m_state(L), m_what(what), m_key(key), m_function(function)
    {
    }
    ValueCrossing(const ValueCrossing&) = delete;
    ValueCrossing& operator=(const ValueCrossing&) = delete;

    // Counts one value made; raises the refusal on the crossing's Lua
    // thread (it does not return) past the bound, the deadline or the
    // package's memory watch. L must be running in a protected call.
    void make()
    {
        ++m_made;
        if (m_made > kMaxValues) tooMany();
        if (m_made % kValuesPerLook == 0) lookAtBudgets();
    }
    int made() const { return m_made; }
    // Counts the bytes of a text the crossing copies (a string value or a
    // key); raises the refusal past kMaxTextBytes, as make() does.
    void copies(size_t bytes)
    {
        m_textBytes += bytes;
        if (m_textBytes > kMaxTextBytes) tooMuchText();
    }

private:
    [[noreturn]] void tooMany();
    [[noreturn]] void tooMuchText();
    void lookAtBudgets();
    [[noreturn]] void raise(const std::string& message);
    // "callLua(\"tap\")", "node:callback".
    std::string name() const;

    lua_State* m_state;
    const char* m_what;
    const char* m_key;
    int m_function;
    int m_made = 0;
    size_t m_textBytes = 0;
};

}  // namespace talvo_lua

#endif
