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
//   - its work is counted as it goes: every value made, every key,
//     member and index visited (a key skipped, an index found empty and
//     an array's length counted cost as much as one that crosses) and
//     every byte of text copied; every kWorkPerLook units of work it looks
//     at the call's deadline (and the package's memory watch) as the
//     engine's other long walks do, and gives up with the budget's own
//     error once either passed. A few values can be much work: a table of
//     many keys that cross as nothing, named a thousand times.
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
    // Units of work between two looks at the deadline: a look is a clock
    // read, about what a few hundred keys visited cost; 4,096 units are
    // some microseconds of visits, or a MiB of text copied.
    static const size_t kWorkPerLook = 4096;
    // Bytes of text copied that count as one unit of work.
    static const size_t kTextBytesPerWork = 256;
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
        visits(1);
    }
    int made() const { return m_made; }
    // Counts work that makes no value (keys skipped, indices found empty,
    // the members an array's length walks); looks at the budgets as make()
    // does.
    void visits(size_t units)
    {
        m_work += units;
        if (m_work >= m_nextLook) lookAtBudgets();
    }
    size_t work() const { return m_work; }
    // Counts the bytes of a text the crossing copies (a string value or a
    // key), before the copy; raises the refusal past kMaxTextBytes, as
    // make() does.
    void copies(size_t bytes)
    {
        m_textBytes += bytes;
        if (m_textBytes > kMaxTextBytes) tooMuchText();
        // A word's bytes are within its value's unit.
        visits(bytes / kTextBytesPerWork);
    }
    // A value of a kind that has none where it goes (a function, an
    // engine object, a coroutine) arrives undefined: said once a crossing,
    // at the crossing's line (the handler's, for callLua), in the author's
    // words: "a function cannot cross to the movie".
    void cannotCross(const char* kind, const char* where);
    // Whether a trace line of the crossing would be kept (a verbose log's
    // or a test's sink's, within the package's share of the log): the
    // line is formatted only then, and a text in it is shown cut at
    // kTracedTextBytes, as the log would cut it.
    static bool traces();
    static const int kTracedTextBytes = 256;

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
    size_t m_work = 0;
    bool m_saidCannotCross = false;
    size_t m_nextLook = kWorkPerLook;
};

}  // namespace talvo_lua

#endif
