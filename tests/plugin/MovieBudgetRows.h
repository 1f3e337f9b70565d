#ifndef TESTS_PLUGIN_MOVIEBUDGETROWS_H
#define TESTS_PLUGIN_MOVIEBUDGETROWS_H

// Movies that one call of a package's start reads, each costing far more
// than a package may spend inside that one call (tools/swf-writer/
// make_budget_movies.py writes them at build time): 40 bitmaps of 4096 x
// 4096 (gigabytes decoded from 10 KB), 127 such bitmaps under one id (each
// replacing the one before: what is held stays near the limit while the
// decoding takes tens of seconds) and 41 million empty actions (120 KB
// that make gigabytes of tags). Each is stopped inside that call by the
// package's own memory limit or time budget, which the reader asks as it
// goes, never by the process's memory bound (exit 7) nor by the watchdog
// of a call stuck in C (exit 6). The home screen's rows and the
// application preview's share them.

#include <string>

namespace moviebudget {

struct Row {
    const char* id;
    const char* movie;  // in the build's tests/swfnode/budget-movies
    const char* what;
    // Settings beyond the host's, one "key = value" a line: the time rows
    // get the shipped start budget and room in memory, so that only their
    // time can stop them.
    const char* settings;
    // The script error that names the call (the time's names the line the
    // script stopped at, right after the call), and the reason the package
    // is stopped for.
    const char* error;
    const char* stopped;
};

const Row kRows[] = {
    {"9541", "many_bitmaps.swf", "40 bitmaps of 4096 x 4096", "lua.engine_memory_limit = 268435456\n",
     "engine memory over 268435456 bytes in a call of create", "engine memory over 268435456 bytes"},
    {"9542", "one_id_bitmaps.swf", "127 bitmaps of 4096 x 4096 under one id",
     "lua.engine_memory_limit = 1073741824\nlua.setup_time_limit_ms = 5000\n",
     "9542/evil.qjm:3: a script call ran over its time budget of 5000 ms", "a script call ran over its time budget of 5000 ms"},
    {"9543", "many_actions.swf", "41 million empty actions", "lua.engine_memory_limit = 268435456\n",
     "engine memory over 268435456 bytes in a call of create", "engine memory over 268435456 bytes"},
};

// The package's start: the movie's node, made from the package's own
// folder, on its layer (the reading refused, nothing is added).
inline std::string startMakingTheMovie() {
    return "local node = ZUZAVNode:create(sceneControllerPackageFile(entry, 'movie.qjf'))\n"
           "if node then sceneControllerLayer():addChild(node) end\n";
}

// What the row's log must not say: the watchdog's look at a call stuck in
// C, the process's memory bound, the frame watch.
const char* const kNeverSaid[] = {"[LUA BUDGET] a script call has run", "[MEMORY BOUND]", "[FRAME WATCH]"};

}  // namespace moviebudget

#endif
