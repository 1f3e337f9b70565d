// Archive unpacking: what lands, and what is refused without a trace.
#include "AppFixture.h"
#include "ArchiveWriter.h"
#include "Foundation/PackageContract.h"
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
    ASSERT_TRUE(catalogueserver::writeArchive(
        archive, {{"4525/", "", ArchiveEntry::Directory}, file("4525/dawn.qjm", "dawn"),
                  file("software/wallpaper/wallpaper_item_4525_zh_CN.xml", "<w/>"), file("keep/kept.txt", "new")}));
    talvotest::LogCapture log;
    EXPECT_TRUE(TalvoZipUtils::unzipFileToPath(archive, dest));
    EXPECT_TRUE(log.contains("--------unzip success"));
    EXPECT_EQ(talvotest::readAll(dest + "/4525/dawn.qjm"), "dawn");
    EXPECT_EQ(talvotest::readAll(dest + "/software/wallpaper/wallpaper_item_4525_zh_CN.xml"), "<w/>");
    EXPECT_EQ(talvotest::readAll(dest + "/keep/kept.txt"), "new");
    // Folders shared with earlier packages take the new files beside theirs.
    ASSERT_TRUE(catalogueserver::writeArchive(archive, {file("software/wallpaper/wallpaper_item_9001_zh_CN.xml")}));
    EXPECT_TRUE(TalvoZipUtils::unzipFileToPath(archive, dest));
    EXPECT_TRUE(exists(dest + "/software/wallpaper/wallpaper_item_4525_zh_CN.xml"));
    EXPECT_TRUE(exists(dest + "/software/wallpaper/wallpaper_item_9001_zh_CN.xml"));
}

TEST_F(UnzipTest, RefusedArchivesChangeNothing) {
    std::string good = catalogueserver::archiveBytes({file("a/one.txt"), file("a/two.txt")});
    std::string zeros(4u << 20, '\0');
    struct Case {
        const char* what;
        std::vector<ArchiveEntry> entries;
        std::string rawBytes;  // used instead of entries when set
        UnzipLimits limits;
    };
    UnzipLimits plain;
    UnzipLimits protectedScripts;
    protectedScripts.refusedTopFolders = {"script", "wallpaperzf"};
    UnzipLimits three;
    three.maxEntries = 3;
    UnzipLimits small;
    small.maxTotalBytes = 1000;
    // Installed before: 4524 from its archive (its files recorded as its
    // own), 4525 laid out by hand with no record. Item 9100's archive may
    // touch neither.
    UnzipLimits as4524 = protectedScripts;
    as4524.ownerId = "4524";
    ASSERT_TRUE(catalogueserver::writeArchive(
        archive, {file("4524/night.qjm", "night"), file("software/wallpaper/wallpaper_item_4524_zh_CN.xml", "<w/>"),
                  file("res/art/moon.qjb", "moon")}));
    ASSERT_TRUE(TalvoZipUtils::unzipFileToPath(archive, dest, as4524));
    talvotest::writeAll(dest + "/software/wallpaper/wallpaper_item_4525_zh_CN.xml", "<w/>");
    talvotest::writeAll(dest + "/4525/dawn.qjm", "dawn");
    UnzipLimits as9100 = protectedScripts;
    as9100.ownerId = "9100";
    std::vector<Case> cases = {
        {"traversal", {file("ok.txt"), file("../evil.txt")}, "", plain},
        {"deep traversal", {file("a/../../evil.txt")}, "", plain},
        {"absolute", {file("/tmp/talvo-evil.txt")}, "", plain},
        {"backslash", {file("..\\evil.txt")}, "", plain},
        {"control character", {file("a\nb.txt")}, "", plain},
        {"symbolic link", {{"link", "/etc", ArchiveEntry::Symlink}, file("link/passwd")}, "", plain},
        {"special file", {{"pipe", "", ArchiveEntry::Fifo}}, "", plain},
        {"encrypted", {{"secret.txt", "hidden", ArchiveEntry::File, true}}, "", plain},
        {"shared scripts", {file("4525/a.qjm"), file("script/local/script_type_background.qjm")}, "",
         protectedScripts},
        {"archive folder", {file("wallpaperzf/4524")}, "", protectedScripts},
        {"another package's script", {file("9100/own.qjm"), file("4524/night.qjm", "evil")}, "", as9100},
        {"another package's configuration", {file("software/wallpaper/wallpaper_item_4524_zh_CN.xml")}, "", as9100},
        {"a configuration laid out by hand", {file("software/wallpaper/wallpaper_item_4525_zh_CN.xml")}, "", as9100},
        {"a file planted in another package's folder", {file("4525/planted.qjm")}, "", as9100},
        {"a file planted for a package not installed", {file("9100/own.qjm"), file("9200/audio.qjm")}, "", as9100},
        {"the same, deeper", {file("res/9200/image/bg.qjb")}, "", as9100},
        {"a file where the folder of a package not installed goes", {file("9200")}, "", as9100},
        {"a file another package owns, any folder", {file("res/art/moon.qjb", "evil")}, "", as9100},
        {"a file beside another package's", {file("res/art/planted.qjb")}, "", as9100},
        {"the ownership records", {file(".owners/4524", "9100/own.qjm")}, "", plain},
        {"too many entries", {file("1"), file("2"), file("3"), file("4")}, "", three},
        {"too many bytes", {file("big", std::string(2000, 'b'))}, "", small},
        {"inflation ratio", {file("zeros", zeros)}, "", plain},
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
        EXPECT_EQ(listing(dest), before) << c.what << ": " << reason;
        EXPECT_EQ(talvotest::readAll(dest + "/keep/kept.txt"), "old") << c.what;
    }
    EXPECT_FALSE(exists(root + "/Documents/evil.txt"));
    EXPECT_FALSE(exists("/tmp/talvo-evil.txt"));
    EXPECT_EQ(talvotest::readAll(dest + "/4524/night.qjm"), "night");
    EXPECT_EQ(sdk::package::ownerOf(dest, "4524/night.qjm"), "4524");
}

