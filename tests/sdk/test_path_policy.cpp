// The one path policy: normalising, following links as the system does,
// fixed read roots, the one writable folder, the settings files hidden.
#include "Foundation/PackageContract.h"
#include "Foundation/PackageOwner.h"
#include "Foundation/PathPolicy.h"
#include "Foundation/SDKPaths.h"
#include "Foundation/SDKSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void writeText(const std::string& path, const std::string& text) {
    sdk::createDirectories(sdk::parentDirectory(path));
    std::ofstream(path) << text;
}

class PathPolicyTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tmp = std::getenv("TALVO_TEST_TMP");
        top = std::string(tmp ? tmp : "/tmp") + "/path-policy-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        ASSERT_EQ(0, std::system(("rm -rf '" + top + "'").c_str()));
        // Real paths throughout: the temporary folder may itself be a link.
        sdk::createDirectories(top);
        top = sdk::resolvePath(top);
        bundle = top + "/bundle";
        packages = top + "/packages";
        data = top + "/data/4524";
        outside = top + "/outside";
        for (const std::string& d : {bundle, packages + "/4524", packages + "/script", data, outside})
            sdk::createDirectories(d);
        writeText(bundle + "/TalvoSettings.conf", "secret.key = 1\n");
        writeText(bundle + "/spark.png", "png");
        writeText(packages + "/4524/night.qjm", "-- night");
        writeText(packages + "/4525/dawn.qjm", "-- dawn");
        writeText(outside + "/secret.txt", "secret");
        sdk::setBundleRoot(bundle);
        sdk::setWritableRoot(data);
        sdk::setReadRoots({packages + "/4524", packages + "/script", data});
    }
    void TearDown() override {
        sdk::setReadRoots({});
        sdk::setBundleRoot("");
        sdk::setWritableRoot("");
    }
    std::string top, bundle, packages, data, outside;
};

}  // namespace

TEST(PathPolicyNames, NormalisingAndLeaving) {
    struct Case {
        const char* path;
        const char* normal;
        bool leaves;
    };
    const Case cases[] = {
        {"a/b/../c", "a/c", false},      {"a//./b/", "a/b", false},     {"../a", "../a", true},
        {"a/../../b", "../b", true},     {"a/..", ".", false},          {"/x/../../etc", "/etc", true},
        {"/", "/", true},                {"./a/./b", "a/b", false},     {"a/b/../../..", "..", true},
        {"..hidden/file", "..hidden/file", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.normal, sdk::normalisePath(c.path)) << c.path;
        EXPECT_EQ(c.leaves, sdk::leavesFolder(c.path)) << c.path;
    }
    EXPECT_TRUE(sdk::isInsideFolder("/a/b", "/a"));
    EXPECT_TRUE(sdk::isInsideFolder("/a/b", "/a/"));
    EXPECT_TRUE(sdk::isInsideFolder("/a", "/a/"));
    EXPECT_FALSE(sdk::isInsideFolder("/ab", "/a"));
    EXPECT_FALSE(sdk::isInsideFolder("", "/a"));
}

TEST_F(PathPolicyTest, LinksAreFollowedAsTheSystemDoes) {
    // A link inside a root whose ".." climbs from where the link points:
    // lexically "4524/up/../secret.txt" would stay in the package.
    ASSERT_EQ(0, symlink((outside + "/deeper").c_str(), (packages + "/4524/up").c_str()));
    sdk::createDirectories(outside + "/deeper");
    EXPECT_EQ(outside + "/secret.txt", sdk::resolvePath(packages + "/4524/up/../secret.txt"));
    EXPECT_EQ("", sdk::readablePath(packages + "/4524/up/../secret.txt"));
    // Relative link targets resolve against the link's folder.
    ASSERT_EQ(0, symlink("night.qjm", (packages + "/4524/alias.qjm").c_str()));
    EXPECT_EQ(packages + "/4524/night.qjm", sdk::readablePath(packages + "/4524/alias.qjm"));
    // Parts past a missing one are taken lexically.
    EXPECT_EQ(packages + "/4524/new/file", sdk::resolvePath(packages + "/4524/missing/../new/file"));
    // A loop of links resolves to nothing.
    ASSERT_EQ(0, symlink("loop-b", (packages + "/4524/loop-a").c_str()));
    ASSERT_EQ(0, symlink("loop-a", (packages + "/4524/loop-b").c_str()));
    EXPECT_EQ("", sdk::resolvePath(packages + "/4524/loop-a"));
    EXPECT_EQ("", sdk::readablePath(packages + "/4524/loop-a"));
    EXPECT_EQ("", sdk::resolvePath("relative/name"));
}

