// Archive unpacking: what lands, and what is refused without a trace.
#include "AppFixture.h"
#include "ArchiveWriter.h"
#include "Foundation/PackageContract.h"
#include "Foundation/PackageOwner.h"
#include "LogCapture.h"
#include "ProgramRun.h"
#include "TalvoZipUtils.h"

#include <dirent.h>
#include <iostream>
#include <iterator>
#include <sys/stat.h>

using namespace talvopapers;
using catalogueserver::ArchiveEntry;

namespace {

std::vector<std::string> listing(const std::string& folder, const std::string& rel = "") {
    std::vector<std::string> out;
    DIR* dir = opendir((folder + rel).c_str());
    if (!dir) return out;
    while (dirent* e = readdir(dir)) {
        std::string n = e->d_name;
        if (n == "." || n == "..") continue;
        out.push_back(rel + "/" + n);
        auto sub = listing(folder, rel + "/" + n);
        out.insert(out.end(), sub.begin(), sub.end());
    }
    closedir(dir);
    std::sort(out.begin(), out.end());
    return out;
}

bool exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

ArchiveEntry file(const std::string& name, const std::string& data = "x") { return {name, data}; }

// The package that owns a canonical path of the packages root, as the
// installer asks: "" when no package does.
std::string ownerIdOf(const std::string& root, const std::string& path) {
    const sdk::package::PathOwner owner = sdk::package::PackageOwners(root).ownerOf(path);
    return owner.kind == sdk::package::PathOwner::Package ? owner.id : "";
}

// The listing of a packages root less what the package id keeps apart.
std::vector<std::string> listingBut(const std::string& folder, const std::string& id) {
    std::vector<std::string> out;
    const std::string apart = std::string("/") + sdk::package::kApartFolder;
    for (const std::string& p : listing(folder))
        if (p != apart && p.compare(0, apart.size() + id.size() + 1, apart + "/" + id) != 0) out.push_back(p);
    return out;
}

// An archive whose central directory holds count records, named
// "<prefix>00", "<prefix>01", …, that all point at one local entry: the
// data of one entry, inflated once per record. (Each name is as long as
// the local entry's, as a reader checks.)
std::string sharedStreamArchive(const std::string& prefix, int count, const std::string& data) {
    const std::string one = catalogueserver::archiveBytes({file(prefix + "00", data)});
    const auto u16 = [&](size_t at) { return size_t(uint8_t(one[at])) | size_t(uint8_t(one[at + 1])) << 8; };
    const auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    const auto put16 = [](std::string& s, size_t at, size_t v) {
        s[at] = char(v & 0xff);
        s[at + 1] = char((v >> 8) & 0xff);
    };
    const auto put32 = [&](std::string& s, size_t at, size_t v) {
        put16(s, at, v & 0xffff);
        put16(s, at + 2, v >> 16);
    };
    const size_t end = one.size() - 22;  // the end record, no comment
    const size_t directory = u32(end + 16);
    const std::string record = one.substr(directory, end - directory);
    std::string out = one.substr(0, directory);
    for (int i = 0; i < count; ++i) {
        std::string r = record;
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02d", i % 100);
        r.replace(46 + prefix.size(), 2, digits, 2);
        out += r;
    }
    std::string tail = one.substr(end);
    put16(tail, 8, size_t(count));
    put16(tail, 10, size_t(count));
    put32(tail, 12, record.size() * size_t(count));
    put32(tail, 16, directory);
    return out + tail;
}

// size bytes that deflate about 130 : 1, under the archives' ratio of 200.
std::string sparseBytes(size_t size) {
    std::string out(size, '\0');
    uint32_t seed = 12345;
    for (size_t i = 0; i < size; i += 512) {
        seed = seed * 1103515245u + 12345u;
        out[i] = char((seed >> 23) & 0xff);
    }
    return out;
}

class UnzipTest : public apptest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        dest = root + "/Documents/Talvo";
        archive = root + "/archive.zip";
        talvotest::writeAll(dest + "/keep/kept.txt", "old");
    }
    std::string dest, archive;
};

