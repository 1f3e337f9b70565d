/*
 * Copies a folder of packages into the device's packages root and then prunes each package whose
 * configuration the folder holds down to the files found there. The folder is walked in full
 * before the first copy, so a walk that fails leaves the installed files as they were. Files
 * already identical are not rewritten, which makes a repeated install cheap. Failures go through
 * refuse(), which logs the reason and yields the false that is returned.
 */
#include "PackageInstall.h"

#include "Foundation/PackageContract.h"
#include "Foundation/PackageOwner.h"
#include "Foundation/SDKPaths.h"
#include "HostLog.h"
#include "HostOptions.h"

#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace host {

namespace {

// Whether the file at to holds the bytes of the one at from.
bool sameBytes(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    // A link at the target counts as different, even when it leads to equal bytes. file_size gives
    // the same -1 for each failure, so two failures would compare equal; the test of ec catches
    // that.
    if (!fs::is_regular_file(fs::symlink_status(to, ec)) || fs::file_size(from, ec) != fs::file_size(to, ec) || ec)
        return false;
    std::ifstream a(from, std::ios::binary), b(to, std::ios::binary);
    std::vector<char> x(64 * 1024), y(64 * 1024);
    while (a && b) {
        a.read(x.data(), std::streamsize(x.size()));
        b.read(y.data(), std::streamsize(y.size()));
        if (a.gcount() != b.gcount() || !std::equal(x.begin(), x.begin() + a.gcount(), y.begin())) return false;
    }
    // Both streams must have stopped at their end. For 70000 bytes the second read gets 4464 and
    // sets eof; a file that could not be opened fails without eof and counts as different.
    return a.eof() && b.eof();
}

// Always false, so a caller can log and leave in one statement. The exit code appears only in the
// log line.
bool refuse(const std::string& from, const std::string& why) {
    hostLog("the device root %s cannot be used: installing the packages from %s failed: %s (exit code %d)",
            sdk::deviceRoot().c_str(), from.c_str(), why.c_str(), exitcode::kDeviceRoot);
    return false;
}

}  // namespace

bool installPackages(const std::string& from) {
    // No folder given is a success, and the packages root is not even created.
    if (from.empty()) return true;
    const fs::path root = sdk::package::packagesRoot();
    std::error_code ec;
    fs::create_directories(root, ec);
    if (ec) return refuse(from, ec.message());
    // The folder's files by their names below it, as the packages root
    // names them; the ids of the packages whose configurations it holds.
    std::vector<std::string> files, ids;
    const auto options = fs::directory_options::follow_directory_symlink;
    for (fs::recursive_directory_iterator it(from, options, ec), end; !ec && it != end; it.increment(ec)) {
        // A folder linked into itself would be walked for ever.
        if (it.depth() > 64) {
            it.disable_recursion_pending();
            continue;
        }
        // An error code of its own: a single entry that cannot be examined is skipped, whereas an
        // error in ec ends the walk and refuses the install.
        std::error_code kind;
        if (!it->is_regular_file(kind)) continue;
        const std::string name = fs::relative(it->path(), from, kind).generic_string();
        const sdk::package::PackagePath path = sdk::package::canonicalPath(name);
        if (!path.ok()) {
            hostLog("packages: %s/%s is left out: %s", from.c_str(), name.c_str(), path.refused.c_str());
            continue;
        }
        std::string id;
        // Only a package with its configuration in the folder gets an id here; files of others are
        // copied, but nothing of theirs is pruned below.
        if (sdk::package::isConfigRelativePath(path.path, &id)) ids.push_back(id);
        files.push_back(path.path);
    }
    if (ec) return refuse(from, ec.message());
    size_t copied = 0;
    for (const std::string& file : files) {
        const fs::path source = fs::path(from) / file, target = root / file;
        if (sameBytes(source, target)) continue;
        fs::create_directories(target.parent_path(), ec);
        if (!ec) fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
        // Copies made before a failure stay; the next install finds them identical and carries on
        // from there.
        if (ec) return refuse(from, file + ": " + ec.message());
        ++copied;
    }
    // Each package the folder holds is what the folder holds of it: the
    // layout gives it its configuration and its folders.
    const sdk::package::PackageOwners layout("");
    // Pruning waits until all copies have succeeded, so a failed copy never leads to removals.
    for (const std::string& id : ids) {
        std::vector<std::string> own;
        for (const std::string& f : files)
            if (layout.ownerOf(f).isPackage(id)) own.push_back(f);
        size_t removed = 0;
        if (!sdk::package::keepOnlyShippedFiles(root.string(), id, own, &removed))
            return refuse(from, "package " + id + " could not be laid as the folder holds it");
        if (removed > 0)
            hostLog("package %s: %zu file(s) the packages folder no longer holds were removed from the device",
                    id.c_str(), removed);
    }
    hostLog("packages installed into %s (%zu file(s) copied)", root.c_str(), copied);
    return true;
}

}  // namespace host
