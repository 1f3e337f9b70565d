#include "LuaOpenFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "LuaErrorLog.h"
#include "lua.hpp"
#include "platform/CCCommon.h"
#include "platform/PlatformServices.h"

namespace talvo_lua {

namespace {

const char* const kLimitKey = "lua.open_file_limit";
// Where an interpreter's registry keeps its record (light userdata): the
// key is this variable's address, which every open and close looks up
// without hashing a name.
const char kRecordKey = 0;
void* recordKey() { return const_cast<char*>(&kRecordKey); }

// The files open, in no order: at most the limit of them (a few hundred
// at the most), so a look through them costs less than a hash set's
// allocation per open.
struct Record {
    std::vector<FILE*> open;
    size_t limit = 0;
    void add(FILE* f) {
        if (std::find(open.begin(), open.end(), f) == open.end()) open.push_back(f);
    }
    void remove(FILE* f) {
        auto it = std::find(open.begin(), open.end(), f);
        if (it == open.end()) return;
        *it = open.back();
        open.pop_back();
    }
};

// Main thread only, like every script call. Keyed by the main state.
std::unordered_map<lua_State*, std::unique_ptr<Record>>& records() {
    static std::unordered_map<lua_State*, std::unique_ptr<Record>> map;
    return map;
}

// The io library's close function for the files it opens (one library
// in the process, so one function).
lua_CFunction s_libraryClose = nullptr;

Record* recordOf(lua_State* L) {
    lua_pushlightuserdata(L, recordKey());
    lua_rawget(L, LUA_REGISTRYINDEX);
    Record* record = static_cast<Record*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return record;
}

// Takes the place of the library's close function in the table its
// files' close goes through: the file (argument 1, checked by the
// library before) leaves the record, then the library closes it.
int closeCounted(lua_State* L) {
    FILE** handle = static_cast<FILE**>(lua_touserdata(L, 1));
    if (handle && *handle) {
        if (Record* record = recordOf(L)) record->remove(*handle);
    }
    return s_libraryClose(L);
}

// The range and default are the settings table's.
size_t limitFromSettings() { return size_t(talvo2d::platform::wholeNumberSetting(kLimitKey)); }

size_t closeFiles(Record& record) {
    const size_t n = record.open.size();
    for (FILE* f : record.open) std::fclose(f);
    record.open.clear();
    return n;
}

}  // namespace

void LuaOpenFiles::watch(lua_State* L) {
    if (recordOf(L)) return;
    // The library finds its close function in the environment of the
    // functions that open files (and so of the files they make).
    lua_getglobal(L, "io");  // door: the interpreter's set-up, before any script runs
    lua_getfield(L, -1, "open");  // door: the interpreter's set-up, before any script runs
    if (!lua_iscfunction(L, -1)) {
        lua_pop(L, 2);
        return;
    }
    lua_getfenv(L, -1);
    lua_getfield(L, -1, "__close");  // door: the interpreter's set-up, before any script runs
    const lua_CFunction close = lua_tocfunction(L, -1);
    lua_pop(L, 1);
    if (!close) {
        lua_pop(L, 3);
        return;
    }
    if (close != closeCounted) {
        s_libraryClose = close;
        lua_pushcfunction(L, closeCounted);
        lua_setfield(L, -2, "__close");  // door: the interpreter's set-up, before any script runs
    }
    lua_pop(L, 3);

    auto& map = records();
    auto stale = map.find(L);
    if (stale != map.end()) {
        const size_t closed = closeFiles(*stale->second);
        if (closed > 0) talvo2d::CCLog("[LUA SANDBOX] %zu file(s) a closed package left open are closed", closed);
        map.erase(stale);
    }
    std::unique_ptr<Record> record(new Record);
    record->limit = limitFromSettings();
    lua_pushlightuserdata(L, recordKey());
    lua_pushlightuserdata(L, record.get());
    lua_rawset(L, LUA_REGISTRYINDEX);
    map[L] = std::move(record);
}

bool LuaOpenFiles::admit(lua_State* L, const char* call, const char* name) {
    Record* record = recordOf(L);
    if (!record || record->open.size() < record->limit) return true;
    LuaErrorLog::errorf("%s of \"%s\" refused: the package holds %zu open files, its limit (%s)", call,
                        name ? name : "?", record->open.size(), kLimitKey);
    return false;
}

void LuaOpenFiles::opened(lua_State* L, int index) {
    Record* record = recordOf(L);
    FILE** handle = static_cast<FILE**>(lua_touserdata(L, index));
    if (!record || !handle || !lua_getmetatable(L, index)) return;
    luaL_getmetatable(L, LUA_FILEHANDLE);
    const bool isFile = lua_rawequal(L, -1, -2);
    lua_pop(L, 2);
    if (isFile && *handle) record->add(*handle);
}

size_t LuaOpenFiles::count(lua_State* L) {
    Record* record = recordOf(L);
    return record ? record->open.size() : 0;
}

size_t LuaOpenFiles::limit(lua_State* L) {
    Record* record = recordOf(L);
    return record ? record->limit : limitFromSettings();
}

size_t LuaOpenFiles::closeRemaining(lua_State* main) {
    auto& map = records();
    auto it = map.find(main);
    if (it == map.end()) return 0;
    const size_t closed = closeFiles(*it->second);
    map.erase(it);
    return closed;
}

size_t LuaOpenFiles::closeAtLastFinalizer(lua_State* L) {
    lua_State* main = nullptr;
    for (const auto& entry : records())
        if (entry.second.get() == recordOf(L)) main = entry.first;
    lua_pushlightuserdata(L, recordKey());
    lua_pushnil(L);
    lua_rawset(L, LUA_REGISTRYINDEX);
    return main ? closeRemaining(main) : 0;
}

}  // namespace talvo_lua
