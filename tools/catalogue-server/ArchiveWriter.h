#ifndef TOOLS_CATALOGUE_SERVER_ARCHIVEWRITER_H
#define TOOLS_CATALOGUE_SERVER_ARCHIVEWRITER_H

#include <string>
#include <vector>

namespace catalogueserver {

// One entry of a zip archive the server serves; the kinds beyond plain
// files and folders exist to make hostile archives for the client's tests.
struct ArchiveEntry {
    enum Kind { File, Directory, Symlink, Fifo };
    std::string name;
    std::string data;  // a link's target for Symlink
    Kind kind = File;
    bool encrypted = false;
};

// Writes the entries, in order, as a zip archive (minizip, deflated).
bool writeArchive(const std::string& path, const std::vector<ArchiveEntry>& entries);
// The same, into memory.
std::string archiveBytes(const std::vector<ArchiveEntry>& entries);
// Every file under folder as an entry named prefix + its relative path,
// in name order.
std::vector<ArchiveEntry> entriesFromFolder(const std::string& folder, const std::string& prefix);
std::string readFile(const std::string& path);

// A package of the project's packages folder as the catalogue serves it:
// its folder "ID/" and its configuration
// "software/wallpaper/wallpaper_item_ID_zh_CN.xml", relative to the root.
std::vector<ArchiveEntry> packageEntries(const std::string& packagesFolder, const std::string& id);
// The shared scripts (the folder "script" of the packages), relative to it.
std::vector<ArchiveEntry> scriptEntries(const std::string& packagesFolder);

}  // namespace catalogueserver

#endif