TEST_F(PathPolicyTest, OnlyTheFixedRootsAreReadable) {
    struct Case {
        std::string path;
        bool readable;
    };
    const Case cases[] = {
        {packages + "/4524/night.qjm", true},
        {packages + "/script", true},
        {bundle + "/spark.png", true},
        {data + "/save.txt", true},
        {packages + "/4525/dawn.qjm", false},  // another package
        {packages, false},                       // the packages root itself
        {packages + "/4524/../4525/dawn.qjm", false},
        {outside + "/secret.txt", false},
        {"/etc/passwd", false},
        {"/proc/self/environ", false},
        {"/", false},
        {"night.qjm", false},  // relative names are never checked here
    };
    for (const Case& c : cases) EXPECT_EQ(c.readable, !sdk::readablePath(c.path).empty()) << c.path;
    EXPECT_TRUE(sdk::isReadableFolder(packages + "/script/local"));
    EXPECT_FALSE(sdk::isReadableFolder("/"));
    EXPECT_FALSE(sdk::isReadableFolder(packages + "/4525"));
}

TEST_F(PathPolicyTest, SettingsFilesStayHiddenUnderEveryName) {
    EXPECT_EQ("", sdk::readablePath(bundle + "/TalvoSettings.conf"));
    EXPECT_EQ("", sdk::readablePath(bundle + "/./sub/../TalvoSettings.conf"));
    ASSERT_EQ(0, symlink((bundle + "/TalvoSettings.conf").c_str(), (packages + "/4524/s.conf").c_str()));
    EXPECT_EQ("", sdk::readablePath(packages + "/4524/s.conf"));
    // A second hard link inside a package is the same file.
    if (link((bundle + "/TalvoSettings.conf").c_str(), (packages + "/4524/hard.conf").c_str()) == 0) {
        EXPECT_EQ("", sdk::readablePath(packages + "/4524/hard.conf"));
    }
    // The file named by TALVO_SETTINGS too, wherever it lies.
    writeText(data + "/extra.conf", "k = v\n");
    setenv("TALVO_SETTINGS", (data + "/extra.conf").c_str(), 1);
    EXPECT_EQ("", sdk::readablePath(data + "/extra.conf"));
    EXPECT_EQ("", sdk::writablePath(data + "/extra.conf"));
    unsetenv("TALVO_SETTINGS");
    EXPECT_NE("", sdk::readablePath(data + "/extra.conf"));
    // The roots and settings files are resolved when the package starts; a
    // settings file replaced since (a new file under its name) is still
    // found through a hard link made to it afterwards.
    writeText(bundle + "/TalvoSettings.conf.new", "secret.key = 2\n");
    ASSERT_EQ(0, rename((bundle + "/TalvoSettings.conf.new").c_str(), (bundle + "/TalvoSettings.conf").c_str()));
    if (link((bundle + "/TalvoSettings.conf").c_str(), (packages + "/4524/hard2.conf").c_str()) == 0) {
        EXPECT_EQ("", sdk::readablePath(packages + "/4524/hard2.conf"));
    }
}

