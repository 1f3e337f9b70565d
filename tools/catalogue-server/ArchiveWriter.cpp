/*
 * Builds zip archives in memory or on disk from lists of entries, and makes such lists from
 * folders. A folder is walked, its file names sorted and each file read whole into an entry;
 * writeArchive then stores the entries in the order given, with a fixed date and Unix type bits.
 * Archives in memory go through a temporary file, because writeArchive works on a path. Failures
 * come back as false or as an empty string.
 */
#include "ArchiveWriter.h"
#include "Foundation/PackageContract.h"

#include <minizip/zip.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace catalogueserver {

bool writeArchive(const std::string& path, const std::vector<ArchiveEntry>& entries) {
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip) return false;
    bool ok = true;
    for (const ArchiveEntry& e : entries) {
        zip_fileinfo info{};
        // A fixed date, so that the same entries make the same bytes: the
        // first day the format can hold (day 0 is no date at all).
        info.tmz_date.tm_year = 1980;
        info.tmz_date.tm_mday = 1;
        unsigned type = S_IFREG | 0644;
        if (e.kind == ArchiveEntry::Directory) type = S_IFDIR | 0755;
        if (e.kind == ArchiveEntry::Symlink) type = S_IFLNK | 0777;
        if (e.kind == ArchiveEntry::Fifo) type = S_IFIFO | 0644;
        // Zip keeps the Unix mode in the upper 16 bits of the external attributes: a plain file,
        // octal 100644 or 0x81A4, becomes 0x81A40000.
        info.external_fa = static_cast<uLong>(type) << 16;
        // Worked out ahead because minizip needs the checksum when it opens an entry with a
        // password.
        uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size()));
        // Made by a Unix archiver (3), so the type bits count.
        if (zipOpenNewFileInZip4(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                 Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY,
                                 e.encrypted ? "secret" : nullptr, crc, (3u << 8) | 20u, 0) != ZIP_OK) {
            ok = false;
            break;
        }
        if (!e.data.empty() && zipWriteInFileInZip(zip, e.data.data(), static_cast<unsigned>(e.data.size())) != ZIP_OK)
            ok = false;
        if (zipCloseFileInZip(zip) != ZIP_OK) ok = false;
        if (!ok) break;
    }
    // Reached after a failed entry too, since this call also frees the handle.
    if (zipClose(zip, nullptr) != ZIP_OK) ok = false;
    return ok;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Gives "" when any step fails. mkstemp creates the file to reserve its name; writeArchive then
// opens it again by path, so the descriptor is not needed.
std::string archiveBytes(const std::vector<ArchiveEntry>& entries) {
    char name[] = "/tmp/catalogue-archive-XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0) return "";
    close(fd);
    std::string bytes = writeArchive(name, entries) ? readFile(name) : "";
    unlink(name);
    return bytes;
}

// relative is "" at the top and then grows as "/a/b", so the leading slash is cut before a path is
// stored.
static void collect(const std::string& folder, const std::string& relative, std::vector<std::string>& out) {
    DIR* dir = opendir((folder + relative).c_str());
    if (!dir) return;
    while (dirent* d = readdir(dir)) {
        std::string n = d->d_name;
        if (n == "." || n == "..") continue;
        std::string rel = relative + "/" + n;
        struct stat st;
        // stat follows links, so a link to a file is listed as a file.
        if (stat((folder + rel).c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode))
            collect(folder, rel, out);
        else if (S_ISREG(st.st_mode))
            out.push_back(rel.substr(1));
    }
    closedir(dir);
}

std::vector<ArchiveEntry> entriesFromFolder(const std::string& folder, const std::string& prefix) {
    std::vector<std::string> files;
    collect(folder, "", files);
    // readdir gives no fixed order; sorting keeps the archive's bytes the same between runs.
    std::sort(files.begin(), files.end());
    std::vector<ArchiveEntry> entries;
    for (const std::string& f : files) {
        ArchiveEntry e;
        e.name = prefix + f;
        e.data = readFile(folder + "/" + f);
        entries.push_back(e);
    }
    return entries;
}

std::vector<ArchiveEntry> packageEntries(const std::string& packagesFolder, const std::string& id) {
    std::vector<ArchiveEntry> entries = entriesFromFolder(packagesFolder + "/" + id, id + "/");
    ArchiveEntry config;
    config.name = sdk::package::configRelativePath(id);
    config.data = readFile(packagesFolder + "/" + config.name);
    // The configuration lies outside the package's own folder, so the walk misses it and it is
    // added last.
    entries.push_back(config);
    return entries;
}

std::vector<ArchiveEntry> scriptEntries(const std::string& packagesFolder) {
    return entriesFromFolder(packagesFolder + "/script", "");
}

}  // namespace catalogueserver
