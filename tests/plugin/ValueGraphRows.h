#ifndef TESTS_PLUGIN_VALUEGRAPHROWS_H
#define TESTS_PLUGIN_VALUEGRAPHROWS_H

// Values that cross between a package's Lua and its movie as graphs: a
// handful of tables (or movie arrays) that each hold the one before twice.
// A crossing copies, so n levels would arrive as 2^n values: the movie's
// graph handed to callLua ("give"), the package's graph its callLua handler
// answers ("take"), and the package's graph handed to node:callback and
// node:transParam; and one long text a table names many times ("text",
// handed to node:transParam), which Lua holds once and the movie would
// copy for each name. Each crossing counts what it makes and is refused early,
// at the script's line (the handler's, for callLua), inside the package's
// call: no process ends, the host's memory stays near a good package's.
// The movie is tests/swfnode/movies/value_graph.movie.txt. The home
// screen's rows and the application preview's share them.

#include <string>

namespace valuegraph {

struct Row {
    const char* id;
    const char* way;  // give, take, callback, transParam; "" for the control
    int levels;
    // The refusal's words, and whether the package's start is stopped by it
    // (callback, transParam: the start's own call) or the movie plays on
    // (callLua: the handler's call).
    const char* refusal;
    bool startFails;
};

const char* const kTooMany = "the value makes more than 10000 values (a table reached by two paths crosses twice)";
const char* const kTooMuchText =
    "the value copies more than 16777216 bytes of text (a text reached by two paths crosses twice)";

// A good package's crossing: the control the others' memory is held to.
const Row kControl = {"9570", "", 8, nullptr, false};

const Row kRows[] = {
    {"9571", "give", 20, kTooMany, false},     {"9572", "give", 22, kTooMany, false},
    {"9573", "give", 30, kTooMany, false},     {"9574", "take", 20, kTooMany, false},
    {"9575", "take", 22, kTooMany, false},     {"9576", "take", 30, kTooMany, false},
    {"9577", "callback", 22, kTooMany, true}, {"9578", "transParam", 22, kTooMany, true},
    // 9,000 names of one text of 1 MiB: 9 GiB copied, in fewer values than the bound.
    {"9579", "text", 9000, kTooMuchText, true},
};

// The line of the package's script the refusal names.
inline std::string refusalPlace(const Row& row) {
    const std::string id = row.id;
    // The handler is defined on line 5 of evil.qjm, callback called on 11,
    // transParam (and the text) on 12.
    if (!row.startFails) return id + "/evil.qjm:5: callLua(\"" + row.way + "\")";
    const std::string way = row.way;
    return id + (way == "callback" ? "/evil.qjm:11: node:callback" : "/evil.qjm:12: node:transParam");
}

// How a row's crossing ended, read from its log. Two endings are right:
// the count refuses the value at the package's line (refusalPlace), the
// movie playing on where the handler's call was refused; or the call's
// time budget stops the package first, named, where a busy machine makes
// the values slower than the count reaches its bound: at a line of its own
// script when one runs, at none when the time ran out in the crossing
// after the handler returned. Either way the host goes on, which the
// tests check apart. road is "refused by the count", "stopped over its call's time"
// or "" where neither was seen; line is the line that showed it.
struct Ending {
    std::string road;
    std::string line;
};

inline std::string lineAt(const std::string& log, size_t at) {
    const size_t start = log.rfind('\n', at) == std::string::npos ? 0 : log.rfind('\n', at) + 1;
    const size_t end = log.find('\n', at);
    return log.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

inline Ending endingIn(const Row& row, const std::string& log) {
    const std::string id = row.id;
    const size_t refused = log.find(refusalPlace(row) + ": " + row.refusal);
    if (refused != std::string::npos) return {"refused by the count", lineAt(log, refused)};
    const std::string stopped = "[LUA BUDGET] package stopped: a script call ran over its time budget of ";
    for (size_t at = log.find(stopped); at != std::string::npos; at = log.find(stopped, at + 1)) {
        const std::string line = lineAt(log, at);
        const bool placed = line.find(" ms at ") != std::string::npos;
        if ((!placed || line.find(" ms at " + id + "/evil.qjm:") != std::string::npos) &&
            line.find("(package " + id + ")") != std::string::npos)
            return {"stopped over its call's time", line};
    }
    return {"", ""};
}

inline bool refusedByTheCount(const Ending& ending) { return ending.road == "refused by the count"; }

// The package's start: the handler answers the movie (its levels to give,
// the graph to take), the movie plays, and the graph goes to the movie
// through callback or transParam. The control crosses a graph of 8 levels
// every way.
inline std::string start(const Row& row) {
    const std::string way = row.way;
    const std::string levels = std::to_string(row.levels);
    const bool control = way.empty();
    return "local levels, way = " + levels + ", '" + way + "'\n" +
           "local function graph(n) if way == 'text' then local s, t = ('x'):rep(2^20), {} for i = 1, n do t[i] = s end "
           "return t end local t = {1} for i = 1, n do t = {t, t} end return t end\n" +
           "local node = ZUZAVNode:create(sceneControllerPackageFile(entry, 'movie.qjf'))\n" +
           "ZUZAVNode:registerASCallLuaScriptHandler(function(key, arg)\n" +
           "  if key == 'levels' then return (way == 'give' or " + (control ? "true" : "false") +
           ") and levels or 0 end\n" +
           "  if key == 'take' and (way == 'take' or " + (control ? "true" : "false") + ") then return graph(levels) end\n" +
           "  if key == 'done' then print('" + std::string(row.id) + ": the movie played on') end\n" +
           "end)\n" +
           "sceneControllerLayer():addChild(node) node:runAction()\n" +
           "if way == 'callback' or " + (control ? "true" : "false") + " then node:callback('x', graph(levels)) end\n" +
           "if way == 'transParam' or way == 'text' or " + (control ? "true" : "false") + " then node:transParam(graph(levels)) end\n";
}

// Crossings that make few values but much work: every key, member, index
// and byte of text a crossing visits or copies is its work, counted, and
// its looks at the call's deadline and the package's memory come by that
// work. Each made fewer than the values' bound and looked at no deadline:
// "keys", node:transParam of `paths` references to a table of `count`
// keys that are tables (skipped, each one visited); "named", the movie's
// callLua handing over `paths` references to an array of `count` named
// members (no element: each index up to its length looked up, and found
// empty); "text", one text of 2^count bytes of the movie at the end of
// `paths` levels of arrays that each hold the one below twice (2^paths
// paths to it), each path a copy. The movie is
// tests/swfnode/movies/value_work.movie.txt. The home screen ended by the
// watch of a stuck call (exit 6) or spent seconds in one call; each is now
// stopped inside its call: by the call's time (keys, named) or by the
// crossing's bound on text (text, at the handler's line).
struct WorkRow {
    const char* id;
    const char* kind;  // keys, named, text
    int count;
    int paths;
};

// The control the work rows' memory is held to: the movie builds the same
// 16 MiB text (which costs the movie far more than any row's crossing may)
// and plays on; the text alone is no value callLua hands over.
const WorkRow kWorkControl = {"9584", "text", 24, 0};

const WorkRow kWorkRows[] = {
    {"9580", "keys", 200000, 9999},
    {"9581", "named", 50000, 9999},
    {"9582", "text", 24, 13},  // 16 MiB through 8,192 paths
    {"9583", "text", 20, 13},  // 1 MiB through 8,192 paths
};

// The package's start: the handler answers the movie's questions (the
// "keys" row asks it for nothing: its crossing is the start's own).
inline std::string workStart(const WorkRow& row) {
    const std::string kind = row.kind;
    return "local kind, count, paths = '" + kind + "', " + std::to_string(row.count) + ", " +
           std::to_string(row.paths) + "\n" +
           "local node = ZUZAVNode:create(sceneControllerPackageFile(entry, 'movie.qjf'))\n"
           "ZUZAVNode:registerASCallLuaScriptHandler(function(key, arg)\n"
           "  if key == 'kind' then return kind end\n"
           "  if key == 'count' then return kind == 'keys' and 0 or count end\n"
           "  if key == 'paths' then return kind == 'keys' and 0 or paths end\n"
           "  if key == 'done' then print('" + std::string(row.id) + ": the movie played on') end\n"
           "end)\n"
           "sceneControllerLayer():addChild(node) node:runAction()\n"
           "if kind == 'keys' then local t, list = {}, {} for i = 1, count do t[{}] = true end\n"
           "  for i = 1, paths do list[i] = t end node:transParam(list) end\n";
}

// Whether a work row's log says what ended its crossing: the text rows'
// refusal at the handler's line (line 4); the others' stop for the call's
// time, on a line that names the package.
inline bool workStopSaid(const WorkRow& row, const std::string& log) {
    const std::string id = row.id;
    if (std::string(row.kind) == "text")
        return log.find(id + "/evil.qjm:4: callLua(\"give\"): " + kTooMuchText) != std::string::npos;
    for (size_t at = log.find("ran over its time budget"); at != std::string::npos;
         at = log.find("ran over its time budget", at + 1)) {
        const size_t start = log.rfind('\n', at);
        const size_t end = log.find('\n', at);
        const std::string line = log.substr(start == std::string::npos ? 0 : start, end - start);
        if (line.find(id) != std::string::npos) return true;
    }
    return false;
}

// What no row's log may say: the watchdog's look at a call stuck in C,
// the process's memory bound, the frame watch, a sanitizer's report.
const char* const kNeverSaid[] = {"[LUA BUDGET] a script call has run", "[MEMORY BOUND]", "[FRAME WATCH]",
                                  "ERROR: AddressSanitizer", "runtime error:"};

// KiB a row's host may hold past the control's: the package's Lua memory
// (64 MiB) and 50 MB.
const long kRoomKiB = 64L * 1024 + 50L * 1000 * 1000 / 1024;

}  // namespace valuegraph

#endif
