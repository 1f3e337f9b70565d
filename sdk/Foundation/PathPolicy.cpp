#include "Foundation/PathPolicy.h"

#include "Foundation/NSLog.h"
#include "Foundation/PackageContract.h"
#include "Foundation/SDKPaths.h"
#include "Foundation/SDKSettings.h"

#include <algorithm>
#include <climits>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace sdk {
namespace {

std::mutex g_rootsMutex;
std::vector<std::string> g_readRoots;

// More links than this in one path is taken as a loop (the system's own
// limit is 40).
const int kMaxLinks = 40;

std::vector<std::string> splitParts(const std::string& path) {
    std::vector<std::string> parts;
    size_t i = 0;
    while (i <= path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string::npos) j = path.size();
        if (j > i) parts.push_back(path.substr(i, j - i));
        i = j + 1;
    }
    return parts;
}

std::string parentOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

std::string joined(const std::string& folder, const std::string& part) {
    return folder == "/" ? "/" + part : folder + "/" + part;
}

// Every root as the system sees it: the host's read roots, the bundle and
// the writable folder.
std::vector<std::string> resolvedRoots() {
    std::vector<std::string> roots;
    {
        std::lock_guard<std::mutex> lock(g_rootsMutex);
        roots = g_readRoots;
    }
    roots.push_back(bundleRoot());
    roots.push_back(writableRoot());
    std::vector<std::string> out;
    for (const std::string& root : roots) {
        std::string resolved = resolvePath(root);
        if (!resolved.empty()) out.push_back(resolved);
    }
    return out;
}

// A settings file reached under any name: its own path, a link to it, or
// a second hard link inside a root.
bool isSettingsFile(const std::string& resolved) {
    struct stat target;
    const bool haveTarget = stat(resolved.c_str(), &target) == 0;
    for (const std::string& file : Settings::sourceFiles()) {
        const std::string settings = resolvePath(file);
        if (settings.empty()) continue;
        if (settings == resolved) return true;
        struct stat st;
        if (haveTarget && stat(settings.c_str(), &st) == 0 && st.st_dev == target.st_dev &&
            st.st_ino == target.st_ino)
            return true;
    }
    return false;
}

}  // namespace

std::string normalisePath(const std::string& path) {
    const bool absolute = !path.empty() && path[0] == '/';
    std::vector<std::string> kept;
    for (const std::string& part : splitParts(path)) {
        if (part == ".") continue;
        if (part != "..") {
            kept.push_back(part);
        } else if (!kept.empty() && kept.back() != "..") {
            kept.pop_back();
        } else if (!absolute) {
            kept.push_back(part);
        }
    }
    std::string out = absolute ? "/" : "";
    for (size_t i = 0; i < kept.size(); ++i) out += (i ? "/" : "") + kept[i];
    return out.empty() ? "." : out;
}

std::string resolvePath(const std::string& path) {
    if (path.empty() || path[0] != '/') return "";
    // Parts still to walk, the next one last.
    std::vector<std::string> pending = splitParts(path);
    std::vector<std::string> stack(pending.rbegin(), pending.rend());
    std::string current = "/";
    bool existing = true;
    int links = 0;
    while (!stack.empty()) {
        const std::string part = stack.back();
        stack.pop_back();
        if (part == ".") continue;
        if (part == "..") {
            current = parentOf(current);
            continue;
        }
        const std::string next = joined(current, part);
        struct stat st;
        if (existing && lstat(next.c_str(), &st) != 0) existing = false;
        if (existing && S_ISLNK(st.st_mode)) {
            if (++links > kMaxLinks) return "";
            char target[PATH_MAX];
            const ssize_t n = readlink(next.c_str(), target, sizeof target - 1);
            if (n <= 0) return "";
            target[n] = 0;
            if (target[0] == '/') current = "/";
            std::vector<std::string> parts = splitParts(target);
            stack.insert(stack.end(), parts.rbegin(), parts.rend());
            continue;
        }
        current = next;
    }
    return current;
}