TEST_F(UnzipTest, GoodArchiveLandsInTheRootAndOverwrites) {
    UnzipLimits as4525, as9001;
    as4525.ownerId = "4525";
    as9001.ownerId = "9001";
    ASSERT_TRUE(catalogueserver::writeArchive(
        archive, {{"4525/", "", ArchiveEntry::Directory}, file("4525/dawn.qjm", "dawn"),
                  file("software/wallpaper/wallpaper_item_4525_zh_CN.xml", "<w/>")}));
    talvotest::LogCapture log;
    EXPECT_TRUE(TalvoZipUtils::unzipFileToPath(archive, dest, as4525));
    EXPECT_TRUE(log.contains("--------unzip success"));
    EXPECT_EQ(talvotest::readAll(dest + "/4525/dawn.qjm"), "dawn");
    EXPECT_EQ(talvotest::readAll(dest + "/software/wallpaper/wallpaper_item_4525_zh_CN.xml"), "<w/>");
    // Its own update overwrites.
    ASSERT_TRUE(catalogueserver::writeArchive(archive, {file("4525/dawn.qjm", "dawn 2")}));
    EXPECT_TRUE(TalvoZipUtils::unzipFileToPath(archive, dest, as4525));
    EXPECT_EQ(talvotest::readAll(dest + "/4525/dawn.qjm"), "dawn 2");
    // Folders shared with earlier packages take the new files beside theirs.
    ASSERT_TRUE(catalogueserver::writeArchive(archive, {file("software/wallpaper/wallpaper_item_9001_zh_CN.xml")}));
    EXPECT_TRUE(TalvoZipUtils::unzipFileToPath(archive, dest, as9001));
    EXPECT_TRUE(exists(dest + "/software/wallpaper/wallpaper_item_4525_zh_CN.xml"));
    EXPECT_TRUE(exists(dest + "/software/wallpaper/wallpaper_item_9001_zh_CN.xml"));
    // An archive that installs no package lays the shared scripts only.
    ASSERT_TRUE(catalogueserver::writeArchive(archive, {file("scenecontroller.qjm", "-- shared")}));
    EXPECT_TRUE(TalvoZipUtils::unzipFileToPath(archive, dest + "/script"));
    EXPECT_EQ(talvotest::readAll(dest + "/script/scenecontroller.qjm"), "-- shared");
}

