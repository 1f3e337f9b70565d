#ifndef SDK_FOUNDATION_PATHPOLICY_H
#define SDK_FOUNDATION_PATHPOLICY_H

#include <string>
#include <vector>

// The one answer to "may this path be read or written?" for everything a
// package names: its configuration, its scripts, the engine's file
// lookups and the Lua libraries all ask here.
//
// The host fixes the roots when a package starts: the folders (or single
// files) that may be read, and the one folder that may be written, the
// package's own data folder. The bundle is readable too. Nothing a script
// can change (search paths above all) adds a root. The settings files are
// never readable, wherever they lie, since they hold the built-in keys.
namespace sdk {

// The parts of a path between its "/", empty ones skipped ("." and ".."
// kept as they are). The one splitter of paths.
std::vector<std::string> pathParts(const std::string& path);

// "." and repeated "/" taken out, ".." taken back against the part before
// it. For an absolute path a ".." at the top stays at "/", as the system
// does; for a relative one it is kept.
std::string normalisePath(const std::string& path);

// An absolute path as the system would open it: symbolic links followed
// one part at a time, ".." taken against what a link really points to.
// Parts past the first one that does not exist are taken lexically. ""
// for a relative path or a loop of links.
std::string resolvePath(const std::string& path);

// Whether path is folder or lies below it (both taken as they are: pass
// resolved paths).
bool isInsideFolder(const std::string& path, const std::string& folder);

// Whether a name meant to stay below some folder leaves it: an absolute
// name, or one whose ".." climbs above its start.
bool leavesFolder(const std::string& relative);

// What may be read beyond the bundle and the writable folder: the roots
// (folders or single files; "" entries are skipped), and the package they
// are for with the packages root it lies in ("" when no package runs: the
// host's own reads, tools and tests). The host sets them at start.
struct ReadSet {
    std::vector<std::string> roots;
    std::string package;
    std::string packagesRoot;
};
void setReadSet(const ReadSet& set);
ReadSet readSet();
// A read set of these roots, for no package.
void setReadRoots(const std::vector<std::string>& roots);
std::vector<std::string> readRoots();

// The resolved path when an absolute path may be read, else "". When a
// package runs, a name below the packages root that the package keeps
// apart (PackageContract.h) is its own file there, whoever else ships
// that name: the path returned is the one the package's file lies at.
std::string readablePath(const std::string& path);
// A file opened for reading as readablePath decides, the check made on
// what was opened: the name is made canonical once, the file is opened
// following no link the check did not follow and waiting for nothing (a
// pipe's other end, a device), and its kind and identity are taken from
// the open descriptor. Anything but an ordinary file is refused.
// The open that follows no link is the system's (openat2); where the
// system refuses that call itself (an older kernel, a seccomp filter
// answering EPERM or ENOSYS), the process opens from then on one part at
// a time, no part followed if it is a link, and checks where the
// descriptor landed, so that it refuses what the system's open refuses.
struct ReadableFile {
    int fd = -1;            // the file, open for reading (close-on-exec); -1 when not opened
    std::string path;       // where it lies, links followed; "" when the policy refuses it
    bool folder = false;    // refused: a folder, which readablePath gives but nobody opens as a file
    int error = 0;          // the system's error of an open that failed
};
ReadableFile openReadable(const std::string& path);
// A file the engine itself names at a fixed place outside the read roots
// (the old user defaults that every package shares, in the caches folder),
// never a name a package gave: opened as openReadable opens a file (the
// name walked once, no link followed past the walk, nothing waited for, an
// ordinary file only, never a settings file) without asking the roots.
ReadableFile openEngineFile(const std::string& path);
// For tests: fn is called with the path a walk found, between the walk and
// the open of it, where another process could swap a folder for a link;
// null takes it away.
void setBetweenWalkAndOpenForTesting(void (*fn)(const std::string& path));
// For tests: fn is called with the package's id when the roots of its
// read set, checked when the set was made, are about to be resolved for
// use, where another process could swap a folder for a link; null takes
// it away.
void setBeforeRootsKeptForTesting(void (*fn)(const std::string& id));

// Whether a folder may become a search path: it lies inside a root and,
// in the packages root, the running package owns it by the layout, keeps
// it apart, or it is the shared scripts'.
bool isReadableFolder(const std::string& folder);
// The resolved path when a file may be written there, else "": strictly
// below the writable folder (sdk::writableRoot()) and not inside a read
// root that the writable folder holds.
std::string writablePath(const std::string& path);

// What one package reads, from the package itself and nothing else: its
// configuration, the shared script folder, its folders by the layout
// ("<id>/", "res/<id>/" when there) and its kept-apart folder, every file
// its ownership record lists that the owner function (PackageOwner.h)
// still gives it, and its data folder. Each reference of its
// configuration is made canonical and checked where it leads: a file that
// another installed package owns by the layout or by its record is read
// as that file alone (unless the package keeps a copy of that name apart,
// which wins); anything else it names beyond what it reads anyway (a
// folder, nobody's files, a shared folder, another package's
// configuration or kept-apart copies) reads nothing and is logged.
// When the set is used, each of its roots is taken as it was checked:
// one that no longer resolves to its own name in the package's places (a
// folder swapped for a link since, a data folder that is a link) is
// refused and logged, and a data folder that is a link is not written.
ReadSet packageReadSet(const std::string& packagesRoot, const std::string& id,
                       const std::vector<std::string>& references);

}  // namespace sdk

#endif
