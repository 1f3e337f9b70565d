#ifndef SCRIPTING_LUA_ADAPTERS_LUADICTIONARYADAPTERS_H
#define SCRIPTING_LUA_ADAPTERS_LUADICTIONARYADAPTERS_H

// Dictionary calls that write files: scripts write only inside the
// writable folder.
#include "cocoa/CCDictionary.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"
#include "platform/PlatformServices.h"
#include "LuaBudget.h"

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

// The serialisation stops at the calling script's deadline (its call's
// time is spent inside this one C call otherwise), and the script is
// stopped as for any call over its time.
inline bool writeToFile(talvo2d::CCDictionary* self, const char* fullPath, lua_State* L)
{
    const std::string path = writablePathFor(fullPath);
    if (path.empty()) {
        talvo2d::CCLogError("writeToFile: scripts write only inside the writable folder; refused %s",
                            fullPath ? fullPath : "(null)");
        return false;
    }
    bool written = false;
    {
        talvo2d::platform::CallDeadlineScope deadline([L] { return talvo_lua::LuaBudget::callOverdue(L); });
        written = self->writeToFile(path.c_str());
    }
    if (!written) talvo_lua::LuaBudget::checkDeadline(L);
    return written;
}

}  // namespace talvo_lua_adapters

#endif
