#ifndef TESTS_PLUGIN_TEXTMEMORYROWS_H
#define TESTS_PLUGIN_TEXTMEMORYROWS_H

// Packages that make the text engine hold much for them: text pictures of
// CJK characters (each glyph of its own, in a large font), in one size and
// in 120 (test_hostile_caches draws ASCII in 190 spellings of the families'
// names and 120 sizes). Each draws a part of its pictures a frame, lets each go at
// once, and sets its global textsDrawn after the last. Played in the home screen
// and in the application's preview, then the default package: the process
// holds within 50 MB of what it held after the default package alone.

#include "CCLuaEngine.h"
#include "lua.hpp"

#include <string>
#include <vector>

namespace textmemory {

struct Row {
    const char* id;
    const char* what;
    std::string setup;
};

// The Lua function cjk(from, count): count CJK characters from code point
// from on, in UTF-8.
inline std::string cjkFunction() {
    return "local function cjk(from, count)\n"
           "  local t = {}\n"
           "  for cp = from, from + count - 1 do\n"
           "    t[#t + 1] = string.char(224 + math.floor(cp / 4096), 128 + math.floor(cp / 64) % 64, 128 + cp % 64)\n"
           "  end\n"
           "  return table.concat(t)\n"
           "end\n";
}

// A package that calls draw(i) for i = 1 .. count, perFrame a frame.
inline std::string drawnOverFrames(const std::string& draw, int count, int perFrame) {
    return cjkFunction() + draw +
           "local next = 1\n"
           "CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(function()\n"
           "  if next > " + std::to_string(count) + " then return end\n"
           "  for i = next, math.min(next + " + std::to_string(perFrame - 1) + ", " + std::to_string(count) + ") do draw(i) end\n"
           "  next = next + " + std::to_string(perFrame) + "\n"
           "  if next > " + std::to_string(count) + " then textsDrawn = true end\n"
           "end, 0, false)\n";
}

inline std::vector<Row> rows() {
    return {
        {"9571", "400 pictures of 40 distinct CJK characters each, at 48 px",
         drawnOverFrames("local function draw(i)\n"
                         "  local image = CCImage:new()\n"
                         "  image:initWithString(cjk(0x4E00 + (i - 1) * 40, 40), 0, 0, 0x33, 'WenQuanYi Micro Hei', 48)\n"
                         "  image:release()\n"
                         "end\n",
                         400, 20)},
        {"9572", "CJK characters in 120 sizes, 100 distinct ones a size",
         drawnOverFrames("local function draw(i)\n"
                         "  local image = CCImage:new()\n"
                         "  image:initWithString(cjk(0x4E00 + (i - 1) * 100, 100), 0, 0, 0x33, 'WenQuanYi Micro Hei', 7 + i)\n"
                         "  image:release()\n"
                         "end\n",
                         120, 4)},
    };
}

// Whether the playing package drew all its pictures.
inline bool drawn() {
    talvo2d::CCLuaEngine* engine = talvo2d::CCLuaEngine::defaultEngine();
    if (!engine || !engine->getLuaStack() || !engine->getLuaStack()->getLuaState()) return false;
    lua_State* L = engine->getLuaStack()->getLuaState();
    lua_getglobal(L, "textsDrawn");
    const bool done = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return done;
}

// Budgets that let each frame draw its part in any build: the rows are about
// what the text engine keeps, at the default memory limits.
inline std::vector<std::pair<const char*, const char*>> budgets() {
    return {{"lua.call_time_limit_ms", "60000"}, {"lua.frame_time_limit_ms", "60000"},
            {"talvo.frame_cpu_limit_ms", "60000"}};
}

}  // namespace textmemory

#endif