bool isInsideFolder(const std::string& path, const std::string& folder) {
    if (path.empty() || folder.empty()) return false;
    std::string root = folder;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    if (root == "/") return path[0] == '/';
    return path == root ||
           (path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/');
}

bool leavesFolder(const std::string& relative) {
    if (relative.empty()) return false;
    if (relative[0] == '/') return true;
    const std::string normal = normalisePath(relative);
    return normal == ".." || normal.compare(0, 3, "../") == 0;
}

void setReadRoots(const std::vector<std::string>& roots) {
    std::lock_guard<std::mutex> lock(g_rootsMutex);
    g_readRoots.clear();
    for (const std::string& root : roots)
        if (!root.empty()) g_readRoots.push_back(root);
}

std::vector<std::string> readRoots() {
    std::lock_guard<std::mutex> lock(g_rootsMutex);
    return g_readRoots;
}

std::string readablePath(const std::string& path) {
    const std::string resolved = resolvePath(path);
    if (resolved.empty()) return "";
    bool inside = false;
    for (const std::string& root : resolvedRoots()) {
        if (isInsideFolder(resolved, root)) {
            inside = true;
            break;
        }
    }
    if (!inside || isSettingsFile(resolved)) return "";
    return resolved;
}

bool isReadableFolder(const std::string& folder) { return !readablePath(folder).empty(); }

std::string writablePath(const std::string& path) {
    const std::string resolved = resolvePath(path);
    const std::string writable = resolvePath(writableRoot());
    if (resolved.empty() || writable.empty() || resolved == writable || !isInsideFolder(resolved, writable))
        return "";
    // A read root that the writable folder holds (a package kept inside
    // it) stays read-only.
    for (const std::string& root : resolvedRoots()) {
        if (root != writable && isInsideFolder(root, writable) && isInsideFolder(resolved, root)) return "";
    }
    if (isSettingsFile(resolved)) return "";
    return resolved;
}

std::vector<std::string> packageReadRoots(const std::string& packagesRoot, const std::string& id,
                                          const std::vector<std::string>& references) {
    std::string root = normalisePath(packagesRoot);
    const std::string ownConfig = package::configRelativePath(id);
    std::vector<std::string> roots = {package::configPath(root, id), root + "/" + package::kSharedScriptFolder};
    // The folders that hold every package's configuration, records and
    // archives give a package nothing of them but its own configuration.
    const auto shared = [&](const std::string& relative) {
        const std::string top = relative.substr(0, relative.find('/'));
        return top == package::kConfigTopFolder || top == package::kOwnersFolder || top == package::kArchiveFolder;
    };
    const auto addFolder = [&](const std::string& relative) {
        const std::string top = relative.substr(0, relative.find('/'));
        if (relative.empty() || top == package::kSharedScriptFolder || shared(relative)) return;
        if (package::folderOwnedByOther(root, relative, id)) {
            NSLog("package %s: the folder %s holds another package's files; only the files named are read",
                  id.c_str(), relative.c_str());
            return;
        }
        roots.push_back(root + "/" + relative);
    };
    for (const std::string& reference : references) {
        const std::string path = normalisePath(reference);
        if (!isInsideFolder(path, root) || path == root) continue;
        const std::string relative = path.substr(root.size() + 1);
        if (shared(relative) && relative != ownConfig) {
            NSLog("package %s: %s is not the package's to read; refused", id.c_str(), relative.c_str());
            continue;
        }
        roots.push_back(path);
        const size_t slash = relative.rfind('/');
        if (slash != std::string::npos) addFolder(relative.substr(0, slash));
    }
    // What installing the package recorded as its own, file by file (a
    // file below a folder named by another id is that package's whatever
    // the record says).
    for (const std::string& file : package::ownedFiles(root, id)) {
        if (leavesFolder(file) || shared(file)) continue;
        const size_t slash = file.rfind('/');
        const std::string layout = package::layoutOwner(slash == std::string::npos ? "" : file.substr(0, slash));
        if (!layout.empty() && layout != id) continue;
        roots.push_back(root + "/" + normalisePath(file));
    }
    struct stat st;
    if (stat((root + "/" + id).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) addFolder(id);
    roots.push_back(package::dataFolder(id));
    std::sort(roots.begin(), roots.end());
    roots.erase(std::unique(roots.begin(), roots.end()), roots.end());
    return roots;
}

}  // namespace sdk
