// The packages a run installs from --packages are laid on the device as
// that folder holds them: a file gone from a package goes from the
// device, a changed file replaces its copy whatever its time, and what
// the folder does not hold (another package, a package's data) stays.
#include "EAGL/EAGLContext.h"
#include "HostRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <utime.h>

namespace {

struct Laid {
    const char* name;
    const char* path;      // below the device root
    const char* contents;  // nullptr: not there
};

void PrintTo(const Laid& c, std::ostream* os) { *os << c.name; }

const char kPackages[] = "Documents/Talvo/";

// What the device holds after the second run, the packages folder having
// changed since the first.
const Laid kLaid[] = {
    {"FileGoneFromThePackage", "Documents/Talvo/7302/old.qjm", nullptr},
    {"OlderEditReplacesTheCopy", "Documents/Talvo/7302/notes/edit.txt", "second"},
    {"FolderGoneFromThePackage", "Documents/Talvo/res/7302", nullptr},
    {"KeptApartFileGoes", "Documents/Talvo/.apart/7302", nullptr},
    {"NewFileArrives", "Documents/Talvo/7302/new.txt", "new"},
    {"RecordListsWhatTheFolderHolds", "Documents/Talvo/.owners/7302",
     "7302/new.txt\n7302/notes/edit.txt\n7302/sky.qjb\nsoftware/wallpaper/wallpaper_item_7302_zh_CN.xml\n"},
    {"DevicesOwnPackageStays", "Documents/Talvo/7399/a.txt", "the device's"},
    {"DataFolderStays", "Library/Talvo/PackageData/7302/save.txt", "saved"},
    {"SharedScriptsStay", "Documents/Talvo/script/mine.qjm", "the device's"},
};

bool exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// Both runs, once for every row.
struct Runs {
    std::string device;
    std::string log;
    bool ran = false;
};

Runs& runsOnce() {
    static Runs runs;
    if (runs.ran) return runs;
    runs.ran = true;
    const std::string root = talvotest::freshFolder("plugin-package-install");
    const std::string mine = root + "/mine/";
    runs.device = root + "/device/";
    EXPECT_EQ(std::system(("mkdir -p " + talvotest::shellQuoted(mine) + " && cp -r " +
                           talvotest::shellQuoted(std::string(TALVO_PACKAGES_DIR) + "/script") + " " +
                           talvotest::shellQuoted(mine))
                              .c_str()),
              0);
    talvotest::writeAll(mine + "software/wallpaper/wallpaper_item_7302_zh_CN.xml",
                        "<beans><bean name=\"wallpaper_source\"><property name=\"id\" value=\"7302\"/>"
                        "<property name=\"resourceList\"><list><bean name=\"wallpaper_resource\">"
                        "<property name=\"type\" value=\"background\"/><property name=\"id\" value=\"1\"/>"
                        "<property name=\"image\"><bean><property name=\"path\" value=\"7302/sky.png.png\"/></bean>"
                        "</property></bean></list></property></bean></beans>\n");
    talvotest::writeAll(mine + "7302/sky.qjb", talvotest::readAll(std::string(TALVO_PACKAGES_DIR) + "/4530/sea.qjb"));
    talvotest::writeAll(mine + "7302/old.qjm", "old");
    talvotest::writeAll(mine + "7302/notes/edit.txt", "first");
    talvotest::writeAll(mine + "res/7302/gone/a.txt", "a");
    hostrun::choosePackage(runs.device, "7302");
    const std::string host = talvotest::shellQuoted(TALVO_SPRINGBOARD) + " --device-root " +
                             talvotest::shellQuoted(runs.device) + " --frames 1 --packages " +
                             talvotest::shellQuoted(mine);
    const hostrun::Run first = hostrun::run(host, root + "/first.txt");
    EXPECT_TRUE(first.exitedWith(0)) << first.log;
    EXPECT_EQ(talvotest::readAll(runs.device + kPackages + "7302/old.qjm"), "old") << first.log;
    // Since then: an earlier download's kept-apart file, a package and a
    // shared script only the device has, and what the package saved.
    talvotest::writeAll(runs.device + kPackages + ".apart/7302/res/anim/f.qjb", "kept apart");
    talvotest::writeAll(runs.device + kPackages + "software/wallpaper/wallpaper_item_7399_zh_CN.xml", "<beans/>");
    talvotest::writeAll(runs.device + kPackages + "7399/a.txt", "the device's");
    talvotest::writeAll(runs.device + kPackages + "script/mine.qjm", "the device's");
    talvotest::writeAll(runs.device + "Library/Talvo/PackageData/7302/save.txt", "saved");
    // The folder changes: a file and a folder go, a file comes, and an
    // edit keeps a time older than the device's copy, as cp -p, tar and
    // unzip keep it.
    std::remove((mine + "7302/old.qjm").c_str());
    EXPECT_EQ(std::system(("rm -r " + talvotest::shellQuoted(mine + "res/7302")).c_str()), 0);
    talvotest::writeAll(mine + "7302/new.txt", "new");
    talvotest::writeAll(mine + "7302/notes/edit.txt", "second");
    const struct utimbuf old = {978307200, 978307200};  // 2001
    EXPECT_EQ(utime((mine + "7302/notes/edit.txt").c_str(), &old), 0);
    const hostrun::Run second = hostrun::run(host, root + "/second.txt");
    EXPECT_TRUE(second.exitedWith(0)) << second.log;
    runs.log = second.log;
    return runs;
}

class PackagesFolder : public ::testing::TestWithParam<Laid> {};

}  // namespace

TEST_P(PackagesFolder, IsLaidOnTheDeviceAsItHoldsThem) {
    const Laid& c = GetParam();
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    const Runs& runs = runsOnce();
    const std::string path = runs.device + c.path;
    if (!c.contents) {
        EXPECT_FALSE(exists(path)) << path << "\n" << runs.log;
    } else {
        EXPECT_EQ(talvotest::readAll(path), c.contents) << path << "\n" << runs.log;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, PackagesFolder, ::testing::ValuesIn(kLaid),
                         [](const ::testing::TestParamInfo<Laid>& info) { return std::string(info.param.name); });
