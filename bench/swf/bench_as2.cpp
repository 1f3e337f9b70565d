// ActionScript 2 loops on the player's interpreter beside the same loops
// in plain Lua 5.1: nanoseconds per iteration, best of a few runs.
//
//   bench_as2 [iterations] [loop]
//
// A loop argument runs only the loops whose name contains it (for a
// profiler).
//
// Loops: s += i * 2 with locals by name and with registers, one function
// call per iteration, one member read and write per iteration. The two
// s += i * 2 loops have a goal: within 3x of Lua.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include <lua.hpp>

#include "script/swfplayer_action.h"
#include "script/swfplayer_character.h"
#include "script/swfplayer_player.h"
#include "script/swfplayer_root.h"

using namespace swfplayer;

namespace {

double now_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class bench_clip : public character {
public:
    explicit bench_clip(player* p) : character(p, nullptr), m_env(p) { m_env.set_target(this); }
    as_environment* get_environment() override { return &m_env; }
    as_environment m_env;
};

// ns per iteration of run(n) defined by the assembled program.
double time_as2(const char* program, int n, std::string* result) {
    gc_ptr<player> p = TU_GC_NEW(player, ());
    gc_ptr<root> r = TU_GC_NEW(root, (p.get()));
    gc_ptr<bench_clip> clip = TU_GC_NEW(bench_clip, (p.get()));
    r->set_root_movie(clip.get());
    const std::string bytes = read_file(std::string(BENCH_AS2_DIR) + "/" + program + ".bin");
    if (bytes.empty()) {
        std::fprintf(stderr, "missing %s\n", program);
        std::exit(1);
    }
    action_buffer ab;
    ab.read_bytes(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    ab.execute(&clip->m_env);
    double best = 1e30;
    for (int run = 0; run < 3; run++) {
        p->begin_frame_budget();
        const as_value args[] = {as_value(n)};
        const double t0 = now_seconds();
        *result = call_method(&clip->m_env, clip.get(), "run", args, 1).c_str();
        const double t = now_seconds() - t0;
        if (t < best) best = t;
    }
    clip->m_env.set_target(nullptr);
    tu_hash<as_object*, bool> visited;
    clip->clear_refs(&visited, nullptr);
    return best * 1e9 / n;
}

double time_lua(const char* source, int n, std::string* result) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    if (luaL_dostring(L, source) != 0) {
        std::fprintf(stderr, "lua: %s\n", lua_tostring(L, -1));
        std::exit(1);
    }
    double best = 1e30;
    for (int run = 0; run < 3; run++) {
        lua_getglobal(L, "run");
        lua_pushinteger(L, n);
        const double t0 = now_seconds();
        lua_call(L, 1, 1);
        const double t = now_seconds() - t0;
        *result = lua_tostring(L, -1);
        lua_pop(L, 1);
        if (t < best) best = t;
    }
    lua_close(L);
    return best * 1e9 / n;
}

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 1000000;
    script_limits limits = get_script_limits();
    limits.action_budget = 1LL << 40;
    limits.frame_time_ms = 3600 * 1000;
    set_script_limits(limits);

    struct row {
        const char* name;
        const char* program;
        const char* lua;
        double goal;  // the ratio to stay within; 0: none
    } rows[] = {
        {"s += i * 2, names", "as2_loop_locals",
         "function run(n) s, i = 0, 0 while i < n do s = s + i * 2 i = i + 1 end return s end", 3},
        {"s += i * 2, registers", "as2_loop_registers",
         "function run(n) local s, i = 0, 0 while i < n do s = s + i * 2 i = i + 1 end return s end", 3},
        {"function call", "as2_loop_calls",
         "local function f(x) return x + 1 end "
         "function run(n) local s, i = 0, 0 while i < n do s = f(i) i = i + 1 end return s end", 0},
        {"member access o.x += 1", "as2_loop_members",
         "function run(n) local o, i = {x = 0}, 0 while i < n do o.x = o.x + 1 i = i + 1 end return o.x end", 0},
    };
    // Names: ActionScript locals looked up by name beside Lua globals;
    // registers: ActionScript registers beside Lua locals.
    std::printf("%d iterations, best of 3\n", n);
    std::printf("%-30s %14s %14s %8s %6s\n", "loop", "AS2 ns/iter", "Lua ns/iter", "ratio", "goal");
    for (const row& r : rows) {
        if (argc > 2 && std::strstr(r.name, argv[2]) == nullptr) continue;
        std::string as2_result;
        std::string lua_result;
        const double as2 = time_as2(r.program, n, &as2_result);
        const double lua = time_lua(r.lua, n, &lua_result);
        char goal[16] = "-";
        if (r.goal > 0) std::snprintf(goal, sizeof goal, "%.1f", r.goal);
        std::printf("%-30s %14.1f %14.1f %8.1f %6s   (results %s / %s)\n", r.name, as2, lua, as2 / lua, goal,
                    as2_result.c_str(), lua_result.c_str());
    }
    return 0;
}