TEST_F(UnzipTest, RefusedArchivesChangeNothing) {
    std::string good = catalogueserver::archiveBytes({file("a/one.txt"), file("a/two.txt")});
    std::string zeros(4u << 20, '\0');
    struct Case {
        const char* what;
        std::vector<ArchiveEntry> entries;
        std::string rawBytes;  // used instead of entries when set
        UnzipLimits limits;
        const char* said = "";  // what the reason holds, when it matters
    };
    UnzipLimits plain;
    UnzipLimits three;
    three.maxEntries = 3;
    UnzipLimits small;
    small.maxTotalBytes = 1000;
    // Installed before: 4524 from its archive (its files recorded as its
    // own), 4525 laid out by hand with no record. Item 9100's archive may
    // touch neither.
    UnzipLimits as4524;
    as4524.ownerId = "4524";
    const std::vector<ArchiveEntry> genuine4524 = {file("4524/night.qjm", "night"),
                                                   file("software/wallpaper/wallpaper_item_4524_zh_CN.xml", "<w/>"),
                                                   file("res/art/moon.qjb", "moon")};
    ASSERT_TRUE(catalogueserver::writeArchive(archive, genuine4524));
    ASSERT_TRUE(TalvoZipUtils::unzipFileToPath(archive, dest, as4524));
    talvotest::writeAll(dest + "/software/wallpaper/wallpaper_item_4525_zh_CN.xml", "<w/>");
    talvotest::writeAll(dest + "/4525/dawn.qjm", "dawn");
    UnzipLimits as9100;
    as9100.ownerId = "9100";
    // Eight entries of 1 MiB less a byte of zeros: each under the size
    // from which an entry is held to the ratio, the whole far over it.
    std::vector<ArchiveEntry> justUnder;
    for (int i = 0; i < 8; ++i) justUnder.push_back(file("9100/z" + std::to_string(i), std::string((1u << 20) - 1, '\0')));
    const std::string sharedStream = sharedStreamArchive("9100/z", 100, sparseBytes(2u << 20));
    std::cout << "[figures] a hundred records sharing one compressed stream: " << sharedStream.size()
              << "-byte archive of 100 entries of " << (2u << 20) << " bytes\n";
    std::vector<Case> cases = {
        {"traversal", {file("ok.txt"), file("../evil.txt")}, "", plain},
        {"deep traversal", {file("a/../../evil.txt")}, "", plain},
        {"absolute", {file("/tmp/talvo-evil.txt")}, "", plain},
        {"backslash", {file("..\\evil.txt")}, "", plain},
        {"control character", {file("a\nb.txt")}, "", plain},
        {"symbolic link", {{"link", "/etc", ArchiveEntry::Symlink}, file("link/passwd")}, "", plain},
        {"special file", {{"pipe", "", ArchiveEntry::Fifo}}, "", plain},
        {"encrypted", {{"secret.txt", "hidden", ArchiveEntry::File, true}}, "", plain},
        {"shared scripts", {file("9100/a.qjm"), file("script/local/script_type_background.qjm")}, "", as9100},
        {"archive folder", {file("wallpaperzf/4524")}, "", as9100},
        {"a package's file in an archive that installs none", {file("9100/own.qjm")}, "", plain},
        {"another package's script", {file("9100/own.qjm"), file("4524/night.qjm", "evil")}, "", as9100},
        {"another package's configuration", {file("software/wallpaper/wallpaper_item_4524_zh_CN.xml")}, "", as9100},
        {"a configuration laid out by hand", {file("software/wallpaper/wallpaper_item_4525_zh_CN.xml")}, "", as9100},
        {"a file planted in another package's folder", {file("4525/planted.qjm")}, "", as9100},
        {"a file planted for a package not installed", {file("9100/own.qjm"), file("9200/audio.qjm")}, "", as9100},
        {"the same, deeper", {file("res/9200/image/bg.qjb")}, "", as9100},
        {"a file where the folder of a package not installed goes", {file("9200")}, "", as9100},
        {"the ownership records", {file(".owners/4524", "9100/own.qjm")}, "", as9100},
        {"another package's kept-apart files", {file(".apart/4524/res/art/moon.qjb", "evil")}, "", as9100},
        {"too many entries", {file("1"), file("2"), file("3"), file("4")}, "", three},
        {"too many bytes", {file("big", std::string(2000, 'b'))}, "", small},
        {"inflation ratio", {file("9100/zeros", zeros)}, "", as9100},
        {"inflation ratio of the whole, entries just under the exemption", justUnder, "", as9100},
        // One entry's compressed data counted once per record: every entry
        // and the archive as declared are within the ratio, but what it
        // would lay is not, against the archive file's own size.
        {"a hundred records sharing one compressed stream", {}, sharedStream, as9100},
        // The same below the size from which the ratio holds: entries whose
        // data overlap are refused as such.
        {"records whose data overlap", {}, sharedStreamArchive("9100/s", 2, "small"), as9100},
        // One name as a file and as a folder: the reason names the entry.
        {"a file, then a folder of the same name",
         {file("9100/a.qjm"), file("9100/a.qjm/b.qjm")},
         "",
         as9100,
         "a folder could not be made: the archive names a file \"9100/a.qjm\" and a folder of the same name (entry "
         "\"9100/a.qjm/b.qjm\")"},
        {"a folder, then a file of the same name",
         {file("9100/d/b.qjm"), file("9100/d")},
         "",
         as9100,
         "a file could not be made: the archive names a folder \"9100/d\" and a file of the same name (entry "
         "\"9100/d\")"},
        {"truncated", {}, good.substr(0, good.size() / 2), plain},
        {"not an archive", {}, "PK\x03\x04 nothing more", plain},
    };
    std::vector<std::string> before = listing(dest);
    for (const Case& c : cases) {
        if (c.rawBytes.empty()) {
            ASSERT_TRUE(catalogueserver::writeArchive(archive, c.entries)) << c.what;
        } else {
            ASSERT_TRUE(talvotest::writeAll(archive, c.rawBytes)) << c.what;
        }
        talvotest::LogCapture log;
        std::string reason;
        EXPECT_FALSE(TalvoZipUtils::unzipFileToPath(archive, dest, c.limits, &reason)) << c.what;
        EXPECT_TRUE(log.contains("--------unzip " + archive + " failed")) << c.what;
        EXPECT_FALSE(reason.empty()) << c.what;
        EXPECT_NE(reason.find(c.said), std::string::npos) << c.what << ": " << reason;
        EXPECT_EQ(listing(dest), before) << c.what << ": " << reason;
        EXPECT_EQ(talvotest::readAll(dest + "/keep/kept.txt"), "old") << c.what;
        std::cout << "[figures] " << c.what << ": refused (" << reason << ")\n";
        // 4524's download installs after it.
        ASSERT_TRUE(catalogueserver::writeArchive(archive, genuine4524));
        EXPECT_TRUE(TalvoZipUtils::unzipFileToPath(archive, dest, as4524, &reason)) << c.what << ": " << reason;
    }
    EXPECT_FALSE(exists(root + "/Documents/evil.txt"));
    EXPECT_FALSE(exists("/tmp/talvo-evil.txt"));
    EXPECT_EQ(talvotest::readAll(dest + "/4524/night.qjm"), "night");
    EXPECT_EQ(talvotest::readAll(dest + "/.apart/4524/res/art/moon.qjb"), "moon");
    EXPECT_EQ(ownerIdOf(dest, ".apart/4524/res/art/moon.qjb"), "4524");
}

