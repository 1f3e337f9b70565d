// Archive unpacking: what lands, and what is refused without a trace.
#include "AppFixture.h"
#include "ArchiveWriter.h"
#include "Foundation/PackageContract.h"
#include "LogCapture.h"
#include "ProgramRun.h"
#include "TalvoZipUtils.h"

#include <dirent.h>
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
