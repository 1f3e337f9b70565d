/*
 * Builds the paths that belong to a package and keeps, for each package id, a text record of the
 * files it owns below a root. claimOwnedFiles adds files to one record and takes them out of the
 * others; keepOnlyShippedFiles also deletes what an install no longer ships, and
 * recordLaidOutPackages makes records from a folder tree. Records are written through writeRecord,
 * which expects an id already checked with isPackageId because the id becomes a file name. A
 * separate table at the end turns stored paths into disguised ones.
 */
#include "Foundation/PackageContract.h"

#include "Foundation/NSUserDefaults.h"
#include "Foundation/PackageOwner.h"
#include "Foundation/SDKSettings.h"
#include "Foundation/SDKPaths.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/stat.h>

namespace sdk {
namespace package {

namespace {

std::string configPrefix() { return std::string(kConfigFolder) + "/wallpaper_item_"; }
const char kConfigSuffix[] = "_zh_CN.xml";

std::string ownersFile(const std::string& root, const std::string& id) {
    return root + "/" + kOwnersFolder + "/" + id;
}

}  // namespace

std::string packagesRoot() { return devicePath(kPackagesFolder); }

std::string preferencesPath() { return NSUserDefaults::pathForDomain(kPreferencesDomain); }

std::string dataFolder(const std::string& id) { return devicePath(kDataFolder) + "/" + id; }

std::string crashMarkerPath() { return devicePath(kStateFolder) + "/playing-package"; }

// Digits alone keep separators and dots out of the paths built from an id. Ids are compared as
// text, so "7" and "007" are two packages.
bool isPackageId(const std::string& id) {
    if (id.empty() || id.size() > kMaxIdDigits) return false;
    for (char c : id)
        if (c < '0' || c > '9') return false;
    return true;
}

// Words the rule of isPackageId for a message, so the two must change together; "" means the id is
// valid. Characters are tested before length, so an overlong id with a letter in it reports
// "digits only".
std::string packageIdProblem(const std::string& id) {
    if (id.empty()) return "digits only";
    for (char c : id)
        if (c < '0' || c > '9') return "digits only";
    if (id.size() > kMaxIdDigits)
        return "at most " + std::to_string(kMaxIdDigits) + " digits, not " + std::to_string(id.size());
    return "";
}

double changeReplySeconds() {
    // Twice the setup limit, turned from milliseconds into seconds: a limit of 1500 gives 3.0.
    return 2.0 * double(Settings::shared().wholeNumberForKey("lua.setup_time_limit_ms")) / 1000.0;
}

std::string configRelativePath(const std::string& id) { return configPrefix() + id + kConfigSuffix; }

std::string configPath(const std::string& root, const std::string& id) {
    // A root that already ends in "/" gets no second one; an empty root gives a path that starts
    // with "/".
    const bool slash = !root.empty() && root.back() == '/';
    return root + (slash ? "" : "/") + configRelativePath(id);
}

// The reverse of configRelativePath: it cuts the prefix and the suffix off and accepts what is
// left only if it is a package id. The id is written only on success.
bool isConfigRelativePath(const std::string& relative, std::string* id) {
    const std::string prefix = configPrefix();
    const std::string suffix = kConfigSuffix;
    // The length test comes first: it leaves at least one character for the id, stops prefix and
    // suffix from overlapping, and keeps the subtraction in the last comparison from wrapping
    // below zero.
    if (relative.size() <= prefix.size() + suffix.size() || relative.compare(0, prefix.size(), prefix) != 0 ||
        relative.compare(relative.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    const std::string middle = relative.substr(prefix.size(), relative.size() - prefix.size() - suffix.size());
    if (!isPackageId(middle)) return false;
    if (id) *id = middle;
    return true;
}

std::vector<std::string> ownedFiles(const std::string& root, const std::string& id) {
    std::vector<std::string> files;
    if (!isPackageId(id)) return files;
    // One path per line. A record that does not exist cannot be opened and reads as no files.
    std::ifstream in(ownersFile(root, id));
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) files.push_back(line);
    return files;
}

namespace {

std::atomic<unsigned long> g_recordsWritten{0};

// Writes id's record whole beside it and renames it over the old one, so
// that a reader sees the old record or the new one, never a part.
bool writeRecord(const std::string& root, const std::string& id, const std::set<std::string>& files) {
    if (!createDirectories(root + "/" + kOwnersFolder, 0755)) return false;
    const std::string path = ownersFile(root, id), partial = path + ".part";
    {
        // The set makes the lines sorted and free of duplicates. The inner block closes the stream
        // before the rename.
        std::ofstream out(partial, std::ios::trunc);
        for (const std::string& f : files) out << f << "\n";
        // A failed write, such as on a full disk, returns before the rename and so leaves the old
        // record in place.
        if (!out.flush()) return false;
    }
    ++g_recordsWritten;
    return std::rename(partial.c_str(), path.c_str()) == 0;
}

}  // namespace

// Counts for the whole process and over all roots; the atomic lets it be read while another thread
// writes a record.
unsigned long recordsWritten() { return g_recordsWritten; }

// Merges and never drops a line: a record of a and b given b and c becomes a, b and c.
bool recordOwnedFiles(const std::string& root, const std::string& id, const std::vector<std::string>& files) {
    if (!isPackageId(id)) return false;
    std::vector<std::string> old = ownedFiles(root, id);
    std::set<std::string> all(old.begin(), old.end());
    all.insert(files.begin(), files.end());
    return writeRecord(root, id, all);
}

// The id test drops ".", ".." and unfinished ".part" files. The order is that of text, so "10"
// comes before "9".
std::vector<std::string> recordedIds(const std::string& root) {
    std::vector<std::string> ids;
    DIR* dir = opendir((root + "/" + kOwnersFolder).c_str());
    if (!dir) return ids;
    while (dirent* e = readdir(dir))
        if (isPackageId(e->d_name)) ids.push_back(e->d_name);
    closedir(dir);
    std::sort(ids.begin(), ids.end());
    return ids;
}

namespace {

// Takes what id claimed out of every other package's record.
bool takeOutOfOthers(const std::string& root, const std::string& id, const std::set<std::string>& claimed) {
    bool ok = true;
    for (const std::string& other : recordedIds(root)) {
        if (other == id) continue;
        const std::vector<std::string> owned = ownedFiles(root, other);
        std::set<std::string> kept;
        for (const std::string& f : owned)
            if (!claimed.count(f)) kept.insert(f);
        // A record that lost nothing is not rewritten. writeRecord stands left of the && so that
        // it runs even after an earlier failure. A package that lost all its files keeps an empty
        // record.
        if (kept.size() != owned.size()) ok = writeRecord(root, other, kept) && ok;
    }
    return ok;
}

}  // namespace

// The new owner is recorded before the others lose the files, so an interruption between the two
// steps leaves a file with two owners rather than none. The second step runs even if the first
// failed, but the result is then false.
bool claimOwnedFiles(const std::string& root, const std::string& id, const std::vector<std::string>& files) {
    const bool ok = recordOwnedFiles(root, id, files);
    return takeOutOfOthers(root, id, std::set<std::string>(files.begin(), files.end())) && ok;
}

namespace {

// Removes the files below folder (a path below root) that shipped does not
// hold, then the folders that leaves empty; folder itself goes when empty.
// Links are removed as files, never followed.
bool removeUnshipped(const std::string& root, const std::string& folder, const std::set<std::string>& shipped,
                     size_t* removed) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path top = fs::path(root) / folder;
    // A folder that is missing, or is itself a link, leaves nothing to do and counts as success.
    if (!fs::is_directory(fs::symlink_status(top, ec))) return true;
    bool ok = true;
    std::vector<fs::path> folders;
    for (fs::recursive_directory_iterator it(top, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::file_status st = it->symlink_status(ec);
        if (fs::is_directory(st)) {
            // Only noted here, since a folder can be judged empty only after the files in it have
            // been dealt with.
            folders.push_back(it->path());
            continue;
        }
        // Put in the form that shipped uses: for the folder "res/42" the file "a/b.png" below it
        // becomes "res/42/a/b.png".
        const std::string relative = folder + "/" + fs::relative(it->path(), top, ec).generic_string();
        if (shipped.count(relative)) continue;
        if (fs::remove(it->path(), ec)) {
            ++*removed;
        } else {
            ok = false;
        }
    }
    // An error left over here means the walk stopped early, so some files were not looked at.
    if (ec) ok = false;
    // Deepest first: a folder is empty once its own folders went.
    folders.push_back(top);
    // A folder's path is longer than its parent's, which it contains, so sorting by length puts
    // "res/42/a" before "res/42".
    std::sort(folders.begin(), folders.end(), [](const fs::path& a, const fs::path& b) {
        return a.native().size() > b.native().size();
    });
    for (const fs::path& f : folders)
        if (fs::is_empty(f, ec)) fs::remove(f, ec);
    return ok;
}

}  // namespace

// Makes an install exact: it deletes the package's files that shipped does not name, then replaces
// its record. Failures do not stop the later steps; they only turn the result false.
bool keepOnlyShippedFiles(const std::string& root, const std::string& id, const std::vector<std::string>& shipped,
                          size_t* removed) {
    if (!isPackageId(id)) return false;
    size_t gone = 0;
    // Set at once, so that the early return for an install without a configuration reports 0.
    if (removed) *removed = 0;
    const std::set<std::string> kept(shipped.begin(), shipped.end());
    // Files in the apart folder are kept on disk but left out of the record. The closing "/" stops
    // package 4 from matching the folder of package 42.
    const std::string apart = std::string(kApartFolder) + "/" + id + "/";
    std::set<std::string> own;
    for (const std::string& f : kept)
        if (f.compare(0, apart.size(), apart) != 0) own.insert(f);
    // An install without the package's configuration is no whole package
    // (a part of one, or a fix): it adds and replaces, and takes nothing.
    if (!kept.count(configRelativePath(id)))
        return claimOwnedFiles(root, id, std::vector<std::string>(own.begin(), own.end()));
    bool ok = true;
    // Uses kept, not own, so shipped files in the apart folder survive.
    for (const std::string& folder : {id, std::string("res/") + id, std::string(kApartFolder) + "/" + id})
        ok = removeUnshipped(root, folder, kept, &gone) && ok;
    // A file the record gave it elsewhere, still its own by the owner
    // function (no other package's place), goes too.
    const PackageOwners owners(root);
    // This must read the old record before writeRecord below replaces it, since only the old one
    // names files outside the three folders.
    for (const std::string& file : ownedFiles(root, id)) {
        const PackagePath path = canonicalPath(file);
        if (!path.ok() || kept.count(path.path) || !owners.ownerOf(path.path).isPackage(id)) continue;
        struct stat st;
        const std::string full = root + "/" + path.path;
        // lstat looks at a link itself, not at its target. A file already gone is no failure, and
        // a folder is left alone.
        if (lstat(full.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
        if (std::remove(full.c_str()) == 0) ++gone;
        else ok = false;
    }
    if (removed) *removed = gone;
    // Its record: exactly what it now has in its own places.
    ok = writeRecord(root, id, own) && ok;
    return takeOutOfOthers(root, id, own) && ok;
}

// Reads the tree below from but writes the records below root. A package gets a record only if its
// configuration file is in the tree.
bool recordLaidOutPackages(const std::string& from, const std::string& root) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<std::string> ids, files;
    for (fs::recursive_directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const PackagePath path = canonicalPath(fs::relative(it->path(), from, ec).generic_string());
        if (!path.ok()) continue;
        std::string id;
        if (isConfigRelativePath(path.path, &id)) ids.push_back(id);
        // All files are collected before any is assigned, because the walk may meet a package's
        // files before the configuration that names its id.
        files.push_back(path.path);
    }
    // What the layout gives each package: its configuration and its
    // folders (records of from are not asked: the layout alone).
    const PackageOwners layout("");
    bool ok = true;
    for (const std::string& id : ids) {
        std::vector<std::string> own;
        for (const std::string& f : files)
            if (layout.ownerOf(f).isPackage(id)) own.push_back(f);
        // Merges into a record that is already there, so files listed earlier stay.
        ok = recordOwnedFiles(root, id, own) && ok;
    }
    return ok;
}

namespace {

// word is the text looked for, n the number of characters cut from the end of the path, which is
// the word's length plus four, and code what is put in their place.
struct Disguise {
    const char* word;
    size_t n;
    const char* code;
};

// In the order the words are tried: the first word found decides.
const Disguise kDisguises[] = {
    {"swf", 7, "qja"},  {"png", 7, "qjb"},  {"gif", 7, "qjc"},   {"jpg", 7, "qjd"},  {"bmp", 7, "qje"},
    {"avi", 7, "qjf"},  {"mp4", 7, "qjg"},  {"flv", 7, "qjh"},   {"txt", 7, "qji"},  {"data", 8, "qjj"},
    {"send", 8, "qjk"}, {"plist", 9, "qjl"}, {"lua", 7, "qjm"},  {"js", 6, "qjn"},   {"ccbi", 8, "qjo"},
    {"zip", 7, "qjp"},  {"pkm", 7, "qjq"},  {"svi", 7, "qjr"},
};

}  // namespace

// Cuts from the end wherever the word was found: "a/bcde.png" has 10 characters, loses 7 and
// becomes "a/bqjb". A path with no listed word comes back unchanged with word empty.
std::string disguisedPath(const std::string& stored, std::string* word) {
    if (word) word->clear();
    for (const Disguise& d : kDisguises) {
        // Searches the whole path, folders included, and table order decides, not position:
        // "data/x.png" is taken as "png", which is listed before "data".
        if (stored.find(d.word) == std::string::npos) continue;
        // Set before the length test, so "a.png" comes back unchanged and still reports "png".
        if (word) *word = d.word;
        // Too short to lose the word and its four characters: kept as is.
        if (stored.size() < d.n) return stored;
        return stored.substr(0, stored.size() - d.n) + d.code;
    }
    return stored;
}

// Gives the words in the order they are tried, separated by single spaces.
std::string disguiseWords() {
    std::string words;
    for (const Disguise& d : kDisguises) words += (words.empty() ? "" : " ") + std::string(d.word);
    return words;
}

}  // namespace package
}  // namespace sdk