// What a package installs is its own: its own update lands and is
// recorded; a name outside its folders is kept apart for it, and the
// file of that name in the packages root stays as it was.
TEST_F(UnzipTest, APackageOwnsWhatItInstalls) {
    UnzipLimits as9100;
    as9100.ownerId = "9100";
    ASSERT_TRUE(catalogueserver::writeArchive(
        archive, {file("res/9100/image/a.qjb", "a"), file("software/wallpaper/wallpaper_item_9100_zh_CN.xml", "<w/>")}));
    EXPECT_TRUE(TalvoZipUtils::unzipFileToPath(archive, dest, as9100));
    ASSERT_TRUE(catalogueserver::writeArchive(archive, {file("res/9100/image/a.qjb", "b"), file("keep/kept.txt", "new")}));
    EXPECT_TRUE(TalvoZipUtils::unzipFileToPath(archive, dest, as9100));
    EXPECT_EQ(talvotest::readAll(dest + "/res/9100/image/a.qjb"), "b");
    EXPECT_EQ(sdk::package::ownedFiles(dest, "9100"),
              (std::vector<std::string>{"res/9100/image/a.qjb", "software/wallpaper/wallpaper_item_9100_zh_CN.xml"}));
    EXPECT_EQ(talvotest::readAll(dest + "/keep/kept.txt"), "old");
    EXPECT_EQ(talvotest::readAll(dest + "/.apart/9100/keep/kept.txt"), "new");
    EXPECT_EQ(ownerIdOf(dest, ".apart/9100/keep/kept.txt"), "9100");
    EXPECT_EQ(ownerIdOf(dest, "keep/kept.txt"), "");
}

// A package's own download never loses to files another archive laid in
// its folder before such entries were refused: it replaces them, and
// they become its own.
TEST_F(UnzipTest, APackagesOwnDownloadNeverLosesToPlantedFiles) {
    talvotest::writeAll(dest + "/9200/audio.qjm", "planted");
    ASSERT_TRUE(sdk::package::recordOwnedFiles(dest, "9100", {"9200/audio.qjm", "keep/kept.txt"}));
    UnzipLimits as9200;
    as9200.ownerId = "9200";
    ASSERT_TRUE(catalogueserver::writeArchive(
        archive, {file("9200/audio.qjm", "genuine"), file("software/wallpaper/wallpaper_item_9200_zh_CN.xml", "<w/>")}));
    std::string reason;
    EXPECT_TRUE(TalvoZipUtils::unzipFileToPath(archive, dest, as9200, &reason)) << reason;
    EXPECT_EQ(talvotest::readAll(dest + "/9200/audio.qjm"), "genuine");
    EXPECT_EQ(ownerIdOf(dest, "9200/audio.qjm"), "9200");
    EXPECT_EQ(sdk::package::ownedFiles(dest, "9100"), std::vector<std::string>{"keep/kept.txt"});
}

}  // namespace

