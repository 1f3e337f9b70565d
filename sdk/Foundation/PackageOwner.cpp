#include "Foundation/PackageOwner.h"

#include "Foundation/PackageContract.h"
#include "Foundation/PathPolicy.h"

#include <algorithm>
#include <vector>

namespace sdk {
namespace package {

namespace {

std::string folded(const std::string& name) {
    std::string out = name;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::vector<std::string> partsOf(const std::string& canonical) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= canonical.size()) {
        size_t slash = canonical.find('/', start);
        if (slash == std::string::npos) slash = canonical.size();
        parts.push_back(canonical.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

// The id whose configuration canonical names, letters in either case;
// "" when it names none.
std::string configurationOf(const std::string& canonical) {
    const std::string pattern = folded(configRelativePath("#"));
    const size_t hole = pattern.find('#');
    const std::string name = folded(canonical);
    const size_t tail = pattern.size() - hole - 1;
    if (name.size() <= hole + tail || name.compare(0, hole, pattern, 0, hole) != 0 ||
        name.compare(name.size() - tail, tail, pattern, hole + 1, tail) != 0)
        return "";
    const std::string id = name.substr(hole, name.size() - hole - tail);
    return isPackageId(id) ? id : "";
}

// The layout's answer alone (no records).
PathOwner layoutOwnerOf(const std::string& canonical) {
    PathOwner owner;
    if (canonical.empty()) {
        owner.kind = PathOwner::Shared;
        return owner;
    }
    const std::vector<std::string> parts = partsOf(canonical);
    const std::string& top = parts[0];
    // The folders packages' own files lie in, spelt as the layout spells
    // them (in other letters they would be other folders here).
    const auto shared = [&](const char* name, bool holdsPackages) {
        owner.kind = PathOwner::Shared;
        owner.id = name;
        owner.holdsPackages = holdsPackages && (canonical == "res" || canonical == kConfigTopFolder ||
                                                canonical == std::string(kConfigTopFolder) + "/wallpaper");
        return owner;
    };
    for (const char* name : {kSharedScriptFolder, kOwnersFolder, kArchiveFolder})
        if (sameName(top, name)) return shared(name, false);
    if (sameName(top, kConfigTopFolder)) {
        const std::string id = configurationOf(canonical);
        if (parts.size() == 3 && !id.empty()) {
            owner.kind = PathOwner::Package;
            owner.id = id;
            owner.by = "configuration";
            return owner;
        }
        return shared(kConfigTopFolder, parts.size() == 1 || (parts.size() == 2 && sameName(parts[1], "wallpaper")));
    }
    std::string id;
    if (isPackageId(top)) id = top;
    else if (sameName(top, "res") && parts.size() == 1) return shared("res", true);
    else if (sameName(top, "res") && isPackageId(parts[1])) id = parts[1];
    if (!id.empty()) {
        owner.kind = PathOwner::Package;
        owner.id = id;
        owner.by = "layout";
    }
    return owner;
}

}  // namespace

bool sameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

PackagePath canonicalPath(const std::string& name) {
    PackagePath out;
    const auto refuse = [&](const char* why) {
        out.path.clear();
        out.refused = why;
        return out;
    };
    if (name.empty()) return refuse("an empty name");
    if (name[0] == '/') return refuse("an absolute name");
    if (name.size() > kMaxPackagePathBytes) return refuse("a name longer than the file system takes");
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f) return refuse("a NUL or control character in a name");
        if (c == '\\') return refuse("a backslash in a name");
    }
    out.folder = name.back() == '/';
    size_t start = 0;
    while (start <= name.size()) {
        size_t slash = name.find('/', start);
        if (slash == std::string::npos) slash = name.size();
        const std::string part = name.substr(start, slash - start);
        start = slash + 1;
        if (part.empty() || part == ".") continue;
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
    if (top.empty() || top[0] != '/' || absolute.compare(0, top.size(), top) != 0 ||
        (top != "/" && absolute.size() > top.size() && absolute[top.size()] != '/')) {
        PackagePath out;
        out.refused = "a path outside the packages root";
        return out;
    }
    std::string rest = absolute.substr(top == "/" ? 0 : top.size());
    rest.erase(0, rest.find_first_not_of('/') == std::string::npos ? rest.size() : rest.find_first_not_of('/'));
    return canonicalPath(rest);
}

PackagePath resolvedPathBelow(const std::string& root, const std::string& absolute) {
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
            if (path.ok()) m_recorded.emplace(folded(path.path), id);
        }
    }
}

PathOwner PackageOwners::ownerOf(const std::string& canonical) const {
    PathOwner owner = layoutOwnerOf(canonical);
    if (owner.kind != PathOwner::Nobody) return owner;
    const auto it = m_recorded.find(folded(canonical));
    if (it != m_recorded.end()) {
        owner.kind = PathOwner::Package;
        owner.id = it->second;
        owner.by = "record";
    }
    return owner;
}

bool PackageOwners::folderOwnedByOther(const std::string& folder, const std::string& id) const {
    const PathOwner owner = layoutOwnerOf(folder);
    if (owner.kind == PathOwner::Shared) return true;
    if (owner.kind == PathOwner::Package) return owner.id != id;
    // Nobody's by the layout: no package folder lies below it (they lie
    // at the top and below "res" only), so only the records can name
    // another package's files there.
    const std::string prefix = folded(folder) + "/";
    for (auto it = m_recorded.lower_bound(prefix); it != m_recorded.end() && it->first.compare(0, prefix.size(), prefix) == 0;
         ++it)
        if (it->second != id) return true;
    return false;
}

bool PackageOwners::folderHoldsRecordOfOther(const std::string& folder, const std::string& id) const {
    // The records below folder lie together in the map; only those
    // directly inside it count.
    const std::string prefix = folder.empty() ? "" : folded(folder) + "/";
    for (auto it = m_recorded.lower_bound(prefix); it != m_recorded.end() && it->first.compare(0, prefix.size(), prefix) == 0;
         ++it) {
        if (it->second == id || it->first.find('/', prefix.size()) != std::string::npos) continue;
        if (!layoutOwnerOf(it->first).isPackage(id)) return true;
    }
    return false;
}

}  // namespace package
}  // namespace sdk
