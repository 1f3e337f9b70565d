#include "TalvoZipUtils.h"

#include "Foundation/NSLog.h"
#include "Foundation/PackageContract.h"
#include "Foundation/PackageOwner.h"
#include "Foundation/PathPolicy.h"
#include "Foundation/SDKPaths.h"
#include "Foundation/SDKSettings.h"

#include <minizip/unzip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace talvopapers {

namespace {

const char* const kStagingPrefix = ".unzip-staging-";

struct Entry {
    std::string name;  // canonical: where it lands below the destination
    bool directory = false;
    bool placed = true;  // false for a folder entry that makes nothing
    bool apart = false;  // kept apart for the installing package
    uint64_t size = 0;
};

// Where an entry lands, as the one owner function (PackageOwner.h) has it:
// in the installing package's own places (its folders by the layout, its
// configuration) as named; anywhere else outside the shared folders it is
// kept apart for the package (".apart/<id>/<name>"), so that two packages
// shipping one name each keep their own file and no install decides
// whether another installs. Another package's folder or configuration
// (installed or not) and a shared folder refuse the archive; a folder
// entry of a folder packages' own files lie in makes nothing. Why the
// entry is refused, or "".
std::string placeEntry(const sdk::package::PackagePath& entry, const sdk::package::PackageOwners& owners,
                       const std::string& ownerId, Entry* placed) {
    using sdk::package::PathOwner;
    const std::string& name = entry.path;
    const PathOwner owner = owners.ownerOf(name);
    const char* kind = entry.folder ? "a folder" : "a file";
    placed->name = name;
    placed->directory = entry.folder;
    if (owner.kind == PathOwner::Shared) {
        placed->placed = false;
        if (entry.folder && owner.holdsPackages) return "";
        return std::string(kind) + " in the shared folder \"" + owner.id + "\" (" + name + ")";
    }
    if (owner.isOtherPackage(ownerId) && owner.by != PathOwner::By::Record) {
        if (owner.by == PathOwner::By::Configuration)
            return entry.folder ? "a folder where the configuration of another package (" + owner.id + ") goes"
                                : "the configuration of another package (" + owner.id + ")";
        return std::string(kind) + " in the folder of another package (" + owner.id + "), installed or not (" + name +
               ")";
    }
    if (owner.isPackage(ownerId) && owner.by != PathOwner::By::Record) return "";
    placed->name = sdk::package::apartPath(ownerId, name);
    placed->apart = true;
    return "";
}

// An archive that installs no package may only lay the shared scripts
// (the bundle's own, on the first run) where destination is in the
// packages root; elsewhere it lays no package's files at all. Why the
// entry is refused, or "".
std::string checkShared(const sdk::package::PackagePath& entry, const std::string& prefix,
                        const sdk::package::PackageOwners& owners) {
    using sdk::package::PathOwner;
    const PathOwner owner = owners.ownerOf(prefix.empty() ? entry.path : prefix + "/" + entry.path);
    if (owner.kind == PathOwner::Shared && owner.id == sdk::package::kSharedScriptFolder) return "";
    return "an entry outside the shared scripts in an archive that installs no package (" + entry.path + ")";
}

// Why the destination has no room for the entry as it is: a file where a
// folder goes on its way, or a folder where the file goes. Checked before
// anything is written, so that a refusal leaves the destination as it was.
std::string checkRoom(const std::string& destination, const Entry& entry) {
    const std::vector<std::string> parts = sdk::pathParts(entry.name);
    std::string path = destination;
    for (size_t i = 0; i < parts.size(); ++i) {
        path += "/" + parts[i];
        struct stat st;
        if (lstat(path.c_str(), &st) != 0) return "";
        const bool last = i + 1 == parts.size();
        if ((!last || entry.directory) && !S_ISDIR(st.st_mode))
            return "a file of the destination is in the way of a folder (" + entry.name + ")";
        if (last && !entry.directory && S_ISDIR(st.st_mode))
            return "a folder of the destination is in the way of a file (" + entry.name + ")";
    }
    return "";
}

bool removeTree(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return errno == ENOENT;
    if (S_ISDIR(st.st_mode)) {
        if (DIR* dir = opendir(path.c_str())) {
            while (dirent* e = readdir(dir)) {
                std::string n = e->d_name;
                if (n == "." || n == "..") continue;
                removeTree(path + "/" + n);
            }
            closedir(dir);
        }
        return rmdir(path.c_str()) == 0;
    }
    return unlink(path.c_str()) == 0;
}

// Makes the folders of rel under root, refusing anything on the way that
// is not a real folder (a link planted there would lead elsewhere).
// Makes the first count parts below root; on failure says why, naming the
// entry and the folder that could not be made.
bool makeFolders(const std::string& root, const std::vector<std::string>& parts, size_t count, const std::string& entry,
                 std::string* reason) {
    std::string path = root, name;
    for (size_t i = 0; i < count; ++i) {
        path += "/" + parts[i];
        name += (i ? "/" : "") + parts[i];
        struct stat st;
        if (lstat(path.c_str(), &st) == 0) {
            if (S_ISDIR(st.st_mode)) continue;
            *reason = "a folder could not be made: the archive names a file \"" + name +
                      "\" and a folder of the same name (entry \"" + entry + "\")";
            return false;
        }
        if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
            *reason = "a folder could not be made: " + std::string(strerror(errno)) + " (entry \"" + entry + "\")";
            return false;
        }
    }
    return true;
}