// Each entry is checked as it will land, by the one owner function: a
// name spelt with "//", "./" or other letter case, or a folder entry,
// reaches no other package's configuration or folder and no shared folder.
// After each refused archive nothing has changed, and 4524's genuine
// download still installs.
TEST_F(UnzipTest, EveryEntryIsCheckedAsItLands) {
    namespace pkg = sdk::package;
    UnzipLimits as4524, as4525;
    as4524.ownerId = "4524";
    as4525.ownerId = "4525";
    const std::vector<ArchiveEntry> genuine4524 = {file("4524/night.qjm", "night"),
                                                   file("software/wallpaper/wallpaper_item_4524_zh_CN.xml", "<w id=4524/>")};
    ASSERT_TRUE(catalogueserver::writeArchive(archive, genuine4524));
    ASSERT_TRUE(TalvoZipUtils::unzipFileToPath(archive, dest, as4524));
    ASSERT_TRUE(catalogueserver::writeArchive(
        archive, {file("4525/dawn.qjm", "dawn"), file("software/wallpaper/wallpaper_item_4525_zh_CN.xml", "<w id=4525/>")}));
    ASSERT_TRUE(TalvoZipUtils::unzipFileToPath(archive, dest, as4525));
    const struct Case {
        const char* what;
        std::vector<ArchiveEntry> entries;
        bool refused = true;  // else kept apart for 4525: another name on this file system
    } cases[] = {
        {"another package's configuration behind \"//\"",
         {file("4525/dawn.qjm"), file("software//wallpaper/wallpaper_item_4524_zh_CN.xml", "<w id=4525/>")}},
        {"the same, the other folder", {file("software/wallpaper//wallpaper_item_4524_zh_CN.xml", "<w id=4525/>")}},
        {"the same behind \"./\"", {file("./software/wallpaper/wallpaper_item_4524_zh_CN.xml", "<w id=4525/>")}},
        {"the same behind \"/./\"", {file("software/./wallpaper/wallpaper_item_4524_zh_CN.xml", "<w id=4525/>")}},
        {"the same in capitals", {file("SOFTWARE/wallpaper/WALLPAPER_ITEM_4524_zh_cn.xml", "<w id=4525/>")}, false},
        {"the configuration of a package not installed", {file("software//wallpaper/wallpaper_item_4526_zh_CN.xml")}},
        {"a file of the shared configuration folder", {file("software/wallpaper/index.xml")}},
        {"the folder of a package not installed", {{"4526/", "", ArchiveEntry::Directory}}},
        {"the same below res", {{"res/4526/", "", ArchiveEntry::Directory}}},
        {"a folder where another package's configuration goes",
         {{"software/wallpaper/wallpaper_item_4526_zh_CN.xml/", "", ArchiveEntry::Directory}}},
        {"a folder in the shared scripts", {{"script/local/", "", ArchiveEntry::Directory}}},
        {"the shared configuration folder in other letters", {{"./SOFTWARE/wallpaper/", "", ArchiveEntry::Directory}}, false},
        {"the ownership records in other letters", {file(".Owners/4524", "4525/dawn.qjm")}, false},
        {"a folder of package folders in other letters", {file("Res/4524/night.qjm", "evil")}, false},
        {"the folder of package folders as a file", {file("res")}},
    };
    std::vector<std::string> before = listingBut(dest, "4525");
    int refused = 0;
    for (const Case& c : cases) {
        ASSERT_TRUE(catalogueserver::writeArchive(archive, c.entries)) << c.what;
        std::string reason;
        const bool ok = TalvoZipUtils::unzipFileToPath(archive, dest, as4525, &reason);
        EXPECT_EQ(ok, !c.refused) << c.what << ": " << reason;
        refused += !ok;
        // What 4525 keeps apart aside, nothing changed.
        EXPECT_EQ(listingBut(dest, "4525"), before) << c.what << ": " << reason;
        EXPECT_EQ(talvotest::readAll(dest + "/4524/night.qjm"), "night") << c.what;
        EXPECT_EQ(talvotest::readAll(dest + "/software/wallpaper/wallpaper_item_4524_zh_CN.xml"), "<w id=4524/>")
            << c.what;
        std::cout << "[figures] " << c.what << ": " << (ok ? "kept apart" : "refused (" + reason + ")");
        // 4524's genuine download installs after it.
        ASSERT_TRUE(catalogueserver::writeArchive(archive, genuine4524));
        const bool genuine = TalvoZipUtils::unzipFileToPath(archive, dest, as4524, &reason);
        EXPECT_TRUE(genuine) << c.what << ": " << reason;
        std::cout << "; 4524's download " << (genuine ? "installs" : "REFUSED (" + reason + ")") << "\n";
        EXPECT_EQ(ownerIdOf(dest, "software/wallpaper/wallpaper_item_4524_zh_CN.xml"), "4524") << c.what;
        EXPECT_EQ(pkg::ownedFiles(dest, "4525"),
                  (std::vector<std::string>{"4525/dawn.qjm", "software/wallpaper/wallpaper_item_4525_zh_CN.xml"}))
            << c.what;
        before = listingBut(dest, "4525");
    }
    std::cout << "[figures] entries spelt another way: " << refused << " of " << std::size(cases) << " refused\n";
}