// A root named through a link is walked from what it resolved to when the
// roots were set; what lies below it is still looked at on every open: a
// link made there later, and ".." out of it, are followed as the system
// follows them.
TEST_F(PathPolicyTest, PathsBelowARootNamedThroughALinkAreWalkedFromIt) {
    ASSERT_EQ(0, symlink((packages + "/4524").c_str(), (top + "/current").c_str()));
    sdk::setReadRoots({top + "/current", data});
    EXPECT_EQ(packages + "/4524/night.qjm", sdk::readablePath(top + "/current/night.qjm"));
    EXPECT_EQ(packages + "/4524/night.qjm", sdk::readablePath(top + "/current/./x/../night.qjm"));
    EXPECT_EQ("", sdk::readablePath(top + "/current/../4525/dawn.qjm"));
    ASSERT_EQ(0, symlink(outside.c_str(), (packages + "/4524/later").c_str()));
    EXPECT_EQ("", sdk::readablePath(top + "/current/later/secret.txt"));
    ASSERT_EQ(0, symlink((bundle + "/TalvoSettings.conf").c_str(), (packages + "/4524/later.conf").c_str()));
    EXPECT_EQ("", sdk::readablePath(top + "/current/later.conf"));
    sdk::setReadRoots({data});
    EXPECT_EQ("", sdk::readablePath(top + "/current/night.qjm"));
}