// Moves the staged tree into the destination, file by file (packages
// share folders such as "software/wallpaper").
bool moveInto(const std::string& from, const std::string& to, std::string* reason) {
    DIR* dir = opendir(from.c_str());
    if (!dir) return false;
    bool ok = true;
    while (dirent* e = readdir(dir)) {
        std::string n = e->d_name;
        if (n == "." || n == "..") continue;
        std::string source = from + "/" + n, target = to + "/" + n;
        struct stat st, tt;
        if (lstat(source.c_str(), &st) != 0) { ok = false; break; }
        if (S_ISDIR(st.st_mode)) {
            if (lstat(target.c_str(), &tt) == 0) {
                if (!S_ISDIR(tt.st_mode)) {
                    *reason = "a file of the destination is in the way of a folder";
                    ok = false;
                    break;
                }
                if (!moveInto(source, target, reason)) { ok = false; break; }
            } else if (rename(source.c_str(), target.c_str()) != 0) {
                ok = false;
                break;
            }
        } else {
            if (lstat(target.c_str(), &tt) == 0 && S_ISDIR(tt.st_mode)) {
                *reason = "a folder of the destination is in the way of a file";
                ok = false;
                break;
            }
            if (rename(source.c_str(), target.c_str()) != 0) { ok = false; break; }
        }
    }
    closedir(dir);
    return ok;
}

