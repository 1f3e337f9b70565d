/*
 * Turns names into canonical paths below the packages root and answers which package, if any, owns
 * such a path. The functions that take an absolute path strip the root and hand the rest to
 * canonicalPath, so one set of refusals covers them all. ownerOf asks the layout first and looks
 * in the map of recorded files only when the layout names nobody. It does not check its argument,
 * so a caller must make the name canonical first. currentOwners shares one set of owners between
 * callers and replaces it when the root or the state of the records differs.
 */
#include "Foundation/PackageOwner.h"

#include "Foundation/PackageContract.h"
#include "Foundation/PathPolicy.h"

#include <mutex>
#include <sys/stat.h>
#include <vector>

namespace sdk {
namespace package {

namespace {

// The layout's answer alone (no records).
PathOwner layoutOwnerOf(const std::string& canonical) {
    PathOwner owner;
    const std::vector<std::string> parts = pathParts(canonical);
    if (parts.empty()) {
        owner.kind = PathOwner::Shared;
        return owner;
    }
    const std::string& top = parts[0];
    // holdsPackages looks at the whole path, id only at its top: "software/other" is Shared with
    // id "software", but holdsPackages stays false.
    const auto shared = [&](const char* name) {
        owner.kind = PathOwner::Shared;
        owner.id = name;
        // The folders packages' own files lie in: making one changes
        // nothing.
        owner.holdsPackages = canonical == "res" || canonical == kConfigTopFolder ||
                              canonical == std::string(kConfigTopFolder) + "/wallpaper";
        return owner;
    };
    const auto package = [&](const std::string& id, PathOwner::By by) {
        owner.kind = PathOwner::Package;
        owner.id = id;
        owner.by = by;
        return owner;
    };
    for (const char* name : {kSharedScriptFolder, kOwnersFolder, kArchiveFolder})
        if (top == name) return shared(name);
    if (top == kApartFolder) return parts.size() > 1 && isPackageId(parts[1]) ? package(parts[1], PathOwner::By::KeptApart) : shared(kApartFolder);
    if (top == kConfigTopFolder) {
        std::string id;
        return isConfigRelativePath(canonical, &id) ? package(id, PathOwner::By::Configuration) : shared(kConfigTopFolder);
    }
    if (isPackageId(top)) return package(top, PathOwner::By::Layout);
    if (top == "res" && parts.size() == 1) return shared("res");
    // parts[1] exists here because "res" alone has returned above. "res/4528/a.qjb" belongs to
    // 4528, while "res/anim/1/a.qjb" falls through as Nobody, since "anim" is no id.
    if (top == "res" && isPackageId(parts[1])) return package(parts[1], PathOwner::By::Layout);
    return owner;
}

}  // namespace

PackagePath canonicalPath(const std::string& name) {
    PackagePath out;
    // The path is cleared because parts may already be in it: "a/../b" has stored "a" when ".." is
    // met.
    const auto refuse = [&](const char* why) {
        out.path.clear();
        out.refused = why;
        return out;
    };
    if (name.empty()) return refuse("an empty name");
    if (name[0] == '/') return refuse("an absolute name");
    if (name.size() > kMaxPackagePathBytes) return refuse("a name longer than the file system takes");
    // Unsigned, so that the bytes of UTF-8 letters (0x80 and up) do not turn negative and count as
    // control characters.
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f) return refuse("a NUL or control character in a name");
        if (c == '\\') return refuse("a backslash in a name");
    }
    out.folder = name.back() == '/';
    for (const std::string& part : pathParts(name)) {
        if (part == ".") continue;
        if (part == "..") return refuse("a \"..\" part in a name");
        if (part.size() > kMaxPackagePartBytes) return refuse("a part of a name longer than the file system takes");
        out.path += (out.path.empty() ? "" : "/") + part;
    }
    if (out.path.empty()) return refuse("a name of the packages root itself");
    return out;
}