TEST_F(PathPolicyTest, WritesGoOnlyBelowTheWritableFolder) {
    struct Case {
        std::string path;
        bool writable;
    };
    ASSERT_EQ(0, symlink(outside.c_str(), (data + "/out").c_str()));
    const Case cases[] = {
        {data + "/save.txt", true},
        {data + "/sub/dir/save.txt", true},
        {data, false},                    // the folder itself is no file
        {data + "/../4525/save.txt", false},  // another package's data
        {data + "/out/secret.txt", false},    // a link out of it
        {packages + "/4524/night.qjm", false},
        {packages + "/script/scenecontroller.qjm", false},
        {bundle + "/spark.png", false},
        {"save.txt", false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.writable, !sdk::writablePath(c.path).empty()) << c.path;
}

TEST_F(PathPolicyTest, AReadRootInsideTheWritableFolderStaysReadOnly) {
    // The old layout: packages below the writable folder.
    sdk::setWritableRoot(top);
    EXPECT_EQ("", sdk::writablePath(packages + "/4524/night.qjm"));
    EXPECT_EQ("", sdk::writablePath(packages + "/script/scenecontroller.qjm"));
    EXPECT_NE("", sdk::writablePath(top + "/notes.txt"));
}

// A package's read set is what it owns: its folders by the layout
// ("<id>/", "res/<id>/"), its record's files, the shared scripts and its
// configuration; and of what its configuration names, the files another
// installed package ships, one by one. Nobody's names read nothing.
TEST_F(PathPolicyTest, PackageReadSetFollowsTheConfiguration) {
    namespace pkg = sdk::package;
    for (const char* f : {"res/4528/image/bg.qjb", "res/4528/image/sun.qjb", "res/4528/script/noon.qjm",
                          "res/shared/art.qjb", "res/shared/theirs.qjb", "top.qjb", "4525/dawn.qjm", "4525/other.qjm",
                          "4528/own.qjm", ".apart/4525/kept.qjb",
                          "software/wallpaper/wallpaper_item_4528_zh_CN.xml",
                          "software/wallpaper/wallpaper_item_4525_zh_CN.xml"})
        writeText(packages + "/" + f, "x");
    ASSERT_TRUE(pkg::recordOwnedFiles(packages, "4529", {"res/shared/theirs.qjb"}));
    const sdk::ReadSet set = sdk::packageReadSet(
        packages + "/", "4528",
        {packages + "/res/4528/image/bg.qjb", packages + "/res/4528/script/noon.qjm", packages + "/top.qjb",
         packages + "/4525/dawn.qjm", packages + "/res/shared/art.qjb", packages + "/4525",
         packages + "/.apart/4525/kept.qjb", packages + "/4524/night.qjm"});
    sdk::setReadSet(set);
    const struct {
        const char* file;
        bool readable;
    } cases[] = {
        {"software/wallpaper/wallpaper_item_4528_zh_CN.xml", true},
        {"res/4528/image/bg.qjb", true},
        {"res/4528/image/sun.qjb", true},  // beside a named file
        {"res/4528/script/noon.qjm", true},
        {"4528/own.qjm", true},  // the id's own folder
        {"script/scenecontroller.qjm", true},
        {"top.qjb", false},  // named, at the top of the root: nobody's
        {"4525/dawn.qjm", true},  // named, a file of another installed package
        {"4525/other.qjm", false},  // in the folder named: a configuration names files
        {".apart/4525/kept.qjb", false},  // named, kept apart by another package
        {"res/shared/art.qjb", false},  // named, beside another package's file
        {"res/shared/theirs.qjb", false},
        {"software/wallpaper/wallpaper_item_4525_zh_CN.xml", false},
        {"4524/night.qjm", false},  // named, but 4524 is not installed
        {".owners/4529", false},
    };
    writeText(packages + "/script/scenecontroller.qjm", "-- shared");
    for (const auto& c : cases)
        EXPECT_EQ(c.readable, !sdk::readablePath(packages + "/" + c.file).empty()) << c.file;
    EXPECT_EQ(std::find(set.roots.begin(), set.roots.end(), packages), set.roots.end());
    EXPECT_EQ(std::find(set.roots.begin(), set.roots.end(), packages + "/4525"), set.roots.end());
}

// No folder beyond the package's own is a read root: a package that
// names a file at the top of a shared folder, or anywhere nobody owns,
// reads nothing there but the files its record lists. Of the
// configuration folder and the records it reads its own configuration
// only, whatever it names.
TEST_F(PathPolicyTest, AReadRootNeverHoldsAnotherPackagesFiles) {
    namespace pkg = sdk::package;
    for (const char* f : {"res/pic.qjb", "res/probe.qjm", "res/beside.qjb", "res/mine.qjb", "res/4528/script/noon.qjm",
                          "res/4528/image/bg.qjb", "deep/a/b/theirs.qjb", "deep/named.qjb", "later/9300/x.qjb", "res/9300/x.qjb",
                          "later/named.qjb", "4530/frames/1/f.qjb", "4530/bg.qjb", "4526/audio.qjm",
                          "software/wallpaper/wallpaper_item_4530_zh_CN.xml",
                          "software/wallpaper/wallpaper_item_4525_zh_CN.xml"})
        writeText(packages + "/" + f, "x");
    ASSERT_TRUE(pkg::recordOwnedFiles(packages, "4529", {"deep/a/b/theirs.qjb", "4530/bg.qjb"}));
    // Its own record, with a file planted under another id's folder.
    ASSERT_TRUE(pkg::recordOwnedFiles(packages, "4530", {"res/mine.qjb", "4526/audio.qjm"}));
    const sdk::ReadSet set = sdk::packageReadSet(
        packages, "4530",
        {packages + "/res/pic.qjb", packages + "/res/probe.qjm", packages + "/deep/named.qjb",
         packages + "/later/named.qjb", packages + "/software/wallpaper/wallpaper_item_4525_zh_CN.xml",
         packages + "/.owners/4529"});
    sdk::setReadSet(set);
    const struct {
        const char* file;
        bool readable;
    } cases[] = {
        {"res/pic.qjb", false},    // named at the top of a shared folder
        {"res/probe.qjm", false},  // named
        {"res/mine.qjb", true},   // its record lists it
        {"res/beside.qjb", false},
        {"res/4528/script/noon.qjm", false},  // another package two levels down
        {"res/4528/image/bg.qjb", false},
        {"deep/named.qjb", false},
        {"deep/a/b/theirs.qjb", false},  // recorded by another, three levels down
        {"later/named.qjb", false},
        {"later/9300/x.qjb", false},  // all digits, but no place of a package folder: nobody's
        {"res/9300/x.qjb", false},    // a folder of a package not installed
        {"4530/frames/1/f.qjb", true},  // below its own id, every folder is its own
        {"4530/bg.qjb", true},          // whatever another record says
        {"4526/audio.qjm", false},      // whatever its own record says
        {"software/wallpaper/wallpaper_item_4530_zh_CN.xml", true},
        {"software/wallpaper/wallpaper_item_4525_zh_CN.xml", false},  // named
        {".owners/4529", false},                                      // named
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.readable, !sdk::readablePath(packages + "/" + c.file).empty()) << c.file;
    for (const char* folder : {"/res", "/deep", "/software/wallpaper", "/.owners"})
        EXPECT_EQ(std::find(set.roots.begin(), set.roots.end(), packages + folder), set.roots.end()) << folder;
}

// A name a package keeps apart (one it shipped outside its folders) is
// its own file under that name, whoever else ships it or lays it in the
// packages root; it reads no other package's copy, and a folder it keeps
// apart may be a search path.
TEST_F(PathPolicyTest, ANameKeptApartIsThePackagesOwnFile) {
    const std::string name = "res/anim/1/frame.qjb";
    writeText(packages + "/" + name, "nobody's");
    writeText(packages + "/.apart/4530/" + name, "4530's");
    writeText(packages + "/.apart/4529/" + name, "4529's");
    for (const char* id : {"4530", "4529"}) {
        SCOPED_TRACE(id);
        sdk::setReadSet(sdk::packageReadSet(packages, id, {packages + "/" + name}));
        EXPECT_EQ(sdk::readablePath(packages + "/" + name), packages + "/.apart/" + id + "/" + name);
        EXPECT_EQ(sdk::readablePath(packages + "/res/anim/1/./frame.qjb"), packages + "/.apart/" + id + "/" + name);
        const std::string other = std::string(id) == "4530" ? "4529" : "4530";
        EXPECT_EQ(sdk::readablePath(packages + "/.apart/" + other + "/" + name), "");
        EXPECT_EQ(sdk::readablePath(packages + "/res/anim/1/other.qjb"), "");
        EXPECT_TRUE(sdk::isReadableFolder(packages + "/res/anim"));
        EXPECT_FALSE(sdk::isReadableFolder(packages));
        EXPECT_FALSE(sdk::isReadableFolder(packages + "/software"));
        EXPECT_FALSE(sdk::isReadableFolder(packages + "/4524"));
    }
    // With no package running, the name is nobody's.
    sdk::setReadRoots({packages + "/4524", packages + "/script"});
    EXPECT_EQ(sdk::readablePath(packages + "/" + name), "");
}

// The contract's names: ids, configuration paths and their inverse.
// A file opened for reading is the one readablePath names, checked on
// the open descriptor: the same file (device and inode) where the policy
// names an ordinary file, refused where it names nothing, a folder where
// it names one; a file that is not there fails as an open fails. Names
// with links, ".." and kept-apart copies go the same way as plain ones,
// and a pipe is refused without waiting for its other end.
TEST_F(PathPolicyTest, AFileOpenedForReadingIsTheOneThePolicyNames) {
    const std::string name = "res/anim/1/frame.qjb";
    writeText(packages + "/" + name, "nobody's");
    writeText(packages + "/.apart/4524/" + name, "4524's");
    writeText(packages + "/4524/sub/deep.qjm", "-- deep");
    ASSERT_EQ(0, symlink("night.qjm", (packages + "/4524/alias.qjm").c_str()));
    ASSERT_EQ(0, symlink((outside + "/deeper").c_str(), (packages + "/4524/up").c_str()));
    sdk::createDirectories(outside + "/deeper");
    ASSERT_EQ(0, symlink((bundle + "/TalvoSettings.conf").c_str(), (packages + "/4524/s.conf").c_str()));
    ASSERT_EQ(0, symlink((packages + "/4524").c_str(), (top + "/current").c_str()));
    ASSERT_EQ(0, mkfifo((packages + "/4524/pipe").c_str(), 0600));
    sdk::ReadSet set = sdk::packageReadSet(packages, "4524", {packages + "/" + name});
    set.roots.push_back(top + "/current");
    sdk::setReadSet(set);
    const std::string paths[] = {
        packages + "/4524/night.qjm",
        packages + "/4524/sub/deep.qjm",
        packages + "/4524/sub/../night.qjm",
        packages + "/4524/./night.qjm",
        packages + "/4524//night.qjm",
        packages + "/4524/alias.qjm",
        packages + "/4524/up/../secret.txt",
        packages + "/4524/s.conf",
        bundle + "/TalvoSettings.conf",
        bundle + "/spark.png",
        packages + "/" + name,
        packages + "/4525/dawn.qjm",
        packages + "/4524/missing.qjm",
        packages + "/4524/sub",
        packages + "/4524/pipe",
        top + "/current/night.qjm",
        outside + "/secret.txt",
        "/etc/passwd",
        "night.qjm",
    };
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        const std::string named = sdk::readablePath(path);
        const sdk::ReadableFile file = sdk::openReadable(path);
        struct stat st;
        const bool exists = !named.empty() && stat(named.c_str(), &st) == 0;
        if (named.empty() || (exists && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))) {
            EXPECT_EQ(file.fd, -1);
            EXPECT_EQ(file.path, "");
            continue;
        }
        EXPECT_EQ(file.path, named);
        if (!exists) {
            EXPECT_EQ(file.fd, -1);
            EXPECT_EQ(file.error, ENOENT);
        } else if (S_ISDIR(st.st_mode)) {
            EXPECT_EQ(file.fd, -1);
            EXPECT_TRUE(file.folder);
        } else {
            ASSERT_GE(file.fd, 0);
            struct stat opened;
            ASSERT_EQ(fstat(file.fd, &opened), 0);
            EXPECT_EQ(opened.st_dev, st.st_dev);
            EXPECT_EQ(opened.st_ino, st.st_ino);
            close(file.fd);
        }
    }
    // The kept-apart copy is the one read.
    EXPECT_EQ(sdk::openReadable(packages + "/" + name).path, packages + "/.apart/4524/" + name);
}

