// A downloaded package's update lays the package as its new archive
// holds it: what the old archive shipped and the new one does not (in
// the package's folders or kept apart for it) goes from the disk; another
// package's files stay. An archive without the package's configuration
// is a part of it, and only adds.
#include "AppFixture.h"
#include "ArchiveWriter.h"
#include "Foundation/PackageContract.h"
#include "ProgramRun.h"
#include "TalvoZipUtils.h"

#include <ostream>
#include <string>
#include <sys/stat.h>
#include <vector>

using catalogueserver::ArchiveEntry;
using talvopapers::TalvoZipUtils;
using talvopapers::UnzipLimits;

namespace {

struct Updated {
    const char* name;
    const char* path;      // below the packages root
    const char* contents;  // nullptr: not there
};

void PrintTo(const Updated& c, std::ostream* os) { *os << c.name; }

const char kConfig9300[] = "software/wallpaper/wallpaper_item_9300_zh_CN.xml";

// After 9300's first archive, 9301's, and 9300's update; then an archive
// of 9300 without its configuration, a part of the package, which only
// adds.
const Updated kUpdated[] = {
    {"KeptApartFileNoLongerShippedGoes", ".apart/9300/common.qjb", nullptr},
    {"KeptApartFolderLeftEmptyGoes", ".apart/9300/res/old", nullptr},
    {"KeptApartFileShippedAgainStays", ".apart/9300/res/anim/1/frame.qjb", "frame 2"},
    {"OwnFileNoLongerShippedGoes", "9300/old.qjm", nullptr},
    {"OwnFileShippedAgainIsReplaced", "9300/a.qjm", "a 2"},
    {"ConfigurationIsReplaced", kConfig9300, "<w 2/>"},
    {"AnotherPackagesKeptApartFileStays", ".apart/9301/common.qjb", "9301's"},
    {"APartOnlyAdds", "9300/extra.qjm", "extra"},
    {"RecordListsWhatItsArchivesShip", ".owners/9300",
     "9300/a.qjm\n9300/extra.qjm\nsoftware/wallpaper/wallpaper_item_9300_zh_CN.xml\n"},
};

class PackageUpdate : public apptest::AppTest, public ::testing::WithParamInterface<Updated> {};

}  // namespace

TEST_P(PackageUpdate, LaysThePackageAsItsNewArchiveHoldsIt) {
    const Updated& c = GetParam();
    const std::string dest = root + "/Documents/Talvo";
    const std::string archive = root + "/archive.zip";
    UnzipLimits as9300, as9301;
    as9300.ownerId = "9300";
    as9301.ownerId = "9301";
    const auto install = [&](const std::vector<ArchiveEntry>& entries, const UnzipLimits& limits) {
        ASSERT_TRUE(catalogueserver::writeArchive(archive, entries));
        std::string reason;
        ASSERT_TRUE(TalvoZipUtils::unzipFileToPath(archive, dest, limits, &reason)) << reason;
    };
    install({{kConfig9300, "<w/>"}, {"9300/a.qjm", "a"}, {"9300/old.qjm", "old"}, {"common.qjb", "9300's"},
             {"res/old/x.qjb", "x"}, {"res/anim/1/frame.qjb", "frame"}},
            as9300);
    install({{"software/wallpaper/wallpaper_item_9301_zh_CN.xml", "<w/>"}, {"common.qjb", "9301's"}}, as9301);
    install({{kConfig9300, "<w 2/>"}, {"9300/a.qjm", "a 2"}, {"res/anim/1/frame.qjb", "frame 2"}}, as9300);
    install({{"9300/extra.qjm", "extra"}}, as9300);
    const std::string path = dest + "/" + c.path;
    if (!c.contents) {
        struct stat st;
        EXPECT_NE(lstat(path.c_str(), &st), 0) << path;
    } else {
        EXPECT_EQ(talvotest::readAll(path), c.contents) << path;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, PackageUpdate, ::testing::ValuesIn(kUpdated),
                         [](const ::testing::TestParamInfo<Updated>& info) { return std::string(info.param.name); });
