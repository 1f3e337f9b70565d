#ifndef SDK_FOUNDATION_NSFILEMANAGER_H
#define SDK_FOUNDATION_NSFILEMANAGER_H

#include "Foundation/NSObject.h"

#include <string>

// The process's file manager: existence tests of paths. Symbolic links
// are followed, as for any other access to the path.
class NSFileManager : public NSObject {
public:
    // The shared manager; it lives as long as the process.
    static NSFileManager* defaultManager();
    // Whether a file or folder is at path.
    bool fileExistsAtPath(const std::string& path) const;
    // The same; isDirectory (when given) tells which of the two it is.
    bool fileExistsAtPathIsDirectory(const std::string& path, bool* isDirectory) const;
    const char* className() const override { return "NSFileManager"; }
};

#endif