PackagePath canonicalPathBelow(const std::string& root, const std::string& absolute) {
    std::string top = root;
    while (top.size() > 1 && top.back() == '/') top.pop_back();
    // A matching prefix is not enough: with root "/a/b", the path "/a/bc/x" matches but goes on
    // with "c" instead of "/", and is refused.
    if (top.empty() || top[0] != '/' || absolute.compare(0, top.size(), top) != 0 ||
        (top != "/" && absolute.size() > top.size() && absolute[top.size()] != '/')) {
        PackagePath out;
        out.refused = "a path outside the packages root";
        return out;
    }
    std::string rest = absolute.substr(top == "/" ? 0 : top.size());
    // The leading slashes must go, since canonicalPath refuses an absolute name. A path equal to
    // root leaves nothing and is refused as an empty name.
    rest.erase(0, rest.find_first_not_of('/') == std::string::npos ? rest.size() : rest.find_first_not_of('/'));
    return canonicalPath(rest);
}

PackagePath resolvedPathBelow(const std::string& root, const std::string& absolute) {
    // Both sides are resolved; a root reached through a link would otherwise not match the
    // resolved path below it.
    const std::string resolvedRoot = resolvePath(root);
    const std::string resolved = resolvePath(absolute);
    if (resolvedRoot.empty() || resolved.empty()) {
        PackagePath out;
        out.refused = "a path that cannot be resolved";
        return out;
    }
    return canonicalPathBelow(resolvedRoot, resolved);
}

PackageOwners::PackageOwners(const std::string& root) {
    if (root.empty()) return;
    for (const std::string& id : recordedIds(root)) {
        for (const std::string& file : ownedFiles(root, id)) {
            // Records written before names were made canonical are taken
            // as the file the name reaches.
            const PackagePath path = canonicalPath(file);
            // emplace leaves an existing entry alone, so the first id to list a file keeps it.
            // Refused names are dropped.
            if (path.ok()) m_recorded.emplace(path.path, id);
        }
    }
}

PathOwner PackageOwners::ownerOf(const std::string& canonical) const {
    PathOwner owner = layoutOwnerOf(canonical);
    // Shared returns here too, so a record that lists a file under "script" gives no package
    // ownership of it.
    if (owner.kind != PathOwner::Nobody) return owner;
    const auto it = m_recorded.find(canonical);
    if (it != m_recorded.end()) {
        owner.kind = PathOwner::Package;
        owner.id = it->second;
        owner.by = PathOwner::By::Record;
    }
    return owner;
}

std::shared_ptr<const PackageOwners> currentOwners(const std::string& root) {
    // A record is renamed into the records' folder whole, which moves the
    // folder's change time: the owners are read again then, and only then.
    struct Seen {
        std::string root;
        bool exists = false;
        struct timespec changed = {};
        ino_t inode = 0;
        unsigned long written = 0;
        std::shared_ptr<const PackageOwners> owners;
    };
    static std::mutex mutex;
    static Seen seen;
    // (Within one process every record written counts too: the change
    // time is only as fine as the system's clock tick.)
    const unsigned long written = recordsWritten();
    struct stat st;
    const bool exists = stat((root + "/" + kOwnersFolder).c_str(), &st) == 0;
    std::lock_guard<std::mutex> lock(mutex);
    if (seen.owners && seen.root == root && seen.exists == exists && seen.written == written &&
        (!exists || (seen.inode == st.st_ino && seen.changed.tv_sec == st.st_ctim.tv_sec &&
                     seen.changed.tv_nsec == st.st_ctim.tv_nsec)))
        return seen.owners;
    seen.root = root;
    // These values were taken before the records are read, so a change during the read differs
    // from them at the next call and causes another read.
    seen.written = written;
    seen.exists = exists;
    seen.inode = exists ? st.st_ino : 0;
    seen.changed = exists ? st.st_ctim : timespec{};
    // A new object is made instead of changing the old one, so callers still holding the earlier
    // pointer keep a consistent view.
    seen.owners = std::make_shared<const PackageOwners>(root);
    return seen.owners;
}

std::string apartFolder(const std::string& id) { return std::string(kApartFolder) + "/" + id; }

std::string apartPath(const std::string& id, const std::string& canonical) { return apartFolder(id) + "/" + canonical; }

}  // namespace package
}  // namespace sdk
