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

    // Only files inside the package, bundle and writable roots load.
    unsigned long size = 0;
    unsigned char* data = nullptr;
    CCFileUtils* utils = CCFileUtils::sharedFileUtils();
    const std::string fullPath = utils->fullPathForFilename(fileName.c_str());
    if (!talvo_lua::LuaSandbox::checkPath(fullPath, false).empty())
        data = utils->getFileData(fileName.c_str(), "rb", &size);
    if (!data) {
        // A step of the search, not a mistake: the next searcher may find
        // it, and require names what none found.
        CCLogTrace("can not get file data of %s", fileName.c_str());
        lua_pushfstring(L, "\n\tno file '%s' in the engine's search paths", fileName.c_str());
        return 1;
    }
    const int status = talvo_lua::LuaSandbox::loadBuffer(L, reinterpret_cast<const char*>(data),
                                                         static_cast<size_t>(size), fileName.c_str());
    delete[] data;
    if (status != 0) {
        return luaL_error(L, "error loading module %s from file %s :\n\t%s", lua_tostring(L, 1),
                          fileName.c_str(), lua_tostring(L, -1));
    }
    return 1;
}
