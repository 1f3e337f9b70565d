/*
 * Works out the device, bundle and writable roots and builds the other paths on them. Each getter
 * takes the value stored by its setter, then the environment variable, then a default; the last
 * two are worked out anew at each call, so a changed environment shows at once. The setters also
 * update two atomics that tell other code whether what it derived from the roots still holds.
 */
#include "Foundation/SDKPaths.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <limits.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace sdk {
namespace {
// Guards the three strings, where empty means not set. The two atomics are written under it too
// but can be read without it.
std::mutex g_pathsMutex;
std::string g_deviceRoot;
std::string g_bundleRoot;
std::string g_writableRoot;
std::atomic<unsigned long long> g_pathsGeneration{0};
std::atomic<int> g_pathsSet{0};

// An unset variable and an empty one look the same to callers, and both lead to the next choice.
std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// The size test keeps "/" itself: "/a//" becomes "/a", while "//" becomes "/".
std::string stripTrailingSlash(std::string p) {
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

// A root as a host or the environment gives it. One given relative to the
// working folder ("--device-root ../dev") is made absolute, with its "."
// and ".." steps taken, the moment it is read: the path policy compares
// roots with resolved paths, which a relative root never matches, and
// the working folder is the one the root was given in.
std::string rootPath(const std::string& p) {
    if (p.empty()) return p;
    if (p[0] == '/') return stripTrailingSlash(p);
    char cwd[PATH_MAX];
    // Without a working folder to build on, the root stays relative.
    if (!getcwd(cwd, sizeof cwd)) return stripTrailingSlash(p);
    // Steps are taken on the text alone, so the folder need not exist and links are not followed:
    // "../dev/" given in "/a/b" becomes "/a/dev".
    return stripTrailingSlash((std::filesystem::path(cwd) / p).lexically_normal().string());
}
}  // namespace

std::string deviceRoot() {
    {
        std::lock_guard<std::mutex> lock(g_pathsMutex);
        if (!g_deviceRoot.empty()) return g_deviceRoot;
    }
    std::string e = env("TALVO_DEVICE_ROOT");
    if (!e.empty()) return rootPath(e);
    std::string data = env("XDG_DATA_HOME");
    if (data.empty()) {
        std::string home = env("HOME");
        data = (home.empty() ? std::string("/tmp") : home) + "/.local/share";
    }
    return rootPath(stripTrailingSlash(data) + "/TalvoPapers/device");
}

void setDeviceRoot(const std::string& path) {
    std::lock_guard<std::mutex> lock(g_pathsMutex);
    g_deviceRoot = rootPath(path);
    ++g_pathsGeneration;
    // Counted afresh from the strings instead of incremented, so setting a root twice or clearing
    // it with "" still leaves the right number.
    g_pathsSet = int(!g_deviceRoot.empty()) + int(!g_bundleRoot.empty()) + int(!g_writableRoot.empty());
}

std::string bundleRoot() {
    {
        std::lock_guard<std::mutex> lock(g_pathsMutex);
        if (!g_bundleRoot.empty()) return g_bundleRoot;
    }
    std::string e = env("TALVO_BUNDLE_ROOT");
    if (!e.empty()) return rootPath(e);
    char buf[PATH_MAX];
    // readlink writes no closing NUL, so one byte is held back for it.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    buf[n] = 0;
    return parentDirectory(buf);
}

void setBundleRoot(const std::string& path) {
    std::lock_guard<std::mutex> lock(g_pathsMutex);
    g_bundleRoot = rootPath(path);
    ++g_pathsGeneration;
    g_pathsSet = int(!g_deviceRoot.empty()) + int(!g_bundleRoot.empty()) + int(!g_writableRoot.empty());
}

// The lock must be released before the fallback runs: deviceRoot() takes the same mutex, which is
// not recursive, and would otherwise deadlock.
std::string writableRoot() {
    {
        std::lock_guard<std::mutex> lock(g_pathsMutex);
        if (!g_writableRoot.empty()) return g_writableRoot;
    }
    std::string e = env("TALVO_WRITABLE_ROOT");
    if (!e.empty()) return rootPath(e);
    // Not the Documents folder: that one holds the packages, which no
    // script may change. Hosts that start a package set its own folder.
    return deviceRoot() + "/Library/Talvo/PackageData/host";
}

void setWritableRoot(const std::string& path) {
    std::lock_guard<std::mutex> lock(g_pathsMutex);
    g_writableRoot = rootPath(path);
    ++g_pathsGeneration;
    g_pathsSet = int(!g_deviceRoot.empty()) + int(!g_bundleRoot.empty()) + int(!g_writableRoot.empty());
}

unsigned long long rootsGeneration() { return g_pathsGeneration.load(); }

bool rootsAllSet() { return g_pathsSet.load() == 3; }

std::string devicePath(const std::string& phonePath) {
    static const std::string mobile = "/var/mobile";
    if (phonePath.empty() || phonePath[0] != '/') return phonePath;
    if (phonePath == mobile) return deviceRoot();
    // The slash is part of the comparison, so "/var/mobile2/x" does not match and goes to
    // "/system/var/mobile2/x" under the root, while "/var/mobile/Library" becomes "/Library"
    // there.
    if (phonePath.compare(0, mobile.size() + 1, mobile + "/") == 0) return deviceRoot() + phonePath.substr(mobile.size());
    return deviceRoot() + "/system" + phonePath;
}

bool createDirectories(const std::string& path, unsigned mode) {
    if (path.empty()) return false;
    std::string cur;
    // Runs one step past the end so that the last folder is made as well: "/a/b" makes "/a" at the
    // second slash and "/a/b" at the end. The leading slash makes nothing, as cur is still empty.
    for (size_t i = 0; i <= path.size(); ++i) {
        if ((i == path.size() || path[i] == '/') && !cur.empty()) {
            if (mkdir(cur.c_str(), mode) != 0 && errno != EEXIST) return false;
        }
        if (i < path.size()) cur += path[i];
    }
    // EEXIST is also what mkdir reports when a plain file has the name, so the final path is
    // checked to be a folder.
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Works on the text only: "/a/b" gives "/a", "/a" gives "/", and "/a/" gives "/a".
std::string parentDirectory(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return "";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}
}  // namespace sdk

std::string NSHomeDirectory() { return sdk::deviceRoot(); }
// Ends in a slash, unlike the home folder, so a file name can be appended directly.
std::string NSTemporaryDirectory() { return sdk::deviceRoot() + "/tmp/"; }

std::vector<std::string> NSSearchPathForDirectoriesInDomains(NSSearchPathDirectory directory,
                                                             NSSearchPathDomainMask domainMask, bool) {
    // Only the user domain has folders here; a mask without that bit gives an empty list, as does
    // an unlisted directory kind.
    if (!(domainMask & NSUserDomainMask)) return {};
    std::string home = NSHomeDirectory();
    switch (directory) {
    case NSLibraryDirectory: return {home + "/Library"};
    case NSDocumentDirectory: return {home + "/Documents"};
    case NSCachesDirectory: return {home + "/Library/Caches"};
    case NSApplicationSupportDirectory: return {home + "/Library/Application Support"};
    default: return {};
    }
}