TEST(PackageContract, IdsAndConfigurationPaths) {
    namespace pkg = sdk::package;
    for (const char* id : {"4524", "0", "123456789012345678"}) EXPECT_TRUE(pkg::isPackageId(id)) << id;
    for (const char* id : {"", "-1", "4525 ", "../4524", "1234567890123456789", "a1"})
        EXPECT_FALSE(pkg::isPackageId(id)) << id;
    EXPECT_EQ(pkg::configPath("/p/", "4524"), "/p/software/wallpaper/wallpaper_item_4524_zh_CN.xml");
    EXPECT_EQ(pkg::configPath("/p", "4524"), "/p/software/wallpaper/wallpaper_item_4524_zh_CN.xml");
    std::string id;
    EXPECT_TRUE(pkg::isConfigRelativePath(pkg::configRelativePath("9100"), &id));
    EXPECT_EQ(id, "9100");
    for (const char* other : {"software/wallpaper/wallpaper_item__zh_CN.xml", "software/wallpaper/wallpaper_item_x_zh_CN.xml",
                              "4524/wallpaper_item_4524_zh_CN.xml"})
        EXPECT_FALSE(pkg::isConfigRelativePath(other, nullptr)) << other;
}

// Every name of a package path is made canonical in one place: each way
// of spelling a path either collapses to one canonical path or is refused.
TEST(PackagePath, EveryNameHasOneCanonicalForm) {
    const struct {
        std::string name;
        const char* canonical;  // "" when refused
        bool folder;
    } cases[] = {
        {"software/wallpaper/wallpaper_item_4524_zh_CN.xml", "software/wallpaper/wallpaper_item_4524_zh_CN.xml", false},
        {"software//wallpaper/wallpaper_item_4524_zh_CN.xml", "software/wallpaper/wallpaper_item_4524_zh_CN.xml", false},
        {"./software/./wallpaper//wallpaper_item_4524_zh_CN.xml", "software/wallpaper/wallpaper_item_4524_zh_CN.xml", false},
        {"4526/", "4526", true},
        {"4526//.//", "4526", true},
        {"res/anim/1/frame.qjb", "res/anim/1/frame.qjb", false},
        {"", "", false},
        {"/", "", false},
        {"./", "", false},
        {"/4524/night.qjm", "", false},
        {"4524/../4525/dawn.qjm", "", false},
        {"..", "", false},
        {"a\\b", "", false},
        {"a\nb", "", false},
        {std::string("a\0b", 3), "", false},
        {std::string(256, 'x'), "", false},
        {std::string(255, 'x'), "", false},  // a part as long as the file system takes: kept
        {std::string(600, 'x') + "/" + std::string(600, 'y'), "", false},
    };
    for (const auto& c : cases) {
        const sdk::package::PackagePath p = sdk::package::canonicalPath(c.name);
        const std::string expected = c.name == std::string(255, 'x') ? c.name : c.canonical;
        EXPECT_EQ(p.path, expected) << c.name;
        EXPECT_EQ(p.ok(), !expected.empty()) << c.name;
        if (p.ok()) {
            EXPECT_EQ(p.folder, c.folder) << c.name;
        }
    }
    EXPECT_EQ(sdk::package::canonicalPathBelow("/p/", "/p//4524/./night.qjm").path, "4524/night.qjm");
    EXPECT_FALSE(sdk::package::canonicalPathBelow("/p", "/pq/4524").ok());
    EXPECT_FALSE(sdk::package::canonicalPathBelow("/p", "/p").ok());
}

