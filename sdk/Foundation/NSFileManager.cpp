/*
 * Answers existence questions with a single stat call, made in fileExistsAtPathIsDirectory.
 */
#include "Foundation/NSFileManager.h"

#include <sys/stat.h>

NSFileManager* NSFileManager::defaultManager() {
    // Never freed: code that runs at exit may still ask it.
    static NSFileManager* manager = new NSFileManager();
    return manager;
}

bool NSFileManager::fileExistsAtPath(const std::string& path) const {
    return fileExistsAtPathIsDirectory(path, nullptr);
}

bool NSFileManager::fileExistsAtPathIsDirectory(const std::string& path, bool* isDirectory) const {
    struct stat st;
    // Any stat failure counts as not found, and so does an empty path.
    const bool found = !path.empty() && ::stat(path.c_str(), &st) == 0;
    // st is filled in only when stat succeeded, so found has to be tested first.
    if (isDirectory) *isDirectory = found && S_ISDIR(st.st_mode);
    return found;
}
