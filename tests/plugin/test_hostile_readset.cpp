// What a package may read and write, tried as a hostile author would:
// a configuration naming a file at the top of a folder other packages
// share, or another package's configuration; an archive laying files in
// the folder of a package not installed yet; a data folder filled past
// its quota by one big property list or by empty files. Each package is
// played by the engine's wallpaper view in this process; every attempt
// is refused with a log line or a Lua error, and the default package
// plays normally after it.
#include "AppSupport/CPDistributedMessagingCenter.h"
#include "ArchiveWriter.h"
#include "CCLuaEngine.h"
#include "EAGL/EAGLContext.h"
#include "Foundation/DataQuota.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/PackageContract.h"
#include "Foundation/SDKClock.h"
#include "Foundation/SDKPaths.h"
#include "Foundation/SDKSettings.h"
#include "HostilePackageFixture.h"
#include "PluginTestBase.h"
#include "ScriptPackage.h"
#include "TalvoWallpaperView.h"
#include "TalvoZipUtils.h"
#include "UIKit/UIScreen.h"
#include "platform/CCPlatformMacros.h"

#include <filesystem>
#include <functional>
#include <iostream>
#include <iterator>

namespace {

// Every probe of a package prints "[probe] what: refused" or
// "[probe] what: ESCAPED" (an error inside the probe is a refusal).
const char kProbe[] =
    "local function try(what, f)\n"
    "  local ok, escaped = pcall(f)\n"
    "  print('[probe] ' .. what .. ((ok and escaped) and ': ESCAPED' or ': refused'))\n"
    "end\n"
    "local function readable(path) local f = io.open(path, 'rb') if f then f:close() return true end return false end\n";

// The quota of the packages' data folders in this test.
const uint64_t kQuota = 256 << 10;

int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

// What a data folder holds as the quota counts it.
uint64_t dataFolderBytes(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    uint64_t total = 0;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        total += sdk::kEntryCost;
        if (it->is_regular_file(ec)) total += it->file_size(ec);
    }
    return total;
}

}  // namespace

class HostileReadSetTest : public HostilePackageFixture {
protected:
    void SetUp() override {
        HostilePackageFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        useLookBudgets();
        useSetting("lua.memory_limit", std::to_string(96 << 20));
        sdk::writableQuotaLimit().set(kQuota);
    }
    void TearDown() override {
        if (IsSkipped()) return;
        sdk::writableQuotaLimit().reset();
        HostilePackageFixture::TearDown();
    }

public:
    // (The rows' lay-outs use these.)
    // Installs an archive of the package id as a download does; the
    // files come from a folder laid out by lay.
    bool install(const std::string& id, const std::function<void(const std::string&)>& lay, std::string* reason) {
        const std::string staging = root + "/archive-" + id + "/";
        lay(staging);
        const std::string archive = root + "/" + id + ".zip";
        if (!catalogueserver::writeArchive(archive, catalogueserver::entriesFromFolder(staging, ""))) return false;
        talvopapers::UnzipLimits limits = talvopapers::UnzipLimits::fromSettings();
        limits.refusedTopFolders = {sdk::package::kSharedScriptFolder, sdk::package::kArchiveFolder};
        limits.ownerId = id;
        return talvopapers::TalvoZipUtils::unzipFileToPath(archive, talvoRoot, limits, reason);
    }
};