// What a package installs is recorded as its own: its own update lands,
// a file nobody recorded may be taken over, and the record lists both.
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
              (std::vector<std::string>{"keep/kept.txt", "res/9100/image/a.qjb",
                                        "software/wallpaper/wallpaper_item_9100_zh_CN.xml"}));
    EXPECT_EQ(sdk::package::ownerOf(dest, "keep/kept.txt"), "9100");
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
    EXPECT_EQ(sdk::package::ownerOf(dest, "9200/audio.qjm"), "9200");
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
    } cases[] = {
        {"another package's configuration behind \"//\"",
         {file("4525/dawn.qjm"), file("software//wallpaper/wallpaper_item_4524_zh_CN.xml", "<w id=4525/>")}},
        {"the same, the other folder", {file("software/wallpaper//wallpaper_item_4524_zh_CN.xml", "<w id=4525/>")}},
        {"the same behind \"./\"", {file("./software/wallpaper/wallpaper_item_4524_zh_CN.xml", "<w id=4525/>")}},
        {"the same behind \"/./\"", {file("software/./wallpaper/wallpaper_item_4524_zh_CN.xml", "<w id=4525/>")}},
        {"the same in capitals", {file("SOFTWARE/wallpaper/WALLPAPER_ITEM_4524_zh_cn.xml", "<w id=4525/>")}},
        {"the configuration of a package not installed", {file("software//wallpaper/wallpaper_item_4526_zh_CN.xml")}},
        {"a file of the shared configuration folder", {file("software/wallpaper/index.xml")}},
        {"the folder of a package not installed", {{"4526/", "", ArchiveEntry::Directory}}},
        {"the same below res", {{"res/4526/", "", ArchiveEntry::Directory}}},
        {"a folder where another package's configuration goes",
         {{"software/wallpaper/wallpaper_item_4526_zh_CN.xml/", "", ArchiveEntry::Directory}}},
        {"a folder in the shared scripts", {{"script/local/", "", ArchiveEntry::Directory}}},
        {"the shared configuration folder in other letters", {{"./SOFTWARE/wallpaper/", "", ArchiveEntry::Directory}}},
        {"the ownership records in other letters", {file(".Owners/4524", "4525/dawn.qjm")}},
        {"the folder of package folders as a file", {file("res")}},
    };
    std::vector<std::string> before = listing(dest);
    int refused = 0;
    for (const Case& c : cases) {
        ASSERT_TRUE(catalogueserver::writeArchive(archive, c.entries)) << c.what;
        std::string reason;
        const bool ok = TalvoZipUtils::unzipFileToPath(archive, dest, as4525, &reason);
        EXPECT_FALSE(ok) << c.what;
        refused += !ok;
        EXPECT_EQ(listing(dest), before) << c.what << ": " << reason;
        EXPECT_EQ(talvotest::readAll(dest + "/software/wallpaper/wallpaper_item_4524_zh_CN.xml"), "<w id=4524/>")
            << c.what;
        std::cout << "[figures] " << c.what << ": " << (ok ? "ACCEPTED" : "refused (" + reason + ")");
        // 4524's genuine download installs after it.
        ASSERT_TRUE(catalogueserver::writeArchive(archive, genuine4524));
        const bool genuine = TalvoZipUtils::unzipFileToPath(archive, dest, as4524, &reason);
        EXPECT_TRUE(genuine) << c.what << ": " << reason;
        std::cout << "; 4524's download " << (genuine ? "installs" : "REFUSED (" + reason + ")") << "\n";
        EXPECT_EQ(pkg::ownerOf(dest, "software/wallpaper/wallpaper_item_4524_zh_CN.xml"), "4524") << c.what;
        before = listing(dest);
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
    as9100.refusedTopFolders = {"script", "wallpaperzf"};
    const struct Case {
        const char* what;
        std::vector<ArchiveEntry> entries;
        const char* owned;  // one file it owns after
    } cases[] = {
        {"frames in a numbered folder", {file("res/anim/1/frame.qjb"), file("res/anim/2/frame.qjb")}, "res/anim/1/frame.qjb"},
        {"a year as a folder name", {file("art/2024/sky.qjb")}, "art/2024/sky.qjb"},
        {"numbered folders in its own folder", {file("9100/frames/1/f.qjb"), file("res/9100/12/b.qjb")}, "9100/frames/1/f.qjb"},
        {"folder entries of the shared folders",
         {{"res/", "", ArchiveEntry::Directory},
          {"software/", "", ArchiveEntry::Directory},
          {"software/wallpaper/", "", ArchiveEntry::Directory},
          {"9100/", "", ArchiveEntry::Directory},
          {"res/anim/7/", "", ArchiveEntry::Directory},
          file("software/wallpaper/wallpaper_item_9100_zh_CN.xml", "<w/>")},
         "software/wallpaper/wallpaper_item_9100_zh_CN.xml"},
        {"names spelt loosely, written as checked", {file("res//anim/./3/frame.qjb", "three")}, "res/anim/3/frame.qjb"},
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
        EXPECT_EQ(pkg::ownerOf(dest, c.owned), "9100") << c.what;
    }
    EXPECT_EQ(talvotest::readAll(dest + "/res/anim/3/frame.qjb"), "three");
    std::cout << "[figures] genuine archives: " << installed << " of " << std::size(cases) << " installed\n";
}
