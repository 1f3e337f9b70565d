#ifndef SCRIPTING_LUA_ADAPTERS_LUADICTIONARYADAPTERS_H
#define SCRIPTING_LUA_ADAPTERS_LUADICTIONARYADAPTERS_H

// Dictionary calls that write files: scripts write only inside the
// writable folder.
#include "cocoa/CCDictionary.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"

#include <string>

namespace talvo_lua_adapters {

// Scripts write files only inside the writable folder: a relative name is
// taken inside it, an absolute one must lie in it (links followed).
inline std::string writablePathFor(const char* path)
{
    if (!path || !*path) return std::string();
    talvo2d::CCFileUtils* utils = talvo2d::CCFileUtils::sharedFileUtils();
    std::string name(path);
    if (name[0] != '/') name = utils->getWritablePath() + name;
    return utils->writablePath(name);
}

inline bool writeToFile(talvo2d::CCDictionary* self, const char* fullPath)
{
    const std::string path = writablePathFor(fullPath);
    if (path.empty()) {
        talvo2d::CCLogError("writeToFile: scripts write only inside the writable folder; refused %s",
                            fullPath ? fullPath : "(null)");
        return false;
    }
    return self->writeToFile(path.c_str());
}

}  // namespace talvo_lua_adapters

#endif
