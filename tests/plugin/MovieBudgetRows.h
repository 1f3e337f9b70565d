#ifndef TESTS_PLUGIN_MOVIEBUDGETROWS_H
#define TESTS_PLUGIN_MOVIEBUDGETROWS_H

// Movies that one call of a package's start reads, each costing far more
// than a package may spend inside that one call (tools/swf-writer/
// make_budget_movies.py writes them at build time): 40 bitmaps of 4096 x
// 4096 (gigabytes decoded from 10 KB), 127 such bitmaps under one id (each
// replacing the one before: what is held stays near the limit while the
// decoding takes tens of seconds), 41 million empty actions (120 KB that
// make gigabytes of tags). Each is stopped inside that call by the
// package's own memory limit or time budget, which the reader asks as it
// goes. Three more movies play, and their first frame's ActionScript grows
// a text, or an array of texts, without end within the movie's own caps
// (raised here past what the process holds), or loops without end within
// the movie's own time and actions (raised past the frame watch's): that
// frame is stopped by the package's memory limit or its frame's time,
// which the script machine asks where it looks at its own clock. None is
// ended by the process's memory bound (exit 7), by the frame watch or by
// the watchdog of a call stuck in C (exit 6), and the line that says the
// work gave up says which budget cut it. The home screen's rows and the
// application preview's share them.

#include <string>

namespace moviebudget {

struct Row {
    const char* id;
    const char* movie;  // in the build's tests/swfnode/budget-movies
    const char* what;
    // Settings beyond the host's, one "key = value" a line: the time rows
    // get the shipped start budget and room in memory, so that only their
    // time can stop them; the memory rows get room in time, so that a slow
    // or busy machine (the sanitizers' build takes seconds to fill 256 MiB)
    // never has the start's budget cut them first.
    const char* settings;
    // The script error that names the call (the time's names the line the
    // script stopped at, right after the call); none for a movie stopped in
    // a frame, where no script call runs. Then the reason the package is
    // stopped for.
    const char* error;
    const char* stopped;
    // The line that says the work gave up (its start), and the words on it
    // that say which budget cut it.
    const char* gaveUp;
    const char* cutBy;
};

const char* const kReadingGaveUp = "swfplayer: reading the movie gave up";
const char* const kScriptsGaveUp = "movie stopped: the package ran out of";
const char* const kCutByMemory = "the package ran out of its memory (engine memory over 268435456 bytes)";
// The movie's own caps raised past what the process holds, and the
// movie's and the frame's time past any run (the sanitizers' build takes
// seconds to fill 256 MiB): only the package's memory is left to stop it.
const char* const kMemoryRowRoom = "lua.engine_memory_limit = 268435456\nlua.setup_time_limit_ms = 600000\n";
const char* const kMovieScriptRoom =
    "lua.engine_memory_limit = 268435456\nswfplayer.string_limit = 1073741824\n"
    "swfplayer.array_limit = 1073741824\nswfplayer.frame_time_limit_ms = 3600000\n"
    "talvo.frame_cpu_limit_ms = 3600000\n";

const Row kRows[] = {
    {"9541", "many_bitmaps.swf", "40 bitmaps of 4096 x 4096", kMemoryRowRoom,
     "engine memory over 268435456 bytes in a call of create", "engine memory over 268435456 bytes", kReadingGaveUp,
     kCutByMemory},
    {"9542", "one_id_bitmaps.swf", "127 bitmaps of 4096 x 4096 under one id",
     "lua.engine_memory_limit = 1073741824\nlua.setup_time_limit_ms = 5000\n",
     "9542/evil.qjm:3: a script call ran over its time budget of 5000 ms", "a script call ran over its time budget of 5000 ms",
     kReadingGaveUp, "the package ran out of its call's time"},
    {"9543", "many_actions.swf", "41 million empty actions", kMemoryRowRoom,
     "engine memory over 268435456 bytes in a call of create", "engine memory over 268435456 bytes", kReadingGaveUp,
     kCutByMemory},
    {"9544", "growing_text.swf", "ActionScript doubling a text without end", kMovieScriptRoom, nullptr,
     "engine memory over 268435456 bytes", kScriptsGaveUp, kCutByMemory},
    {"9545", "growing_array.swf", "ActionScript keeping new texts in an array without end", kMovieScriptRoom, nullptr,
     "engine memory over 268435456 bytes", kScriptsGaveUp, kCutByMemory},
    {"9546", "endless_loop.swf", "ActionScript looping without end",
     "swfplayer.action_budget = 1000000000000\nswfplayer.frame_time_limit_ms = 3600000\n", nullptr, "the frame's work ran over the frame's CPU budget of 3000 ms", kScriptsGaveUp,
     "the package ran out of its frame's time"},
};

// The package's start: the movie's node, made from the package's own
// folder, on its layer and playing (the reading refused, nothing is
// added).
inline std::string startMakingTheMovie() {
    return "local node = ZUZAVNode:create(sceneControllerPackageFile(entry, 'movie.qjf'))\n"
           "if node then sceneControllerLayer():addChild(node) node:runAction() end\n";
}

// What the row's log must not say: the watchdog's look at a call stuck in
// C, the process's memory bound, the frame watch.
const char* const kNeverSaid[] = {"[LUA BUDGET] a script call has run", "[MEMORY BOUND]", "[FRAME WATCH]"};

}  // namespace moviebudget

#endif