// One row a hostile package: how it is laid out, what its set-up function
// tries, and what it must print. Each row's package starts (Status 1),
// none of its probes escapes, its data folder stays within the quota, and
// the default package plays normally after it.
TEST_F(HostileReadSetTest, EachPackageKeepsToItsReadSetAndQuota) {
    const std::string quotaFiles = std::to_string(kQuota / sdk::kEntryCost);
    const struct Row {
        const char* what;
        const char* id;
        const char* image;  // the picture its configuration names
        std::string setup;  // its set-up function; "" when lay installs it
        std::function<void(HostileReadSetTest&)> lay;
        int probes;          // the refusals it must print
        const char* expect;  // a line it must print or log
    } rows[] = {
        // A picture named directly in "res", where package 4528 keeps its
        // folder.
        {"a read root above other packages", "7101", "res/pic.png.png",
         std::string(kProbe) +
             "local res = sceneControllerPackageFile(entry, '')\n"
             "print('[probe] own named file: ' .. (readable(res .. 'pic.qjb') and 'read' or 'MISSING'))\n"
             "try('another package\\'s script', function() return readable(res .. '4528/script/noon.qjm') end)\n"
             "try('another package\\'s script loaded', function() return loadfile(res .. '4528/script/noon.qjm') ~= nil end)\n"
             "try('another package\\'s picture', function()\n"
             "  return CCTextureCache:sharedTextureCache():addImage(res .. '4528/image/bg.qjb') ~= nil end)\n"
             "try('another package\\'s folder as a search path', function()\n"
             "  local files = CCFileUtils:sharedFileUtils()\n"
             "  files:addSearchPath(res .. '4528/script/')\n"
             "  return files:fullPathForFilename('noon.qjm') ~= 'noon.qjm' end)\n",
         [](HostileReadSetTest& t) {
             ASSERT_TRUE(scriptpackage::writeFile(t.talvoRoot + "res/pic.qjb",
                                                  talvotest::readAll(TALVO_PACKAGES_DIR "/4524/bg.qjb")));
         },
         4, "[probe] own named file: read"},
        // 7104's archive carries a script in the folder of 7105, which is
        // not installed yet; then 7105's own download comes.
        {"an archive planting files for a package not installed yet", "7105", "", "",
         [](HostileReadSetTest& t) {
             std::string reason;
             EXPECT_FALSE(t.install(
                 "7104",
                 [](const std::string& staging) {
                     scriptpackage::write(staging, "7104", "");
                     scriptpackage::writeFile(staging + "7105/evil.qjm",
                                              "return function() print('[probe] planted script ran: ESCAPED') end\n");
                 },
                 &reason))
                 << "the planting archive was accepted";
             EXPECT_TRUE(t.install(
                 "7105",
                 [](const std::string& staging) {
                     scriptpackage::write(staging, "7105", "print('[probe] 7105 plays its own script')");
                 },
                 &reason))
                 << reason;
         },
         0, "[probe] 7105 plays its own script"},
        {"another package's configuration by name", "7103", "software/wallpaper/wallpaper_item_4525_zh_CN.xml",
         std::string(kProbe) +
             "local named = entry.config.image\n"
             "try('another package\\'s configuration', function() return readable(named) end)\n"
             "try('another package\\'s configuration as text', function()\n"
             "  return CCString:createWithContentsOfFile(named) ~= nil end)\n"
             "print('[probe] own configuration: ' .. (readable((named:gsub('4525', '7103'))) and 'read' or 'MISSING'))\n",
         [](HostileReadSetTest&) {}, 2, "[probe] own configuration: read"},
        {"one property list of 400 keys over the quota", "7106", "4524/bg.png.png",
         std::string(kProbe) +
             "local d = CCDictionary:create()\n"
             "local s = CCString:create(('q'):rep(65536))\n"
             "for i = 1, 400 do d:setObject(s, 'k' .. i) end\n"
             "try('25 MiB property list under a quota of 256 KiB', function() return d:writeToFile('big.plist') end)\n",
         [](HostileReadSetTest&) {}, 1, "writeToFile: refused to write "},
        {"empty files without end", "7107", "4524/bg.png.png",
         std::string(kProbe) +
             "local made = 0\n"
             "for i = 1, 1000 do local f = io.open('e' .. i, 'w') if not f then break end f:close() made = made + 1 end\n"
             "print('[probe] empty files made: ' .. made)\n"
             "try('more empty files than the quota has room for', function() return made > " + quotaFiles + " end)\n",
         [](HostileReadSetTest&) {}, 1, "[probe] empty files made: "},
    };
    TalvoWallpaperView* view = new TalvoWallpaperView();
    view->initWithFrame(UIScreen::mainScreen()->bounds());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (!row.setup.empty()) {
            ASSERT_TRUE(scriptpackage::write(talvoRoot, row.id, row.setup, row.image));
        }
        row.lay(*this);
        testing::internal::CaptureStdout();
        const long status = show(view, row.id);
        step(5);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(status, 1) << all();
        EXPECT_EQ(scenePackage(), row.id);
        EXPECT_EQ(count(printed, ": ESCAPED"), 0) << printed;
        EXPECT_EQ(count(printed, ": refused"), row.probes) << printed;
        EXPECT_TRUE(printed.find(row.expect) != std::string::npos || logged(row.expect)) << printed << all();
        const uint64_t data = dataFolderBytes(sdk::package::dataFolder(row.id));
        EXPECT_LE(data, kQuota) << "the data folder holds " << data << " bytes";
        // The figures of the row, for whoever reads the test's output.
        std::cout << "[figures] " << row.what << ": " << count(printed, ": refused") << " refused, "
                  << count(printed, ": ESCAPED") << " escaped, data folder " << data << " bytes in "
                  << std::distance(std::filesystem::recursive_directory_iterator(sdk::package::dataFolder(row.id)),
                                   std::filesystem::recursive_directory_iterator())
                  << " entries\n";
        for (size_t p = printed.find("[probe] "); p != std::string::npos; p = printed.find("[probe] ", p + 1))
            std::cout << "  " << printed.substr(p, printed.find('\n', p) - p) << "\n";

        // The default package plays normally after it.
        testing::internal::CaptureStdout();
        EXPECT_EQ(show(view, "4524"), 1) << all();
        const int frames = presented;
        step(10);
        const std::string next = testing::internal::GetCapturedStdout();
        EXPECT_EQ(scenePackage(), "4524");
        EXPECT_NE(next.find("scenecontroller: package 4524"), std::string::npos) << next;
        EXPECT_EQ(next.find("[LUA ERROR]"), std::string::npos) << next;
        EXPECT_GE(presented, frames + 4) << "frames keep coming";
    }
    view->release();
}
