// The archive installer over a packages root where packages are
// installed, with entry names built from parts a hostile archive would
// use: "//", "./", "..", trailing "/" (folder entries), ids, "res",
// configuration names, ".owners", ".apart" and the other shared folders,
// the same in other letter case, over-long names. After any install,
// every file and folder outside the installing package's own places is
// byte for byte as it was, no new one lies where another package's or a
// shared one goes, and no record loses a file the installing package may
// not take. Then another package's genuine archive, shipping names
// outside its folders that squatters take, installs, keeps its own
// content, and changes nothing of the first package's.
//
// The input: its first byte picks the installing package, then each byte
// adds a part to the entry being built ("\n" ends a file entry, "|" a
// folder entry). Letters stand for the parts below, so seeds are written
// by hand: "0s//w/c\n" is 4525's archive with the file
// "software//wallpaper/wallpaper_item_4524_zh_CN.xml".
#include "ArchiveWriter.h"
#include "Foundation/NSLog.h"
#include "Foundation/PackageContract.h"
#include "TalvoZipUtils.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string g_top, g_template, g_root;

const char* const kInstallers[] = {"4525", "4526", "9100", "4524"};

// The part a byte stands for; "@" is the installing id.
std::string part(uint8_t b) {
    static const std::map<char, std::string> named = {
        {'/', "/"},      {'.', "."},         {'~', ".."},       {'s', "software"},   {'S', "SOFTWARE"},
        {'w', "wallpaper"}, {'W', "WallPaper"}, {'c', "wallpaper_item_4524_zh_CN.xml"},
        {'C', "wallpaper_item_4526_zh_CN.xml"}, {'o', "wallpaper_item_@_zh_CN.xml"},
        {'K', "WALLPAPER_ITEM_4524_ZH_CN.XML"}, {'r', "res"},    {'R', "Res"},        {'a', "anim"},
        {'1', "1"},      {'4', "4524"},      {'5', "4525"},     {'6', "4526"},       {'8', "4528"},
        {'9', "9100"},   {'@', "@"},         {'O', ".owners"},  {'P', ".OWNERS"},    {'x', "script"},
        {'X', "Script"}, {'l', "local"},     {'z', "wallpaperzf"}, {'n', "night.qjm"}, {'m', "moon.qjb"},
        {'A', "art"},    {'k', "keep"},      {'e', "kept.txt"}, {'f', "frame.qjb"},  {'i', "image"},
        {'L', std::string(300, 'L')},        {'N', std::string(255, 'n')},           {'\\', "\\"},
        {'u', ".unzip-staging-x"},           {'0', "0"},          {'q', ".apart"},     {'j', "common.qjb"},
    };
    static std::vector<std::string> all;
    if (all.empty())
        for (const auto& p : named) all.push_back(p.second);
    const auto it = named.find(static_cast<char>(b));
    return it != named.end() ? it->second : all[b % all.size()];
}

void writeFile(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Everything under root: files with their bytes, folders as "/".
std::map<std::string, std::string> snapshot(const std::string& root) {
    std::map<std::string, std::string> out;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string rel = fs::relative(it->path(), root, ec).generic_string();
        out[rel] = it->is_directory(ec) ? "/" : readFile(it->path().string());
    }
    return out;
}

bool below(const std::string& path, const std::string& folder) {
    return path == folder || path.compare(0, folder.size() + 1, folder + "/") == 0;
}

// The oracle, written apart from the installer: whether a path (as the
// file system names it, byte for byte) may be changed or made by the
// package id's install: its folders ("<id>/…", "res/<id>/…"), its
// configuration and what it keeps apart (".apart/<id>/…").
bool mayTouch(const std::string& path, const std::string& id) {
    return below(path, id) || below(path, "res/" + id) || below(path, ".apart/" + id) ||
           path == "software/wallpaper/wallpaper_item_" + id + "_zh_CN.xml";
}

// The genuine archive of id: files in its folder, its configuration, and
// names outside its folders that another package may have shipped first
// (one of them recorded by 4524 in the packages root).
const char* const kGenuineOutside[] = {"res/anim/1/frame.qjb", "common.qjb", "keep/kept.txt", "res/art/moon.qjb"};

std::vector<catalogueserver::ArchiveEntry> genuineArchive(const std::string& id) {
    std::vector<catalogueserver::ArchiveEntry> entries = {
        {id + "/genuine.qjm", "genuine " + id},
        {sdk::package::configRelativePath(id), "<w id=" + id + "/>"}};
    for (const char* name : kGenuineOutside) entries.push_back({name, "genuine " + id + " " + name});
    return entries;
}

