#include "Talvo2dLuaLoader.h"

#include <string>

#include "lua.hpp"

#include "LuaSandbox.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"

using namespace talvo2d;

// Module name to file name: the last ".lua" (or, without one, the last
// ".qjm") ends the name, dots become folder separators, and the
// extension found (".lua" by default) is put back. A name without one is
// looked for as a package's disguised script too, by the sandbox's
// searcher, whose path holds both.
static std::string moduleFileName(const std::string& name)
{
    std::string base = name;
    std::string extension = ".lua";
    size_t pos = base.rfind(".lua");
    if (pos != std::string::npos) {
        base = base.substr(0, pos);
    } else {
        pos = base.rfind(".qjm");
        if (pos != std::string::npos) {
            base = base.substr(0, pos);
            extension = ".qjm";
        }
    }
    for (char& c : base)
        if (c == '.') c = '/';
    return base + extension;
}

extern "C" int talvo2d_lua_loader(lua_State* L)
{
    const char* moduleName = luaL_checklstring(L, 1, nullptr);
    CCLogTrace("talvo2d_lua_loader[filename=%s]", moduleName);
    const std::string fileName = moduleFileName(moduleName);
    CCLogTrace("talvo2d_lua_loader[final_filename=%s]", fileName.c_str());

    // Only files inside the package, bundle and writable roots load: the
    // path the policy checked is the one read, as the sandbox's searcher
    // reads it.
    const std::string path =
        talvo_lua::LuaSandbox::checkSearchedPath(CCFileUtils::sharedFileUtils()->fullPathForKey(fileName.c_str()));
    if (path.empty()) {
        // A step of the search, not a mistake: the sandbox's searcher
        // tries the package's path next, and its message names the files
        // tried.
        CCLogTrace("can not get file data of %s", fileName.c_str());
        lua_pushnil(L);
        return 1;
    }
    if (talvo_lua::LuaSandbox::loadFile(L, path.c_str()) != 0) {
        return luaL_error(L, "error loading module %s from file %s :\n\t%s", lua_tostring(L, 1),
                          fileName.c_str(), lua_tostring(L, -1));  // door: the engine's loader, in require
    }
    return 1;
}
