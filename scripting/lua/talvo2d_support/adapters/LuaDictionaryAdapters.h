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
// taken inside it, an absolute one must lie in it, and no part may climb
// out with "..".
inline std::string writablePathFor(const char* path)
{
    if (!path || !*path) return std::string();
    std::string name(path);
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return std::string();
        start = end + 1;
    }
    std::string root = talvo2d::CCFileUtils::sharedFileUtils()->getWritablePath();
    if (root.empty()) return std::string();
    if (root.back() != '/') root += '/';
    if (name[0] != '/') return root + name;
    if (name.compare(0, root.size(), root) != 0) return std::string();
    return name;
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
