#ifndef SDK_FOUNDATION_PACKAGEOWNER_H
#define SDK_FOUNDATION_PACKAGEOWNER_H

#include <map>
#include <memory>
#include <string>

// Who owns a path of the packages root, decided once. Every reader and
// writer of package files (the archive installer, files and folders
// alike; a configuration's read set; search paths) first makes the name
// canonical here, asks PackageOwners who owns the canonical path, and then
// touches exactly that path: a check on one spelling of a name and a
// write to another cannot happen.
//
// The layout (docs/settings.md): a package's folder is a folder named by
// its id at the top of the packages root, or one below "res" ("4524/…",
// "res/4528/…"), and everything below it is that package's whatever a
// record says; so is its folder below ".apart" (".apart/4524/…"), where
// it keeps what it ships outside its folders. Its configuration is
// "software/wallpaper/wallpaper_item_<id>_zh_CN.xml". The folders
// "script", ".owners", ".apart", "wallpaperzf" and the rest of "software"
// are shared: no package owns them and none may write there; "res"
// itself holds package folders and is no package's either. An all-digit
// name anywhere else ("res/anim/1/…") is an ordinary name. Elsewhere a
// file is the package's whose ownership record lists it, or nobody's.
// Names are compared as the file system compares them, byte for byte:
// "Res/4524/…" is another folder than "res/4524/…".
namespace sdk {
namespace package {

// A name made canonical: relative to the packages root, its parts joined
// by one "/", none of them empty, "." or "..", no "/" at either end.
struct PackagePath {
    std::string path;     // the canonical path; "" when refused
    bool folder = false;  // the name ended in "/" (an archive's folder entry)
    std::string refused;  // why the name is no package path; "" when it is one
    bool ok() const { return refused.empty(); }
};

// The longest name and part a package path may have (what the file
// system takes).
inline constexpr size_t kMaxPackagePathBytes = 1023;
inline constexpr size_t kMaxPackagePartBytes = 255;

// Repeated "/", "." parts and a trailing "/" are taken out (the last
// noted in folder); refused: an empty name or one naming the packages
// root itself, an absolute name, a ".." part, a NUL, control character
// or backslash, a part or a whole name longer than the file system takes.
PackagePath canonicalPath(const std::string& name);
// The same for an absolute path that should lie below root, taken as
// written (no links followed); a path outside root is refused.
PackagePath canonicalPathBelow(const std::string& root, const std::string& absolute);
// The same for a path as the system would open it: links followed (root
// too), and refused when that leaves root.
PackagePath resolvedPathBelow(const std::string& root, const std::string& absolute);

struct PathOwner {
    enum Kind { Nobody, Package, Shared };
    // What makes a path a package's.
    enum class By {
        Nothing,        // no package's
        Layout,         // its folder: "<id>/…" or "res/<id>/…"
        KeptApart,      // its kept-apart folder: ".apart/<id>/…"
        Configuration,  // its configuration
        Record,         // its ownership record lists it
    };
    Kind kind = Nobody;
    // Package: its id; Shared: the shared folder's name.
    std::string id;
    // Package: what says so.
    By by = By::Nothing;
    // Shared: a folder every package's own files lie in ("res",
    // "software", "software/wallpaper", spelt so); making it changes
    // nothing.
    bool holdsPackages = false;
    bool isPackage(const std::string& which) const { return kind == Package && id == which; }
    bool isOtherPackage(const std::string& which) const { return kind == Package && id != which; }
};

// The ownership of one packages root: the layout, and the records read
// once when made ("" for root: the layout alone).
class PackageOwners {
public:
    explicit PackageOwners(const std::string& root);

    // Who owns a canonical path: the layout first, then the records.
    PathOwner ownerOf(const std::string& canonical) const;

private:
    // Every recorded file and the first id (in order) whose record lists it.
    std::map<std::string, std::string> m_recorded;
};

// The owners of root as its records stand now: read once, and read again
// only after a record changed (an install in this process or another).
std::shared_ptr<const PackageOwners> currentOwners(const std::string& root);

// The folder where the package id keeps the names it ships outside its
// own folders, relative to the packages root: ".apart/<id>".
std::string apartFolder(const std::string& id);
// Where the package id keeps canonical, one such name:
// ".apart/<id>/<canonical>".
std::string apartPath(const std::string& id, const std::string& canonical);

}  // namespace package
}  // namespace sdk

#endif