bool unpack(const std::string& archive, const std::string& destination, const UnzipLimits& limits,
            std::string* reason) {
    unzFile zip = unzOpen64(archive.c_str());
    if (!zip) {
        *reason = "not a readable zip archive";
        return false;
    }
    struct Closer {
        unzFile z;
        ~Closer() { unzClose(z); }
    } closer{zip};

    // First pass: every entry is checked before anything is written,
    // against the records as they are now. A package's archive takes the
    // destination as its packages root; one that installs no package asks
    // where the destination lies in the packages root, if it does.
    const bool package = !limits.ownerId.empty();
    std::string prefix;
    bool inPackages = package;
    if (!package) {
        const std::string packages = sdk::resolvePath(sdk::package::packagesRoot());
        const std::string target = sdk::resolvePath(destination);
        inPackages = !packages.empty() && sdk::isInsideFolder(target, packages);
        if (inPackages && target != packages) prefix = sdk::package::canonicalPathBelow(packages, target).path;
    }
    const sdk::package::PackageOwners owners(package ? destination : "");
    std::vector<Entry> entries;
    uint64_t total = 0, packed = 0;
    // Where each file's compressed data lies in the archive: records that
    // share data would inflate it once per record.
    std::vector<std::pair<uint64_t, uint64_t>> spans;
    int status = unzGoToFirstFile(zip);
    while (status == UNZ_OK) {
        unz_file_info64 info;
        char name[1024];
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof(name), nullptr, 0, nullptr, 0) != UNZ_OK) {
            *reason = "a damaged entry";
            return false;
        }
        if (info.size_filename >= sizeof(name)) {
            *reason = "an entry name that is too long";
            return false;
        }
        Entry entry;
        if (entries.size() + 1 > limits.maxEntries) {
            *reason = "more entries than allowed";
            return false;
        }
        if (info.flag & 1) {
            *reason = "an encrypted entry";
            return false;
        }
        // Unix archivers keep the file type in the high half of the
        // external attributes: only plain files and folders are unpacked.
        if ((info.version >> 8) == 3) {
            unsigned type = (info.external_fa >> 16) & S_IFMT;
            if (type != 0 && type != S_IFREG && type != S_IFDIR) {
                *reason = type == S_IFLNK ? "a symbolic link entry" : "a special file entry";
                return false;
            }
        }
        // The name as the archive holds it, a NUL in it included.
        const sdk::package::PackagePath path =
            sdk::package::canonicalPath(std::string(name, info.size_filename));
        std::string refused = path.ok() ? "" : path.refused + " (entry \"" + std::string(name, info.size_filename) + "\")";
        entry.name = path.path;
        entry.directory = path.folder;
        if (refused.empty() && package) refused = placeEntry(path, owners, limits.ownerId, &entry);
        else if (refused.empty() && inPackages) refused = checkShared(path, prefix, owners);
        if (refused.empty() && entry.placed) refused = checkRoom(destination, entry);
        if (!refused.empty()) {
            *reason = refused;
            return false;
        }
        entry.size = info.uncompressed_size;
        total += entry.size;
        packed += info.compressed_size;
        if (total > limits.maxTotalBytes) {
            *reason = "more bytes than allowed";
            return false;
        }
        if (entry.size > (1u << 20) && static_cast<double>(entry.size) > limits.maxRatio * (info.compressed_size + 1)) {
            *reason = "an entry that inflates more than allowed";
            return false;
        }
        if (!entry.directory && info.compressed_size > 0) {
            if (unzOpenCurrentFile(zip) != UNZ_OK) {
                *reason = "an entry could not be opened";
                return false;
            }
            const uint64_t start = unzGetCurrentFileZStreamPos64(zip);
            unzCloseCurrentFile(zip);
            spans.emplace_back(start, start + info.compressed_size);
        }
        entries.push_back(entry);
        status = unzGoToNextFile(zip);
    }
    if (status != UNZ_END_OF_LIST_OF_FILE) {
        *reason = "a damaged central directory";
        return false;
    }
    // Held to the ratio as a whole too: many entries each under the
    // exemption of small entries inflate no less.
    if (total > (1u << 20) && static_cast<double>(total) > limits.maxRatio * (packed + 1)) {
        char text[160];
        std::snprintf(text, sizeof text, "an archive that inflates more than allowed as a whole (%llu bytes from %llu, over %g : 1)",
                      static_cast<unsigned long long>(total), static_cast<unsigned long long>(packed), limits.maxRatio);
        *reason = text;
        return false;
    }
    // And against the archive file itself, whatever its entries declare.
    struct stat archiveStat;
    if (stat(archive.c_str(), &archiveStat) != 0) {
        *reason = "not a readable zip archive";
        return false;
    }
    const uint64_t archiveBytes = static_cast<uint64_t>(archiveStat.st_size);
    if (total > (1u << 20) && static_cast<double>(total) > limits.maxRatio * (archiveBytes + 1)) {
        char text[160];
        std::snprintf(text, sizeof text, "an archive that inflates more than allowed (%llu bytes from a %llu-byte file, over %g : 1)",
                      static_cast<unsigned long long>(total), static_cast<unsigned long long>(archiveBytes), limits.maxRatio);
        *reason = text;
        return false;
    }
    std::sort(spans.begin(), spans.end());
    for (size_t i = 1; i < spans.size(); ++i) {
        if (spans[i].first < spans[i - 1].second) {
            *reason = "entries whose compressed data overlap";
            return false;
        }
    }

    if (!sdk::createDirectories(destination)) {
        *reason = "the destination cannot be made";
        return false;
    }
    std::string stagingTemplate = destination + "/" + kStagingPrefix + "XXXXXX";
    std::vector<char> buf(stagingTemplate.begin(), stagingTemplate.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) {
        *reason = "no staging folder";
        return false;
    }
    std::string staging = buf.data();
    struct Cleaner {
        std::string path;
        ~Cleaner() { removeTree(path); }
    } cleaner{staging};

    // Second pass: unpack into the staging folder, holding each entry to
    // the size its header declared and to its checksum.
    std::vector<char> chunk(64 * 1024);
    size_t index = 0;
    status = unzGoToFirstFile(zip);
    while (status == UNZ_OK && index < entries.size()) {
        const Entry& entry = entries[index++];
        if (!entry.placed) {
            status = unzGoToNextFile(zip);
            continue;
        }
        std::vector<std::string> parts = sdk::pathParts(entry.name);
        if (entry.directory) {
            if (!makeFolders(staging, parts, parts.size(), entry.name, reason)) return false;
            status = unzGoToNextFile(zip);
            continue;
        }
        if (!makeFolders(staging, parts, parts.size() - 1, entry.name, reason)) return false;
        std::string path = staging;
        for (const std::string& p : parts) path += "/" + p;
        // An archive naming one file twice: the later entry wins, as it
        // would when unpacked in order.
        unlink(path.c_str());
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) {
            const int openError = errno;
            struct stat st;
            *reason = lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)
                          ? "a file could not be made: the archive names a folder \"" + entry.name +
                                "\" and a file of the same name (entry \"" + entry.name + "\")"
                          : "a file could not be made: " + std::string(strerror(openError)) + " (entry \"" +
                                entry.name + "\")";
            return false;
        }
        if (unzOpenCurrentFile(zip) != UNZ_OK) {
            close(fd);
            *reason = "an entry could not be opened";
            return false;
        }
        uint64_t written = 0;
        bool ok = true;
        for (;;) {
            int n = unzReadCurrentFile(zip, chunk.data(), static_cast<unsigned>(chunk.size()));
            if (n < 0) {
                *reason = "a damaged entry";
                ok = false;
                break;
            }
            if (n == 0) break;
            written += static_cast<uint64_t>(n);
            if (written > entry.size) {
                *reason = "an entry longer than its header says";
                ok = false;
                break;
            }
            if (write(fd, chunk.data(), static_cast<size_t>(n)) != n) {
                *reason = "a file could not be written";
                ok = false;
                break;
            }
        }
        int closeStatus = unzCloseCurrentFile(zip);
        if (close(fd) != 0 && ok) {
            *reason = "a file could not be written";
            ok = false;
        }
        if (ok && closeStatus == UNZ_CRCERROR) {
            *reason = "an entry whose checksum does not match";
            ok = false;
        }
        if (ok && written != entry.size) {
            *reason = "an entry shorter than its header says";
            ok = false;
        }
        if (!ok) return false;
        status = unzGoToNextFile(zip);
    }
    if (index != entries.size()) {
        *reason = "a damaged archive";
        return false;
    }
    if (!moveInto(staging, destination, reason)) return false;
    if (package) {
        // An archive with the package's configuration is the whole
        // package, which is now as the archive holds it: what an earlier
        // install left that it no longer ships (in its folders, kept
        // apart, or given it by its record) goes. What lies in its own
        // places is recorded as its own; what it keeps apart is its own
        // by the layout.
        std::vector<std::string> files;
        for (const Entry& e : entries)
            if (!e.directory && e.placed) files.push_back(e.name);
        size_t removed = 0;
        if (!sdk::package::keepOnlyShippedFiles(destination, limits.ownerId, files, &removed))
            NSLog("unzip: the files of %s could not all be laid as its archive holds them", limits.ownerId.c_str());
        if (removed > 0)
            NSLog("unzip: %zu file(s) of %s that its archive no longer ships were removed", removed,
                  limits.ownerId.c_str());
    }
    return true;
}

}  // namespace

UnzipLimits UnzipLimits::fromSettings() {
    UnzipLimits limits;
    const sdk::Settings& s = sdk::Settings::shared();
    limits.maxEntries = size_t(s.wholeNumberForKey(kMaxEntriesKey));
    limits.maxTotalBytes = s.wholeNumberForKey(kMaxBytesKey);
    limits.maxRatio = s.positiveNumberForKey(kMaxRatioKey);
    return limits;
}

bool TalvoZipUtils::unzipFileToPath(const std::string& archive, const std::string& destination) {
    return unzipFileToPath(archive, destination, UnzipLimits::fromSettings());
}

bool TalvoZipUtils::unzipFileToPath(const std::string& archive, const std::string& destination,
                                    const UnzipLimits& limits, std::string* reason) {
    std::string why;
    bool ok = unpack(archive, destination, limits, &why);
    if (ok) {
        sdk::traceLog("--------unzip success");
    } else {
        NSLog("--------unzip %s failed", archive.c_str());
        NSLog("unzip: refused: %s", why.c_str());
    }
    if (reason) *reason = why;
    return ok;
}

}  // namespace talvopapers