// A genuine archive installs whatever names its own folders use: an
// all-digit name is a package's folder only where the layout puts package
// folders (at the top and below "res"), and folder entries of the folders
// packages share are taken as they are.
TEST_F(UnzipTest, GenuineArchivesInstallWhateverTheirFoldersAreNamed) {
    namespace pkg = sdk::package;
    UnzipLimits as9100;
    as9100.ownerId = "9100";
    const struct Case {
        const char* what;
        std::vector<ArchiveEntry> entries;
        const char* owned;  // one file it owns after, where it lies
    } cases[] = {
        {"frames in a numbered folder", {file("res/anim/1/frame.qjb"), file("res/anim/2/frame.qjb")},
         ".apart/9100/res/anim/1/frame.qjb"},
        {"a year as a folder name", {file("art/2024/sky.qjb")}, ".apart/9100/art/2024/sky.qjb"},
        {"numbered folders in its own folder", {file("9100/frames/1/f.qjb"), file("res/9100/12/b.qjb")}, "9100/frames/1/f.qjb"},
        {"folder entries of the shared folders",
         {{"res/", "", ArchiveEntry::Directory},
          {"software/", "", ArchiveEntry::Directory},
          {"software/wallpaper/", "", ArchiveEntry::Directory},
          {"9100/", "", ArchiveEntry::Directory},
          {"res/anim/7/", "", ArchiveEntry::Directory},
          file("software/wallpaper/wallpaper_item_9100_zh_CN.xml", "<w/>")},
         "software/wallpaper/wallpaper_item_9100_zh_CN.xml"},
        {"names spelt loosely, written as checked", {file("res//anim/./3/frame.qjb", "three")},
         ".apart/9100/res/anim/3/frame.qjb"},
    };
    int installed = 0;
    for (const Case& c : cases) {
        ASSERT_TRUE(catalogueserver::writeArchive(archive, c.entries)) << c.what;
        std::string reason;
        const bool ok = TalvoZipUtils::unzipFileToPath(archive, dest, as9100, &reason);
        EXPECT_TRUE(ok) << c.what << ": " << reason;
        std::cout << "[figures] " << c.what << ": " << (ok ? "installs" : "REFUSED (" + reason + ")") << "\n";
        installed += ok;
        EXPECT_TRUE(exists(dest + "/" + c.owned)) << c.what;
        EXPECT_EQ(ownerIdOf(dest, c.owned), "9100") << c.what;
    }
    EXPECT_EQ(talvotest::readAll(dest + "/.apart/9100/res/anim/3/frame.qjb"), "three");
    std::cout << "[figures] genuine archives: " << installed << " of " << std::size(cases) << " installed\n";
}

