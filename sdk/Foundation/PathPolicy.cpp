#include "Foundation/PathPolicy.h"

#include "Foundation/NSLog.h"
#include "Foundation/PackageContract.h"
#include "Foundation/PackageOwner.h"
#include "Foundation/SDKPaths.h"
#include "Foundation/SDKSettings.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace sdk {

std::vector<std::string> pathParts(const std::string& path) {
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

namespace {

std::mutex g_rootsMutex;
ReadSet g_readSet;
// Moves with every setReadSet, so that what was resolved of the roots
// is resolved again.
uint64_t g_rootsGeneration = 0;

// More links than this in one path is taken as a loop (the system's own
// limit is 40).
const int kMaxLinks = 40;

std::string parentOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

std::string joined(const std::string& folder, const std::string& part) {
    return folder == "/" ? "/" + part : folder + "/" + part;
}

struct SettingsFileSeen {
    std::string resolved;
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
};

// What a package's paths are checked against, resolved once for the roots
// and settings files it was made from (when the package starts, and again
// whenever the host changes a root) instead of at every open: every root
// as the system sees it, the roots as named with what they resolve to
// (a path named below one is walked from there), and each settings file's
// resolved path and file.
struct Resolved {
    uint64_t generation = 0;
    // The roots as they were set (SDKPaths.h) and the settings file the
    // environment names, when it was made: while none of them moved it
    // holds without its names being built again.
    unsigned long long pathsSet = 0;
    const char* settingsNamed = nullptr;
    std::string bundle;
    std::string writable;
    std::vector<std::string> sources;

    std::vector<std::string> roots;
    std::string writableResolved;
    std::vector<std::pair<std::string, std::string>> named;
    std::vector<SettingsFileSeen> settings;
    // The running package, as its read set names it: the packages root
    // and its kept-apart folder, resolved; "" when no package runs.
    std::string package;
    std::string packages;
    std::string apart;
};

std::mutex g_resolvedMutex;
std::shared_ptr<const Resolved> g_resolved;

// Whether path is the folder prefix names or lies below it (as strings).
bool underPrefix(const std::string& path, const std::string& prefix) {
    return path.compare(0, prefix.size(), prefix) == 0 && (path.size() == prefix.size() || path[prefix.size()] == '/');
}

// A root as named is walked from its resolved form only when its name
// holds no step that the walk would take differently ("." and "..", "//").
bool plainName(const std::string& path) {
    if (path.size() < 2 || path[0] != '/') return false;
    for (const std::string& part : pathParts(path))
        if (part == "." || part == "..") return false;
    return path.back() != '/' && path.find("//") == std::string::npos;
}

// Called when a package's roots are about to be resolved, after they were
// checked (tests).
std::atomic<void (*)(const std::string&)> g_beforeRootsKept{nullptr};

// What path (absolute) resolves to when that is its own name below
// place: no part of it below place is a link (place itself may be reached
// through one: resolvedPlace is what it resolves to); "" else.
std::string resolvedAsNamed(const std::string& path, const std::string& place, const std::string& resolvedPlace) {
    const std::string named = normalisePath(path);
    const std::string top = normalisePath(place);
    if (named.empty() || named[0] != '/' || (top != "/" && !underPrefix(named, top))) return "";
    if (resolvedPlace.empty()) return "";
    // The part below place, "" or starting with "/".
    const std::string rest = top == "/" ? (named == "/" ? "" : named) : named.substr(top.size());
    const std::string expected = resolvedPlace == "/" ? (rest.empty() ? "/" : rest) : resolvedPlace + rest;
    return resolvePath(named) == expected ? expected : "";
}

// The package's places as named and as they resolve, taken once for all
// its roots.
struct Places {
    std::string packages, packagesResolved;
    std::string data, dataParent, dataParentResolved;
};

// A root of a package's read set is used only as it was checked: it lies
// in one of the package's places (the packages root, its data folder) and
// still resolves to its own name there. A folder swapped for a link since
// the check (by another process: a package cannot make one), or a data
// folder that is a link, would make whatever the link leads to a root for
// the whole run; such a root is refused and said. The root's resolved
// path as this check found it, which is what is kept (no later walk of
// the name moves it), or "".
std::string keptAsChecked(const ReadSet& set, const Places& places, const std::string& root) {
    const std::string named = normalisePath(root);
    std::string kept;
    if (!set.packagesRoot.empty() && underPrefix(named, places.packages)) {
        kept = resolvedAsNamed(named, places.packages, places.packagesResolved);
    } else if (underPrefix(named, places.data)) {
        kept = resolvedAsNamed(named, places.dataParent, places.dataParentResolved);
    } else {
        NSLog("package %s: the read root %s is refused: it lies outside the package's places", set.package.c_str(),
              root.c_str());
        return "";
    }
    if (kept.empty())
        NSLog("package %s: the read root %s is refused: a link leads it to %s", set.package.c_str(), root.c_str(),
              resolvePath(named).c_str());
    return kept;
}

std::shared_ptr<Resolved> build(uint64_t generation, ReadSet set, std::string bundle, std::string writable,
                                std::vector<std::string> sources) {
    auto r = std::make_shared<Resolved>();
    r->generation = generation;
    r->bundle = bundle;
    r->writable = writable;
    r->sources = sources;
    const bool forPackage = !set.package.empty();
    if (forPackage) {
        if (void (*hook)(const std::string&) = g_beforeRootsKept.load()) hook(set.package);
    }
    Places places;
    if (forPackage) {
        places.packages = normalisePath(set.packagesRoot);
        places.packagesResolved = resolvePath(places.packages);
        places.data = normalisePath(package::dataFolder(set.package));
        places.dataParent = parentOf(places.data);
        places.dataParentResolved = resolvePath(places.dataParent);
    }
    // Each root as named, with what it resolves to.
    std::vector<std::pair<std::string, std::string>> named;
    for (const std::string& root : set.roots) {
        const std::string resolved = forPackage ? keptAsChecked(set, places, root) : resolvePath(root);
        if (!resolved.empty()) named.emplace_back(root, resolved);
    }
    named.emplace_back(bundle, resolvePath(bundle));
    // A package's data folder (its writable folder) that is a link is no
    // folder of its own: nothing is written there, nor read.
    std::string writableResolved = resolvePath(writable);
    if (forPackage && !writable.empty()) {
        const std::string parent = parentOf(normalisePath(writable));
        writableResolved = resolvedAsNamed(writable, parent, resolvePath(parent));
        if (writableResolved.empty())
            NSLog("package %s: its data folder %s is refused: a link leads it to %s; nothing is written there",
                  set.package.c_str(), writable.c_str(), resolvePath(writable).c_str());
    }
    named.emplace_back(writable, writableResolved);
    for (const auto& [root, resolved] : named) {
        if (resolved.empty()) continue;
        r->roots.push_back(resolved);
        if (resolved != "/") {
            r->named.emplace_back(resolved, resolved);
            if (plainName(root) && root != resolved) r->named.emplace_back(root, resolved);
        }
    }
    r->writableResolved = writableResolved;
    if (!set.package.empty()) {
        r->package = set.package;
        r->packages = resolvePath(normalisePath(set.packagesRoot));
        r->apart = resolvePath(normalisePath(set.packagesRoot) + "/" + package::apartFolder(set.package));
    }
    // The longest name first: the walk starts from the deepest root a path
    // lies in.
    std::sort(r->named.begin(), r->named.end(),
              [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    for (const std::string& file : sources) {
        SettingsFileSeen seen;
        seen.resolved = resolvePath(file);
        if (seen.resolved.empty()) continue;
        struct stat st;
        if (stat(seen.resolved.c_str(), &st) == 0) {
            seen.exists = true;
            seen.dev = st.st_dev;
            seen.ino = st.st_ino;
        }
        r->settings.push_back(std::move(seen));
    }
    return r;
}

// What the roots and settings files now resolve to, resolved again only
// when the host changed one of them.
std::shared_ptr<const Resolved> resolved() {
    ReadSet set;
    uint64_t generation;
    {
        std::lock_guard<std::mutex> lock(g_rootsMutex);
        generation = g_rootsGeneration;
    }
    // Every root set by the host, none from the environment: only the
    // settings file the environment names may have moved.
    const unsigned long long pathsSet = rootsGeneration();
    const char* settingsNamed = std::getenv("TALVO_SETTINGS");
    if (rootsAllSet()) {
        std::lock_guard<std::mutex> lock(g_resolvedMutex);
        if (g_resolved && g_resolved->generation == generation && g_resolved->pathsSet == pathsSet &&
            g_resolved->settingsNamed == settingsNamed)
            return g_resolved;
    }
    std::string bundle = bundleRoot();
    std::string writable = writableRoot();
    std::vector<std::string> sources = Settings::sourceFiles();
    {
        std::lock_guard<std::mutex> lock(g_resolvedMutex);
        if (g_resolved && g_resolved->generation == generation && g_resolved->bundle == bundle &&
            g_resolved->writable == writable && g_resolved->sources == sources) {
            if (g_resolved->pathsSet != pathsSet || g_resolved->settingsNamed != settingsNamed) {
                auto same = std::make_shared<Resolved>(*g_resolved);
                same->pathsSet = pathsSet;
                same->settingsNamed = settingsNamed;
                g_resolved = same;
            }
            return g_resolved;
        }
    }
    {
        std::lock_guard<std::mutex> lock(g_rootsMutex);
        set = g_readSet;
        generation = g_rootsGeneration;
    }
    std::shared_ptr<Resolved> fresh = build(generation, std::move(set), bundle, writable, sources);
    fresh->pathsSet = pathsSet;
    fresh->settingsNamed = settingsNamed;
    std::lock_guard<std::mutex> lock(g_resolvedMutex);
    g_resolved = fresh;
    return fresh;
}

// The system's walk of rest from the folder current (already resolved):
// symbolic links followed one part at a time, ".." taken against what a
// link really points to, parts past the first missing one taken
// lexically. The file's own status when the walk ended on one that
// exists (*found true); "" for a loop of links.
std::string walkFrom(std::string current, const std::string& rest, struct stat* last, bool* found) {
    *found = false;
    std::vector<std::string> pending = pathParts(rest);
    std::vector<std::string> stack(pending.rbegin(), pending.rend());
    bool existing = true;
    bool statted = false;
    int links = 0;
    while (!stack.empty()) {
        const std::string part = std::move(stack.back());
        stack.pop_back();
        if (part == ".") continue;
        if (part == "..") {
            current = parentOf(current);
            statted = false;
            continue;
        }
        const std::string next = joined(current, part);
        statted = false;
        if (existing && lstat(next.c_str(), last) != 0) existing = false;
        if (existing && S_ISLNK(last->st_mode)) {
            if (++links > kMaxLinks) return "";
            char target[PATH_MAX];
            const ssize_t n = readlink(next.c_str(), target, sizeof target - 1);
            if (n <= 0) return "";
            target[n] = 0;
            if (target[0] == '/') current = "/";
            std::vector<std::string> parts = pathParts(target);
            stack.insert(stack.end(), parts.rbegin(), parts.rend());
            continue;
        }
        statted = existing;
        current = next;
    }
    *found = statted;
    return current;
}

// resolvePath's walk, started from the deepest root the path is named
// below (what that root resolved to when the package started), so that
// only the parts below it are looked at again.
std::string resolveBelowRoots(const Resolved& r, const std::string& path, struct stat* last, bool* found) {
    *found = false;
    if (path.empty() || path[0] != '/') return "";
    for (const auto& named : r.named)
        if (underPrefix(path, named.first)) return walkFrom(named.second, path.substr(named.first.size()), last, found);
    return walkFrom("/", path, last, found);
}

// The settings files' own full check, resolved now: for a file that has
// other names than its own, in case a settings file was replaced since
// the roots were resolved.
bool isSettingsFileNow(const std::string& resolved, const struct stat& target) {
    for (const std::string& file : Settings::sourceFiles()) {
        const std::string settings = resolvePath(file);
        if (settings.empty()) continue;
        if (settings == resolved) return true;
        struct stat st;
        if (stat(settings.c_str(), &st) == 0 && st.st_dev == target.st_dev && st.st_ino == target.st_ino) return true;
    }
    return false;
}

// A settings file reached under any name: its own path, a link to it, or
// a second hard link inside a root. known: the file's status when the
// walk has it.
bool isSettingsFile(const Resolved& r, const std::string& resolved, const struct stat* known) {
    for (const SettingsFileSeen& seen : r.settings)
        if (seen.resolved == resolved) return true;
    struct stat st;
    if (known) st = *known;
    else if (stat(resolved.c_str(), &st) != 0) return false;
    for (const SettingsFileSeen& seen : r.settings)
        if (seen.exists && seen.dev == st.st_dev && seen.ino == st.st_ino) return true;
    // A file with one name is a settings file only by the name or file
    // looked at above; one with more is looked at afresh.
    return S_ISREG(st.st_mode) && st.st_nlink > 1 && isSettingsFileNow(resolved, st);
}

}  // namespace

std::string normalisePath(const std::string& path) {
    const bool absolute = !path.empty() && path[0] == '/';
    std::vector<std::string> kept;
    for (const std::string& part : pathParts(path)) {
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
    struct stat last;
    bool found = false;
    return walkFrom("/", path, &last, &found);
}

bool isInsideFolder(const std::string& path, const std::string& folder) {
    if (path.empty() || folder.empty()) return false;
    size_t length = folder.size();
    while (length > 1 && folder[length - 1] == '/') --length;
    if (length == 1 && folder[0] == '/') return path[0] == '/';
    return path.compare(0, length, folder, 0, length) == 0 && (path.size() == length || path[length] == '/');
}

bool leavesFolder(const std::string& relative) {
    if (relative.empty()) return false;
    if (relative[0] == '/') return true;
    const std::string normal = normalisePath(relative);
    return normal == ".." || normal.compare(0, 3, "../") == 0;
}

void setReadSet(const ReadSet& set) {
    std::lock_guard<std::mutex> lock(g_rootsMutex);
    ++g_rootsGeneration;
    g_readSet = ReadSet{{}, set.package, set.packagesRoot};
    for (const std::string& root : set.roots)
        if (!root.empty()) g_readSet.roots.push_back(root);
}

ReadSet readSet() {
    std::lock_guard<std::mutex> lock(g_rootsMutex);
    return g_readSet;
}

void setReadRoots(const std::vector<std::string>& roots) { setReadSet(ReadSet{roots, "", ""}); }

std::vector<std::string> readRoots() { return readSet().roots; }

namespace {

// readablePath's answer with the file's status as the walk found it (*found
// false when nothing is there).
std::string readableBelow(const Resolved& r, const std::string& path, struct stat* st, bool* found) {
    std::string resolvedPath = resolveBelowRoots(r, path, st, found);
    if (resolvedPath.empty()) return "";
    // A name the running package keeps apart is its own file there,
    // whatever lies under that name in the packages root.
    if (!r.apart.empty() && isInsideFolder(resolvedPath, r.packages) && !isInsideFolder(resolvedPath, r.apart)) {
        const package::PackagePath name = package::canonicalPathBelow(r.packages, resolvedPath);
        struct stat kept;
        bool keptFound = false;
        const std::string apart = name.ok() ? walkFrom(r.apart, name.path, &kept, &keptFound) : "";
        if (keptFound && isInsideFolder(apart, r.apart)) {
            resolvedPath = apart;
            *st = kept;
            *found = true;
        }
    }
    bool inside = false;
    for (const std::string& root : r.roots) {
        if (isInsideFolder(resolvedPath, root)) {
            inside = true;
            break;
        }
    }
    if (!inside || isSettingsFile(r, resolvedPath, *found ? st : nullptr)) return "";
    // Files and folders only: opening a pipe waits for its other end and a
    // device may never answer, with no CPU time spent that a budget sees.
    if (*found && !S_ISREG(st->st_mode) && !S_ISDIR(st->st_mode)) return "";
    return resolvedPath;
}

const int kReadFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// Set once the system has refused the no-link open itself: a kernel older
// than the call answers ENOSYS, a seccomp filter (an older container
// runtime's, systemd's SystemCallFilter=) ENOSYS or EPERM for a call it
// does not know, one that does not know a flag EINVAL. A filter is never
// taken back, so the process opens the other way from then on and no
// later open pays for a refused call.
std::atomic<bool> g_partByPart{false};

// Called between the walk and the open of what it found (tests).
std::atomic<void (*)(const std::string&)> g_betweenWalkAndOpen{nullptr};

long openNoLinkCall(const char* path) {
    struct open_how how {};
    how.flags = kReadFlags;
    how.resolve = RESOLVE_NO_SYMLINKS;
    return syscall(SYS_openat2, AT_FDCWD, path, &how, sizeof how);
}

// Whether the no-link open's error for one name says the call itself is
// refused: ENOSYS always; EPERM or EINVAL only when the top folder, which
// every process may open, gets the same answer, so that a file the system
// refuses for a reason of its own stays refused and the call stays in use.
bool callRefused(int error) {
    if (error == ENOSYS) return true;
    if (error != EPERM && error != EINVAL) return false;
    const long fd = openNoLinkCall("/");
    if (fd >= 0) {
        ::close(int(fd));
        return false;
    }
    return errno == ENOSYS || errno == EPERM || errno == EINVAL;
}

// Whether the descriptor is the file at path (absolute, canonical): where
// the system says it lies, or, where /proc is not there to say, the file
// the walk found there (walked, when given).
bool landedAt(int fd, const std::string& path, const struct stat* walked) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[PATH_MAX];
    const ssize_t n = readlink(link, target, sizeof target);
    if (n > 0 && size_t(n) < sizeof target) return path.compare(0, std::string::npos, target, size_t(n)) == 0;
    if (!walked) return true;
    struct stat st;
    return fstat(fd, &st) == 0 && st.st_dev == walked->st_dev && st.st_ino == walked->st_ino;
}

// The no-link open where the system has no such call: path (absolute,
// canonical) opened one part at a time, each from the descriptor of the
// folder before it and none of them followed if it is a link, then checked
// where it landed, so that a folder renamed away meanwhile is refused too.
// -1 with ELOOP for a link at any depth, EXDEV for a file that lies
// elsewhere than its name says.
int openPartByPart(const std::string& path, const struct stat* walked) {
    if (path.empty() || path[0] != '/') {
        errno = ENOENT;
        return -1;
    }
    const std::vector<std::string> parts = pathParts(path);
    if (parts.empty()) return ::open("/", kReadFlags);
    int folder = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return -1;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        const int next = ::openat(folder, parts[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            int error = errno;
            // A link where a folder was named answers "not a folder".
            struct stat st;
            if (error == ENOTDIR && fstatat(folder, parts[i].c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISLNK(st.st_mode))
                error = ELOOP;
            ::close(folder);
            errno = error;
            return -1;
        }
        ::close(folder);
        folder = next;
    }
    const int fd = ::openat(folder, parts.back().c_str(), kReadFlags | O_NOFOLLOW);
    const int error = errno;
    ::close(folder);
    if (fd < 0) {
        errno = error;
        return -1;
    }
    if (!landedAt(fd, path, walked)) {
        ::close(fd);
        errno = EXDEV;
        return -1;
    }
    return fd;
}

// Opens path for reading only when none of its parts is a link, so that
// the file opened is the one the name, taken as written, names: -1 with
// ELOOP when one is. Where the system refuses the call, the same open is
// made a part at a time (walked: what the walk found at path, if it did).
int openFollowingNoLink(const std::string& path, const struct stat* walked = nullptr) {
    if (!g_partByPart.load(std::memory_order_relaxed)) {
        const long fd = openNoLinkCall(path.c_str());
        if (fd >= 0) return int(fd);
        const int error = errno;
        if (!callRefused(error)) {
            errno = error;
            return -1;
        }
        if (!g_partByPart.exchange(true))
            NSLog("the system refuses the no-link open (%s): files are opened one part at a time and checked where "
                  "they land",
                  std::strerror(error));
    }
    return openPartByPart(path, walked);
}

// The opened file's answer, from its descriptor: kept when it is an
// ordinary file that is no settings file, else closed and refused.
ReadableFile checkedOpen(const Resolved& r, int fd, std::string path) {
    ReadableFile out;
    struct stat st;
    if (fstat(fd, &st) != 0) {
        out.error = errno;
        ::close(fd);
        out.path = std::move(path);
        return out;
    }
    if (isSettingsFile(r, path, &st) || (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))) {
        ::close(fd);
        return out;
    }
    out.path = std::move(path);
    if (S_ISDIR(st.st_mode)) {
        ::close(fd);
        out.folder = true;
        return out;
    }
    out.fd = fd;
    return out;
}

// The path the name takes below the deepest root it is named in, as the
// walk would resolve it when nothing below that root is a link; "" when
// the name holds a step the walk might take otherwise ("." or "..", which
// a link before it moves), or is no absolute name.
std::string canonicalIfNoLinks(const Resolved& r, const std::string& path) {
    if (path.empty() || path[0] != '/') return "";
    std::string current;
    size_t from = 0;
    for (const auto& named : r.named) {
        if (underPrefix(path, named.first)) {
            current = named.second;
            from = named.first.size();
            break;
        }
    }
    current.reserve(current.size() + path.size() - from);
    // The parts between the "/", empty ones skipped, each joined by one.
    for (size_t i = from; i < path.size();) {
        if (path[i] == '/') {
            ++i;
            continue;
        }
        size_t end = path.find('/', i);
        if (end == std::string::npos) end = path.size();
        if (path[i] == '.' && (end - i == 1 || (end - i == 2 && path[i + 1] == '.'))) return "";
        if (current.empty() || current.back() != '/') current += '/';
        current.append(path, i, end - i);
        i = end;
    }
    return current.empty() ? "/" : current;
}

// Where the name of an absolute canonical path below the packages root
// starts in it, when canonicalPathBelow would give that name as it is (no
// character or length the owner function refuses); 0 else.
size_t plainNameBelow(const std::string& packages, const std::string& canonical) {
    if (!isInsideFolder(canonical, packages) || canonical.size() <= packages.size() + 1) return 0;
    const size_t from = packages == "/" ? 1 : packages.size() + 1;
    if (canonical.size() - from > package::kMaxPackagePathBytes) return 0;
    size_t part = 0;
    for (size_t i = from; i < canonical.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(canonical[i]);
        if (c < 0x20 || c == 0x7f || c == '\\') return 0;
        part = c == '/' ? 0 : part + 1;
        if (part > package::kMaxPackagePartBytes) return 0;
    }
    return from;
}

// The open of a path a walk found (resolved, with the file's status when
// it found one): a folder is answered without opening it, anything else
// opened without following a link (the path the walk gives has none
// left), so that nothing swapped in since moves it.
ReadableFile openWalked(const Resolved& r, const std::string& resolvedPath, const struct stat& st, bool found) {
    ReadableFile out;
    if (found && S_ISDIR(st.st_mode)) {
        out.path = resolvedPath;
        out.folder = true;
        return out;
    }
    if (void (*hook)(const std::string&) = g_betweenWalkAndOpen.load()) hook(resolvedPath);
    const int fd = openFollowingNoLink(resolvedPath, found ? &st : nullptr);
    if (fd < 0) {
        out.path = resolvedPath;
        out.error = errno;
        return out;
    }
    return checkedOpen(r, fd, resolvedPath);
}

// The way every open goes when the quick one cannot answer: the walk, then
// the one file it found.
ReadableFile openAfterWalk(const Resolved& r, const std::string& path) {
    struct stat st;
    bool found = false;
    const std::string resolvedPath = readableBelow(r, path, &st, &found);
    if (resolvedPath.empty()) return ReadableFile();
    return openWalked(r, resolvedPath, st, found);
}

}  // namespace

std::string readablePath(const std::string& path) {
    const std::shared_ptr<const Resolved> r = resolved();
    struct stat st;
    bool found = false;
    return readableBelow(*r, path, &st, &found);
}

ReadableFile openReadable(const std::string& path) {
    const std::shared_ptr<const Resolved> r = resolved();
    // The quick way, for a name below a root with no link below it (as a
    // package's files are): its canonical path is its name, and it is
    // opened only if that still holds, so the checks below are made on
    // the file they name. Anything else (a link, a file that is not there,
    // one the system will not open) goes the walk's way, which answers it
    // as it always has.
    std::string canonical = canonicalIfNoLinks(*r, path);
    if (!canonical.empty()) {
        auto inside = [&r](const std::string& target) {
            for (const std::string& root : r->roots)
                if (isInsideFolder(target, root)) return true;
            return false;
        };
        bool quick = true;
        // A name the running package keeps apart is its own file there.
        if (!r->apart.empty() && isInsideFolder(canonical, r->packages) && !isInsideFolder(canonical, r->apart)) {
            const size_t name = plainNameBelow(r->packages, canonical);
            quick = name > 0;
            if (quick) {
                std::string apart;
                apart.reserve(r->apart.size() + 1 + canonical.size() - name);
                apart.append(r->apart).append(1, '/').append(canonical, name, std::string::npos);
                const int fd = openFollowingNoLink(apart);
                if (fd >= 0 && inside(apart)) return checkedOpen(*r, fd, std::move(apart));
                if (fd >= 0) {
                    ::close(fd);
                    return ReadableFile();
                }
                quick = errno == ENOENT || errno == ENOTDIR;
            }
        }
        if (quick && inside(canonical)) {
            const int fd = openFollowingNoLink(canonical);
            if (fd >= 0) return checkedOpen(*r, fd, std::move(canonical));
        }
    }
    return openAfterWalk(*r, path);
}

void setBetweenWalkAndOpenForTesting(void (*fn)(const std::string& path)) { g_betweenWalkAndOpen.store(fn); }

void setBeforeRootsKeptForTesting(void (*fn)(const std::string& id)) { g_beforeRootsKept.store(fn); }

ReadableFile openEngineFile(const std::string& path) {
    const std::shared_ptr<const Resolved> r = resolved();
    struct stat st;
    bool found = false;
    const std::string resolvedPath = resolveBelowRoots(*r, path, &st, &found);
    if (resolvedPath.empty() || isSettingsFile(*r, resolvedPath, found ? &st : nullptr)) return ReadableFile();
    if (found && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return ReadableFile();
    return openWalked(*r, resolvedPath, st, found);
}

bool isReadableFolder(const std::string& folder) {
    const std::string resolvedFolder = readablePath(folder);
    if (resolvedFolder.empty()) return false;
    // In the packages root, a folder the running package owns by the
    // layout or keeps apart, or the shared scripts.
    const std::shared_ptr<const Resolved> r = resolved();
    const std::string packages = r->packages.empty() ? resolvePath(package::packagesRoot()) : r->packages;
    if (packages.empty() || !isInsideFolder(resolvedFolder, packages)) return true;
    if (!r->apart.empty() && isInsideFolder(resolvedFolder, r->apart)) return true;
    const package::PackagePath path = package::canonicalPathBelow(packages, resolvedFolder);
    if (!path.ok()) return false;
    const package::PathOwner owner = package::currentOwners(packages)->ownerOf(path.path);
    if (owner.kind == package::PathOwner::Shared && owner.id == package::kSharedScriptFolder) return true;
    return !r->package.empty() && owner.isPackage(r->package) && owner.by == package::PathOwner::By::Layout;
}

std::string writablePath(const std::string& path) {
    const std::shared_ptr<const Resolved> r = resolved();
    struct stat st;
    bool found = false;
    const std::string resolvedPath = resolveBelowRoots(*r, path, &st, &found);
    const std::string& writable = r->writableResolved;
    if (resolvedPath.empty() || writable.empty() || resolvedPath == writable || !isInsideFolder(resolvedPath, writable))
        return "";
    // A read root that the writable folder holds (a package kept inside
    // it) stays read-only.
    for (const std::string& root : r->roots) {
        if (root != writable && isInsideFolder(root, writable) && isInsideFolder(resolvedPath, root)) return "";
    }
    if (isSettingsFile(*r, resolvedPath, found ? &st : nullptr)) return "";
    return resolvedPath;
}

ReadSet packageReadSet(const std::string& packagesRoot, const std::string& id,
                       const std::vector<std::string>& references) {
    using package::PackagePath;
    using package::PathOwner;
    const std::string root = normalisePath(packagesRoot);
    const std::shared_ptr<const package::PackageOwners> owners = package::currentOwners(root);
    // Its folders by the layout first, where it has them: its scripts'
    // relative names are taken below the first root.
    std::vector<std::string> folders;
    for (const std::string& folder : {id, std::string("res/") + id}) {
        struct stat st;
        if (stat((root + "/" + folder).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) folders.push_back(root + "/" + folder);
    }
    std::vector<std::string> roots = {package::configPath(root, id), root + "/" + package::kSharedScriptFolder,
                                      package::dataFolder(id)};
    // What installing it recorded as its own, file by file, where the
    // owner function still gives it the file the name reaches.
    for (const std::string& file : package::ownedFiles(root, id)) {
        PackagePath path = package::canonicalPath(file);
        if (path.ok()) path = package::resolvedPathBelow(root, root + "/" + path.path);
        if (path.ok() && owners->ownerOf(path.path).isPackage(id)) roots.push_back(root + "/" + path.path);
    }
    std::sort(roots.begin(), roots.end());
    roots.erase(std::unique(roots.begin(), roots.end()), roots.end());
    roots.insert(roots.begin(), folders.begin(), folders.end());
    // A reference names what the package reads anyway, or a file another
    // installed package ships, read as that one file; else it reads
    // nothing, and says so.
    for (const std::string& reference : references) {
        PackagePath path = package::canonicalPathBelow(root, reference);
        if (path.ok()) path = package::resolvedPathBelow(root, root + "/" + path.path);
        if (!path.ok()) {
            NSLog("package %s: the reference %s is refused (%s); it reads nothing", id.c_str(), reference.c_str(),
                  path.refused.c_str());
            continue;
        }
        const PathOwner owner = owners->ownerOf(path.path);
        if (owner.isPackage(id) || (owner.kind == PathOwner::Shared && owner.id == package::kSharedScriptFolder))
            continue;
        // Its own copy of that name, kept apart, is what it reads.
        struct stat st;
        if (stat((root + "/" + package::apartPath(id, path.path)).c_str(), &st) == 0) continue;
        const std::string full = root + "/" + path.path;
        const bool exists = stat(full.c_str(), &st) == 0;
        const bool file = exists && S_ISREG(st.st_mode);
        const bool shipped = owner.by == PathOwner::By::Layout || owner.by == PathOwner::By::Record;
        if (file && owner.isOtherPackage(id) && shipped && stat(package::configPath(root, owner.id).c_str(), &st) == 0) {
            if (std::find(roots.begin(), roots.end(), full) == roots.end()) roots.push_back(full);
            continue;
        }
        const std::string whose =
            exists && !file ? "a folder: a configuration names files"
            : owner.kind == PathOwner::Package && owner.by == PathOwner::By::KeptApart
                ? "what package " + owner.id + " keeps apart"
            : owner.kind == PathOwner::Package && owner.by == PathOwner::By::Configuration
                ? "package " + owner.id + "'s configuration"
            : owner.kind == PathOwner::Package ? "package " + owner.id + "'s, and no file of an installed package"
            : owner.kind == PathOwner::Shared  ? "shared by all packages"
                                               : "no package's";
        NSLog("package %s: %s is not the package's to read (it is %s); the reference reads nothing", id.c_str(),
              path.path.c_str(), whose.c_str());
    }
    roots.push_back(root + "/" + package::apartFolder(id));
    return ReadSet{roots, id, root};
}

}  // namespace sdk
