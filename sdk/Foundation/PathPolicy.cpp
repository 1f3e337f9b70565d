#include "Foundation/PathPolicy.h"

#include "Foundation/NSLog.h"
#include "Foundation/PackageContract.h"
#include "Foundation/PackageOwner.h"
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

namespace {

// The package running now: the one whose data folder is the writable
// folder; "" when none is.
std::string runningPackage() {
    const std::string writable = resolvePath(writableRoot());
    const std::string data = resolvePath(devicePath(package::kDataFolder));
    if (writable.empty() || data.empty() || parentOf(writable) != data) return "";
    const std::string id = writable.substr(writable.rfind('/') + 1);
    return package::isPackageId(id) ? id : "";
}

}  // namespace

bool isReadableFolder(const std::string& folder) {
    const std::string resolved = readablePath(folder);
    if (resolved.empty()) return false;
    // In the packages root, a folder the running package may read whole
    // (or the shared scripts), as its read set has it.
    const std::string packages = resolvePath(package::packagesRoot());
    if (packages.empty() || !isInsideFolder(resolved, packages)) return true;
    const package::PackagePath path = package::canonicalPathBelow(packages, resolved);
    if (!path.ok()) return false;
    const package::PackageOwners owners(packages);
    const package::PathOwner owner = owners.ownerOf(path.path);
    if (owner.kind == package::PathOwner::Shared && owner.id == package::kSharedScriptFolder) return true;
    return !owners.folderOwnedByOther(path.path, runningPackage());
}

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
    using package::PackagePath;
    using package::PathOwner;
    const std::string root = normalisePath(packagesRoot);
    const package::PackageOwners owners(root);
    std::vector<std::string> roots = {package::configPath(root, id), root + "/" + package::kSharedScriptFolder};
    // A name is checked where it leads (links followed, made canonical),
    // and the root added is that very path.
    const auto checked = [&](const std::string& name, const char* what) {
        PackagePath path = package::canonicalPathBelow(root, name);
        if (path.ok()) path = package::resolvedPathBelow(root, root + "/" + path.path);
        if (!path.ok())
            NSLog("package %s: the %s %s is refused (%s); it reads nothing", id.c_str(), what, name.c_str(),
                  path.refused.c_str());
        return path;
    };
    // A folder is read whole only where it is the package's own: never
    // the packages root, a shared folder, another package's folder or one
    // holding another package's files.
    const auto addFolder = [&](const std::string& folder, bool named) {
        if (folder.empty()) return;
        if (!owners.folderOwnedByOther(folder, id)) {
            roots.push_back(root + "/" + folder);
        } else if (named) {
            NSLog("package %s: the folder %s is not the package's own (it is, or holds, what another package or all "
                  "of them own); the reference reads nothing",
                  id.c_str(), folder.c_str());
        } else {
            NSLog("package %s: the folder %s holds another package's files; only the files named are read",
                  id.c_str(), folder.c_str());
        }
    };
    for (const std::string& reference : references) {
        const PackagePath path = checked(reference, "reference");
        if (!path.ok()) continue;
        const PathOwner owner = owners.ownerOf(path.path);
        // The shared scripts are read anyway; the rest of the shared
        // folders and other packages' configurations are not the package's.
        if (owner.kind == PathOwner::Shared && owner.id == package::kSharedScriptFolder) continue;
        struct stat st;
        const std::string full = root + "/" + path.path;
        const bool exists = stat(full.c_str(), &st) == 0;
        if (exists && S_ISDIR(st.st_mode)) {
            addFolder(path.path, true);
            continue;
        }
        if (owner.kind == PathOwner::Shared || (owner.isOtherPackage(id) && owner.by == "configuration")) {
            NSLog("package %s: %s is not the package's to read; refused", id.c_str(), path.path.c_str());
            continue;
        }
        // A file, read as named, and the folder that holds it; a name of
        // another package's that is no file yet is not held open for what
        // may come there.
        if (exists || !owner.isOtherPackage(id)) roots.push_back(full);
        const size_t slash = path.path.rfind('/');
        if (slash != std::string::npos) addFolder(path.path.substr(0, slash), false);
    }
    // What installing the package recorded as its own, file by file (a
    // file below another package's folder is that package's whatever the
    // record says).
    for (const std::string& file : package::ownedFiles(root, id)) {
        const PackagePath path = package::canonicalPath(file);
        if (!path.ok()) continue;
        const PackagePath real = package::resolvedPathBelow(root, root + "/" + path.path);
        if (real.ok() && owners.ownerOf(real.path).isPackage(id)) roots.push_back(root + "/" + real.path);
    }
    struct stat st;
    if (stat((root + "/" + id).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) addFolder(id, false);
    roots.push_back(package::dataFolder(id));
    std::sort(roots.begin(), roots.end());
    roots.erase(std::unique(roots.begin(), roots.end()), roots.end());
    return roots;
}

}  // namespace sdk