// One package's download never decides whether another's installs: a
// name outside the id folders that two packages both ship (or that an
// older install recorded in the packages root) leaves each with its own
// content, and 4524's download installs after.
TEST_F(UnzipTest, NamesTwoPackagesShipLeaveEachItsOwn) {
    UnzipLimits as4524, as4525, as4526;
    as4524.ownerId = "4524";
    as4525.ownerId = "4525";
    as4526.ownerId = "4526";
    const struct Row {
        const char* what;
        const char* first;   // the name 4525's archive carries first
        const char* second;  // the name 4526's genuine archive carries
    } rows[] = {
        {"the same file", "res/anim/1/frame.qjb", "res/anim/1/frame.qjb"},
        {"another file in the same folder", "res/anim/1/frame.qjb", "res/anim/1/other.qjb"},
        {"the same name in other letters, another file here", "res/anim/1/FRAME.qjb", "res/anim/1/frame.qjb"},
        {"a file at the top", "common.qjb", "common.qjb"},
        {"a file an older install recorded in the packages root", "res/art/moon.qjb", "res/art/moon.qjb"},
        {"a file beside one an older install recorded", "res/art/moon.qjb", "res/art/planted.qjb"},
    };
    int installed = 0, row = 0;
    for (const Row& r : rows) {
        const std::string root = dest + "/row" + std::to_string(row++);
        // An older install laid its file in the packages root and recorded it.
        talvotest::writeAll(root + "/res/art/moon.qjb", "4524's moon");
        ASSERT_TRUE(sdk::package::recordOwnedFiles(root, "4524", {"res/art/moon.qjb"}));
        ASSERT_TRUE(catalogueserver::writeArchive(
            archive, {file("4525/dawn.qjm"), file("software/wallpaper/wallpaper_item_4525_zh_CN.xml"),
                      file(r.first, "4525's")}));
        std::string reason;
        ASSERT_TRUE(TalvoZipUtils::unzipFileToPath(archive, root, as4525, &reason)) << r.what << ": " << reason;
        ASSERT_TRUE(catalogueserver::writeArchive(
            archive, {file("4526/audio.qjm"), file("software/wallpaper/wallpaper_item_4526_zh_CN.xml"),
                      file(r.second, "4526's")}));
        const bool ok = TalvoZipUtils::unzipFileToPath(archive, root, as4526, &reason);
        EXPECT_TRUE(ok) << r.what << ": " << reason;
        installed += ok;
        std::cout << "[figures] " << r.what << ": 4526's genuine archive " << (ok ? "installs" : "REFUSED (" + reason + ")")
                  << "\n";
        EXPECT_EQ(talvotest::readAll(root + "/.apart/4525/" + r.first), "4525's") << r.what;
        EXPECT_EQ(talvotest::readAll(root + "/.apart/4526/" + r.second), "4526's") << r.what;
        EXPECT_EQ(talvotest::readAll(root + "/res/art/moon.qjb"), "4524's moon") << r.what;
        EXPECT_EQ(ownerIdOf(root, "res/art/moon.qjb"), "4524") << r.what;
        EXPECT_FALSE(exists(root + "/" + r.second) && r.second != std::string("res/art/moon.qjb")) << r.what;
        ASSERT_TRUE(catalogueserver::writeArchive(
            archive, {file("4524/night.qjm"), file("software/wallpaper/wallpaper_item_4524_zh_CN.xml")}));
        EXPECT_TRUE(TalvoZipUtils::unzipFileToPath(archive, root, as4524, &reason)) << r.what << ": " << reason;
    }
    std::cout << "[figures] genuine archives after a squatting one: " << installed << " of " << std::size(rows)
              << " installed\n";
}