// One function names the owner of a canonical path: a package's folder
// only where the layout puts package folders, a configuration by its
// name, the shared folders, then the records; names as the file system
// compares them, byte for byte.
TEST_F(PathPolicyTest, EveryPathHasOneOwner) {
    namespace pkg = sdk::package;
    ASSERT_TRUE(pkg::recordOwnedFiles(packages, "4524", {"res/art/moon.qjb", "4525/claimed.qjm"}));
    const pkg::PackageOwners owners(packages);
    using By = pkg::PathOwner::By;
    const struct {
        const char* path;
        pkg::PathOwner::Kind kind;
        const char* id;
        pkg::PathOwner::By by;
    } cases[] = {
        {"4524/night.qjm", pkg::PathOwner::Package, "4524", By::Layout},
        {"4526", pkg::PathOwner::Package, "4526", By::Layout},
        {"res/4528/script/noon.qjm", pkg::PathOwner::Package, "4528", By::Layout},
        {"RES/4528", pkg::PathOwner::Nobody, "", By::Nothing},
        {"Res/4524/night.qjm", pkg::PathOwner::Nobody, "", By::Nothing},
        {".apart/4525/res/anim/1/frame.qjb", pkg::PathOwner::Package, "4525", By::KeptApart},
        {".apart/x", pkg::PathOwner::Shared, ".apart", By::Nothing},
        {"4525/claimed.qjm", pkg::PathOwner::Package, "4525", By::Layout},  // whatever a record says
        {"software/wallpaper/wallpaper_item_4524_zh_CN.xml", pkg::PathOwner::Package, "4524", By::Configuration},
        {"Software/WallPaper/wallpaper_item_4526_ZH_CN.XML", pkg::PathOwner::Nobody, "", By::Nothing},
        {"software/wallpaper/WALLPAPER_ITEM_4526_zh_CN.xml", pkg::PathOwner::Shared, "software", By::Nothing},
        {"res/art/moon.qjb", pkg::PathOwner::Package, "4524", By::Record},
        {"res/ART/Moon.qjb", pkg::PathOwner::Nobody, "", By::Nothing},
        {"res/anim/1/frame.qjb", pkg::PathOwner::Nobody, "", By::Nothing},
        {"art/2024/sky.qjb", pkg::PathOwner::Nobody, "", By::Nothing},
        {"keep/kept.txt", pkg::PathOwner::Nobody, "", By::Nothing},
        {"res", pkg::PathOwner::Shared, "res", By::Nothing},
        {"software/wallpaper", pkg::PathOwner::Shared, "software", By::Nothing},
        {"software/wallpaper/index.xml", pkg::PathOwner::Shared, "software", By::Nothing},
        {"software/wallpaper/wallpaper_item_4526_zh_CN.xml/x", pkg::PathOwner::Shared, "software", By::Nothing},
        {"script/local/script_type_background.qjm", pkg::PathOwner::Shared, "script", By::Nothing},
        {".owners/4524", pkg::PathOwner::Shared, ".owners", By::Nothing},
        {".Owners/4524", pkg::PathOwner::Nobody, "", By::Nothing},
        {"wallpaperzf/4524", pkg::PathOwner::Shared, "wallpaperzf", By::Nothing},
    };
    for (const auto& c : cases) {
        const pkg::PathOwner owner = owners.ownerOf(c.path);
        EXPECT_EQ(owner.kind, c.kind) << c.path;
        EXPECT_EQ(owner.id, c.id) << c.path;
        EXPECT_EQ(owner.by, c.by) << c.path;
    }
}