// The records, id by id.
std::map<std::string, std::set<std::string>> records(const std::string& root) {
    std::map<std::string, std::set<std::string>> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(root + "/.owners", ec)) {
        const std::string id = e.path().filename().string();
        if (!sdk::package::isPackageId(id)) continue;
        for (const std::string& f : sdk::package::ownedFiles(root, id)) out[id].insert(f);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sdk::setLogSink([](const std::string&) {});
    const char* tmp = std::getenv("TALVO_TEST_TMP");
    g_top = std::string(tmp ? tmp : "/tmp") + "/fuzz-installer-" + std::to_string(getpid());
    fs::remove_all(g_top);
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(g_top, ec);
    });
    g_template = g_top + "/template";
    // 4524 installed from its archive, 4528 laid out by hand and recorded
    // as a host does, a file 4524's record lists outside its folder, the
    // shared scripts, an archive, and a file nobody owns.
    writeFile(g_template + "/script/scenecontroller.qjm", "-- shared");
    writeFile(g_template + "/wallpaperzf/4524.zip", "zip");
    writeFile(g_template + "/keep/kept.txt", "nobody's");
    writeFile(g_template + "/res/4528/script/noon.qjm", "noon");
    writeFile(g_template + "/" + sdk::package::configRelativePath("4528"), "<w id=4528/>");
    sdk::package::recordLaidOutPackages(g_template, g_template);
    const std::string archive = g_top + "/4524.zip";
    catalogueserver::writeArchive(archive, {{"4524/night.qjm", "night"},
                                            {"4524/moon.qjb", "moon"},
                                            {sdk::package::configRelativePath("4524"), "<w id=4524/>"}});
    // (An older install laid "res/art/moon.qjb" in the packages root and
    // recorded it; an install now keeps such a name apart.)
    writeFile(g_template + "/res/art/moon.qjb", "4524's art");
    sdk::package::recordOwnedFiles(g_template, "4524", {"res/art/moon.qjb"});
    talvopapers::UnzipLimits limits;
    limits.ownerId = "4524";
    if (!talvopapers::TalvoZipUtils::unzipFileToPath(archive, g_template, limits)) {
        std::fprintf(stderr, "fuzz_installer: the packages root could not be laid out\n");
        std::abort();
    }
    g_root = g_top + "/root";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string id = kInstallers[data[0] % 4];
    std::vector<catalogueserver::ArchiveEntry> entries;
    std::string name;
    for (size_t i = 1; i < size && entries.size() < 16; ++i) {
        const uint8_t b = data[i];
        if (b == '\n' || b == '|') {
            if (b == '|') entries.push_back({name + "/", "", catalogueserver::ArchiveEntry::Directory});
            else entries.push_back({name, "fuzz " + std::to_string(entries.size())});
            name.clear();
            continue;
        }
        std::string p = part(b);
        for (size_t at = p.find('@'); at != std::string::npos; at = p.find('@')) p.replace(at, 1, id);
        if (name.size() + p.size() < 2048) name += p;
    }
    if (!name.empty()) entries.push_back({name, "last"});
    if (entries.empty()) return 0;

    // The root as the template lays it out; laid out again only after a
    // run that changed it.
    static std::map<std::string, std::string> before;
    static std::map<std::string, std::set<std::string>> recordsBefore;
    if (before.empty()) {
        fs::remove_all(g_root);
        fs::copy(g_template, g_root, fs::copy_options::recursive);
        before = snapshot(g_root);
        recordsBefore = records(g_root);
    }

    const std::string archive = g_top + "/input.zip";
    if (!catalogueserver::writeArchive(archive, entries)) return 0;
    talvopapers::UnzipLimits limits;
    limits.ownerId = id;
    std::string reason;
    const bool installed = talvopapers::TalvoZipUtils::unzipFileToPath(archive, g_root, limits, &reason);

    const std::map<std::string, std::string> after = snapshot(g_root);
    const auto fail = [&](const char* what, const std::string& path) {
        std::fprintf(stderr, "fuzz_installer: %s: %s (package %s, %s)\n", what, path.c_str(), id.c_str(),
                     installed ? "installed" : ("refused: " + reason).c_str());
        for (const auto& e : entries) std::fprintf(stderr, "  entry \"%s\"\n", e.name.c_str());
        std::abort();
    };
    for (const auto& [path, bytes] : before) {
        if (below(path, ".owners") || mayTouch(path, id)) continue;
        const auto now = after.find(path);
        if (now == after.end()) fail("gone", path);
        if (now->second != bytes) fail("changed", path);
    }
    for (const auto& [path, bytes] : after) {
        if (before.count(path) || path == ".owners/" + id || mayTouch(path, id)) continue;
        // Folders on the way to what it may make are made as needed.
        if (bytes == "/") {
            bool onTheWay = false;
            for (const auto& [other, b] : after)
                if (!before.count(other) && other != path && below(other, path) && mayTouch(other, id))
                    onTheWay = true;
            if (onTheWay) continue;
        }
        fail("made where it may not", path);
    }
    // No other record lost a file outside the installing package's
    // folders and configuration.
    const auto recordsAfter = records(g_root);
    for (const auto& [other, files] : recordsBefore) {
        if (other == id) continue;
        const auto now = recordsAfter.find(other);
        for (const std::string& f : files) {
            if (below(f, id) || below(f, "res/" + id)) continue;
            if (now == recordsAfter.end() || !now->second.count(f)) fail("taken from a record", ".owners/" + other + ": " + f);
        }
    }

    // Another package's genuine download installs beside it, keeps its
    // own content, and changes nothing that is not its own.
    const std::string genuine = kInstallers[(data[0] + 1) % 4];
    if (!catalogueserver::writeArchive(archive, genuineArchive(genuine))) return 0;
    talvopapers::UnzipLimits asGenuine;
    asGenuine.ownerId = genuine;
    if (!talvopapers::TalvoZipUtils::unzipFileToPath(archive, g_root, asGenuine, &reason))
        fail(("the genuine archive of " + genuine + " is refused: " + reason).c_str(), "");
    const std::map<std::string, std::string> last = snapshot(g_root);
    for (const auto& [path, bytes] : after) {
        if (below(path, ".owners") || mayTouch(path, genuine)) continue;
        const auto now = last.find(path);
        if (now == last.end()) fail("gone after the genuine install", path);
        if (now->second != bytes) fail("changed by the genuine install", path);
    }
    for (const auto& e : genuineArchive(genuine)) {
        const bool outside = !below(e.name, genuine) && e.name != sdk::package::configRelativePath(genuine);
        const std::string at = outside ? ".apart/" + genuine + "/" + e.name : e.name;
        const auto now = last.find(at);
        if (now == last.end() || now->second != e.data) fail("the genuine package does not hold its own content", at);
    }
    before.clear();
    return 0;
}
