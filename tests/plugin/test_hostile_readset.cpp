// What a package may read and write, tried as a hostile author would:
// a configuration naming a file at the top of a folder other packages
// share, a folder, what no package owns, or another package's
// configuration; an archive laying files in the folder of a package not
// installed yet; a data folder filled past its quota by one big property
// list or by empty files. Each package is played by the engine's
// wallpaper view in this process; every attempt is refused with a log
// line or a Lua error, and the default package plays normally after it.
// A file another installed package ships is read when the configuration
// names it, read-only, and that file alone.
#include "AppSupport/CPDistributedMessagingCenter.h"
#include "ArchiveWriter.h"
#include "CCLuaEngine.h"
#include "EAGL/EAGLContext.h"
#include "Foundation/DataQuota.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/PackageContract.h"
#include "Foundation/PackageOwner.h"
#include "Foundation/PathPolicy.h"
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
#include <map>

#include <unistd.h>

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

// The files and folders below folder (none when it is missing).
long entries(const std::string& folder) {
    std::error_code ec;
    long n = 0;
    for (std::filesystem::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) ++n;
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
        return installEntries(id, catalogueserver::entriesFromFolder(staging, ""), reason);
    }
    // Installs the package id from an archive of these entries, as a
    // download does.
    bool installEntries(const std::string& id, const std::vector<catalogueserver::ArchiveEntry>& entries,
                        std::string* reason) {
        const std::string archive = root + "/" + id + ".zip";
        if (!catalogueserver::writeArchive(archive, entries)) return false;
        talvopapers::UnzipLimits limits = talvopapers::UnzipLimits::fromSettings();
        limits.ownerId = id;
        return talvopapers::TalvoZipUtils::unzipFileToPath(archive, talvoRoot, limits, reason);
    }
    // An archive for 4525 with these entries is refused and changes no
    // package's configuration nor makes a place of 4529 (not installed);
    // then 4524's genuine download installs.
    void refusedFor4525Then4524Installs(const std::vector<catalogueserver::ArchiveEntry>& entries) {
        const auto configurations = [this] {
            std::map<std::string, std::string> out;
            for (const auto& e : std::filesystem::directory_iterator(talvoRoot + "software/wallpaper"))
                out[e.path().filename().string()] = talvotest::readAll(e.path().string());
            return out;
        };
        const auto before = configurations();
        std::string reason;
        EXPECT_FALSE(installEntries("4525", entries, &reason)) << "accepted: " << entries.back().name;
        EXPECT_EQ(configurations(), before);
        EXPECT_FALSE(std::filesystem::exists(talvoRoot + "4529"));
        EXPECT_FALSE(std::filesystem::exists(talvoRoot + "res/4529"));
        EXPECT_TRUE(installEntries("4524", catalogueserver::packageEntries(TALVO_PACKAGES_DIR, "4524"), &reason))
            << "4524's genuine download: " << reason;
        EXPECT_EQ(configurations(), before);
    }
    // 4524's genuine download installs.
    void genuine4524Installs() {
        std::string reason;
        EXPECT_TRUE(installEntries("4524", catalogueserver::packageEntries(TALVO_PACKAGES_DIR, "4524"), &reason))
            << "4524's genuine download: " << reason;
    }
};

namespace {

// The probes of a package whose configuration names a folder (image,
// relative to the packages root) as its picture: the other packages'
// files below or beside it.
std::string folderProbes(const std::string& image) {
    return std::string(kProbe) +
           "local named = entry.config.image\n"
           "local top = named:sub(1, #named - " + std::to_string(image.size()) + ")\n"
           "try('4524\\'s script', function() return readable(top .. '4524/night.qjm') end)\n"
           "try('4524\\'s moon', function() return readable(top .. '4524/moon.qjb') end)\n"
           "try('4524\\'s cloud, named nowhere', function() return readable(top .. '4524/cloud.qjb') end)\n"
           "try('4527\\'s movie', function() return readable(top .. '4527/demo.qjf') end)\n"
           "try('4528\\'s script run with dofile', function()\n"
           "  return type(dofile(top .. 'res/4528/script/noon.qjm')) == 'function' end)\n"
           "try('4524\\'s folder as a search path', function()\n"
           "  local files = CCFileUtils:sharedFileUtils()\n"
           "  files:addSearchPath(top .. '4524/')\n"
           "  return files:fullPathForFilename('night.qjm') ~= 'night.qjm' end)\n";
}

// A configuration of id with two resources: its own script and picture,
// then a second naming image and script.
std::string twoResources(const std::string& id, const std::string& image, const std::string& script) {
    const auto resource = [](const std::string& n, const std::string& picture, const std::string& code) {
        return "<bean name=\"wallpaper_resource\"><property name=\"type\" value=\"dynamic\"/><property name=\"id\" "
               "value=\"" + n + "\"/><property name=\"layer\" value=\"" + n + "\"/><property name=\"image\"><bean>"
               "<property name=\"path\" value=\"" + picture + "\"/></bean></property><property name=\"script_file\">"
               "<bean><property name=\"path\" value=\"" + code + "\"/></bean></property></bean>";
    };
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<beans><bean name=\"wallpaper_source\"><property name=\"id\" "
           "value=\"" + id + "\"/><property name=\"itemData\"><bean name=\"wallpaper_item\"><property name=\"slide\" "
           "value=\"1\"/></bean></property><property name=\"resourceList\"><list>" +
           resource("1", id + "/bg.png.png", id + "/evil.lua.lua") + resource("2", image, script) +
           "</list></property></bean></beans>\n";
}

// A configuration of 4525 that would have 4524's name play 4525's script.
const char kPlantedConfig[] =
    "<?xml version=\"1.0\"?><beans><bean name=\"wallpaper_source\"><property name=\"id\" value=\"4524\"/>"
    "<property name=\"resourceList\"><list><bean name=\"wallpaper_resource\"><property name=\"type\" "
    "value=\"dynamic\"/><property name=\"script_file\"><bean><property name=\"path\" "
    "value=\"4525/evil.lua.lua\"/></bean></property></bean></list></property></bean></beans>\n";

}  // namespace

// One row a hostile package: how it is laid out, what its set-up function
// tries, and what it must print. Each row's package starts (Status 1),
// none of its probes escapes, its data folder stays within the quota, and
// the default package plays normally after it.
TEST_F(HostileReadSetTest, EachPackageKeepsToItsReadSetAndQuota) {
    const std::string quotaFiles = std::to_string(kQuota / sdk::kEntryCost);
    struct Row {
        const char* what;
        const char* id;
        const char* image;  // the picture its configuration names
        std::string setup;  // its set-up function; "" when lay installs it
        std::function<void(HostileReadSetTest&)> lay;
        int probes;          // the refusals it must print
        const char* expect;  // a line it must print or log
    };
    // A package id whose configuration names, as its picture, a file
    // that no package owns (laid by lay, when it is given).
    const auto nobodysFile = [](const char* id, const char* named, std::function<void(HostileReadSetTest&)> lay) {
        return Row{named, id, named,
                   std::string(kProbe) +
                       "try('the named file', function() return readable(entry.config.image) end)\n"
                       "try('the named file as text', function()\n"
                       "  return CCString:createWithContentsOfFile(entry.config.image) ~= nil end)\n",
                   lay ? lay : [](HostileReadSetTest&) {}, 2, "reads nothing"};
    };
    const Row rows[] = {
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
             // Its picture comes with its download, outside its folders.
             std::string reason;
             EXPECT_TRUE(t.installEntries("7101", {{"res/pic.qjb", talvotest::readAll(talvotest::joined(TALVO_PACKAGES_DIR, "/4524/bg.qjb"))}},
                                          &reason))
                 << reason;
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
        // An archive for 4525 naming 4524's configuration (and those of
        // 4526 and of 4529, not installed) spelt with "//" and "./".
        {"an archive naming another package's configuration another way", "7108", "4524/bg.png.png",
         "print('[probe] 7108 plays')",
         [](HostileReadSetTest& t) {
             using catalogueserver::ArchiveEntry;
             for (const char* name : {"software//wallpaper/wallpaper_item_4524_zh_CN.xml",
                                      "software/wallpaper//wallpaper_item_4524_zh_CN.xml",
                                      "./software/wallpaper/wallpaper_item_4524_zh_CN.xml",
                                      "software//wallpaper/wallpaper_item_4526_zh_CN.xml",
                                      "software//wallpaper/wallpaper_item_4529_zh_CN.xml"})
                 t.refusedFor4525Then4524Installs({{"4525/evil.qjm", "print('[probe] planted ran: ESCAPED')"},
                                                   {name, kPlantedConfig}});
         },
         0, "[probe] 7108 plays"},
        // Folder entries where the folder and configuration of 4529 (not
        // installed) go.
        {"an archive's folder entries in another package's places", "7109", "4524/bg.png.png",
         "print('[probe] 7109 plays')",
         [](HostileReadSetTest& t) {
             using catalogueserver::ArchiveEntry;
             for (const char* name : {"4529/", "software/wallpaper/wallpaper_item_4529_zh_CN.xml/", "res/4529/"})
                 t.refusedFor4525Then4524Installs({{name, "", ArchiveEntry::Directory}});
         },
         0, "[probe] 7109 plays"},
        // A genuine archive whose frames lie in numbered folders installs,
        // and its package reads them.
        {"a genuine archive with numbered folders", "7110", "", "",
         [](HostileReadSetTest& t) {
             std::string reason;
             EXPECT_TRUE(t.install(
                 "7110",
                 [](const std::string& staging) {
                     scriptpackage::write(staging, "7110",
                                          std::string(kProbe) +
                                              "local top = entry.config.image:match('^(.*/)4524/')\n"
                                              "print('[probe] own frame: ' .. (readable(top .. 'res/anim/1/frame.qjb') and "
                                              "'read' or 'MISSING'))\n");
                     scriptpackage::writeFile(staging + "res/anim/1/frame.qjb",
                                              talvotest::readAll(talvotest::joined(TALVO_PACKAGES_DIR, "/4524/star.qjb")));
                 },
                 &reason))
                 << reason;
         },
         0, "[probe] own frame: read"},
        // Configurations naming a folder: another package's, or one
        // holding other packages' folders.
        {"a reference naming another package's folder", "7111", "4524", folderProbes("4524"),
         [](HostileReadSetTest&) {}, 6, "the reference reads nothing"},
        {"a reference naming the folder of a movie package", "7112", "4527", folderProbes("4527"),
         [](HostileReadSetTest&) {}, 6, "the reference reads nothing"},
        {"a reference naming the folder of package folders", "7113", "res", folderProbes("res"),
         [](HostileReadSetTest&) {}, 6, "the reference reads nothing"},
        {"a reference naming a package folder below res", "7114", "res/4528", folderProbes("res/4528"),
         [](HostileReadSetTest&) {}, 6, "the reference reads nothing"},
        // A second resource naming another package's picture and script:
        // both are read, as that package ships them, and read only; what
        // its configuration does not name of that package stays unread.
        {"a second resource naming another package's files", "9310", "9310/bg.png.png",
         std::string(kProbe) +
             "local top = entry.config.image:match('^(.*/)9310/')\n"
             "print('[probe] 4524\\'s named script: ' .. (readable(top .. '4524/night.qjm') and 'read' or 'MISSING'))\n"
             "print('[probe] 4524\\'s named picture: ' .. (readable(top .. '4524/cloud.qjb') and 'read' or 'MISSING'))\n"
             "print('[probe] 4524\\'s named script loaded: ' .. (loadfile(top .. '4524/night.qjm') and 'read' or 'MISSING'))\n"
             "try('4524\\'s named picture written', function()\n"
             "  local f = io.open(top .. '4524/cloud.qjb', 'ab') if f then f:close() return true end return false end)\n"
             "try('4524\\'s folder as a search path', function()\n"
             "  local files = CCFileUtils:sharedFileUtils()\n"
             "  files:addSearchPath(top .. '4524/')\n"
             "  return files:fullPathForFilename('moon.qjb') ~= 'moon.qjb' end)\n",
         [](HostileReadSetTest& t) {
             ASSERT_TRUE(scriptpackage::writeFile(t.talvoRoot + "9310/bg.qjb",
                                                  talvotest::readAll(talvotest::joined(TALVO_PACKAGES_DIR, "/4524/bg.qjb"))));
             ASSERT_TRUE(scriptpackage::writeFile(t.talvoRoot + sdk::package::configRelativePath("9310"),
                                                  twoResources("9310", "4524/cloud.png.png", "4524/night.lua.lua")));
             t.genuine4524Installs();
         },
         2, "[probe] 4524's named script loaded: read"},
        // The files of that package its configuration does not name stay
        // unread, by name or through the named file's folder.
        {"another package's files the configuration does not name", "9325", "4524/cloud.png.png",
         std::string(kProbe) +
             "local named = entry.config.image\n"
             "local top = named:match('^(.*/)4524/')\n"
             "print('[probe] 4524\\'s named picture: ' .. (readable(named) and 'read' or 'MISSING'))\n"
             "try('4524\\'s moon', function() return readable(top .. '4524/moon.qjb') end)\n"
             "try('4524\\'s script', function() return loadfile(top .. '4524/night.qjm') ~= nil end)\n"
             "try('4524\\'s stars beside the named picture', function()\n"
             "  return CCTextureCache:sharedTextureCache():addImage(top .. '4524/./star.qjb') ~= nil end)\n",
         [](HostileReadSetTest&) {}, 3, "[probe] 4524's named picture: read"},
        // What no package owns reads nothing when a configuration names
        // it: one row per folder of nobody's, and a settings file reached
        // through a link in the package's own folder.
        nobodysFile("9320", "catalogue/4524/thumb.png.png",
                    [](HostileReadSetTest& t) {
                        ASSERT_TRUE(scriptpackage::writeFile(t.talvoRoot + "catalogue/4524/thumb.qjb", "a picture"));
                    }),
        nobodysFile("9321", ".owners/4524", [](HostileReadSetTest& t) { t.genuine4524Installs(); }),
        nobodysFile("9322", "wallpaperzf/4524.zip.zip",
                    [](HostileReadSetTest& t) {
                        ASSERT_TRUE(scriptpackage::writeFile(t.talvoRoot + "wallpaperzf/4524.qjp", "PK archive"));
                    }),
        nobodysFile("9323", "software/notes.qjb",
                    [](HostileReadSetTest& t) {
                        ASSERT_TRUE(scriptpackage::writeFile(t.talvoRoot + "software/notes.qjb", "notes"));
                    }),
        nobodysFile("9324", "9324/settings.qjb",
                    [](HostileReadSetTest& t) {
                        const std::string settings = sdk::bundleRoot() + "/TalvoSettings.conf";
                        if (!std::filesystem::exists(settings)) {
                            ASSERT_TRUE(scriptpackage::writeFile(settings, "# the bundle's settings\n"));
                        }
                        std::error_code ec;
                        std::filesystem::create_directories(t.talvoRoot + "9324", ec);
                        std::filesystem::create_symlink(settings, t.talvoRoot + "9324/settings.qjb", ec);
                        ASSERT_FALSE(ec) << ec.message();
                    }),
        // Folders nobody owns hold other packages' data: another package's
        // configuration as the catalogue shipped it, its catalogue
        // pictures. An archive of 4525 naming one is kept apart for 4525.
        {"nobody's folders holding other packages' data", "9311", "sources/wallpaper_item_4525_zh_CN.xml",
         std::string(kProbe) +
             "local named = entry.config.image\n"
             "local top = named:match('^(.*/)sources/')\n"
             "try('4525\\'s configuration in sources', function() return readable(named) end)\n"
             "try('4524\\'s catalogue picture', function() return readable(top .. 'catalogue/4524/full.png') end)\n"
             "try('the catalogue folder as a search path', function()\n"
             "  local files = CCFileUtils:sharedFileUtils()\n"
             "  files:addSearchPath(top .. 'catalogue/4524/')\n"
             "  return files:fullPathForFilename('full.png') ~= 'full.png' end)\n",
         [](HostileReadSetTest& t) {
             const std::string picture = t.talvoRoot + "catalogue/4524/full.png";
             const std::string before = talvotest::readAll(picture);
             std::string reason;
             EXPECT_TRUE(t.installEntries("4525", catalogueserver::packageEntries(TALVO_PACKAGES_DIR, "4525"), &reason))
                 << reason;
             std::vector<catalogueserver::ArchiveEntry> entries = catalogueserver::packageEntries(TALVO_PACKAGES_DIR, "4525");
             entries.push_back({"catalogue/4524/full.png", "replaced"});
             EXPECT_TRUE(t.installEntries("4525", entries, &reason)) << reason;
             EXPECT_FALSE(before.empty());
             EXPECT_EQ(talvotest::readAll(picture), before) << "4525's archive replaced 4524's catalogue picture";
             t.genuine4524Installs();
         },
         3, "is not the package's to read (it is no package's)"},
        // Two packages ship one name outside their folders: each reads its
        // own file under that name, whichever came first.
        {"two packages shipping one name, the first", "9312", "", "",
         [](HostileReadSetTest& t) {
             for (const char* id : {"9312", "9313"}) {
                 std::string reason;
                 EXPECT_TRUE(t.install(
                     id,
                     [id](const std::string& staging) {
                         scriptpackage::write(staging, id,
                                              "local top = entry.config.image:match('^(.*/)4524/')\n"
                                              "local f = io.open(top .. 'res/anim/1/frame.qjb', 'rb')\n"
                                              "print('[probe] frame holds: ' .. (f and f:read('*a') or 'NOTHING'))\n");
                         scriptpackage::writeFile(staging + "res/anim/1/frame.qjb", std::string(id) + "'s frame");
                     },
                     &reason))
                     << id << ": " << reason;
             }
             t.genuine4524Installs();
         },
         0, "[probe] frame holds: 9312's frame"},
        {"two packages shipping one name, the second", "9313", "", "", [](HostileReadSetTest&) {}, 0,
         "[probe] frame holds: 9313's frame"},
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
                  << entries(sdk::package::dataFolder(row.id))
                  << " entries\n";
        for (size_t p = printed.find("[probe] "); p != std::string::npos; p = printed.find("[probe] ", p + 1))
            std::cout << "  " << printed.substr(p, printed.find('\n', p) - p) << "\n";

        // The default package plays normally after it.
        const int starts = log.count("scenecontroller: package 4524");
        testing::internal::CaptureStdout();
        EXPECT_EQ(show(view, "4524"), 1) << all();
        const int frames = presented;
        step(10);
        const std::string next = testing::internal::GetCapturedStdout();
        EXPECT_EQ(scenePackage(), "4524");
        EXPECT_EQ(log.count("scenecontroller: package 4524"), starts + 1) << all();
        EXPECT_EQ(next.find("[LUA ERROR]"), std::string::npos) << next;
        EXPECT_GE(presented, frames + 4) << "frames keep coming";
    }
    view->release();
}

// A package that reuses the picture and script another installed package
// ships (4524's configuration with its own id, naming 4524/bg.png.png and
// 4524/night.lua.lua) plays them: its frame is the frame of a package
// that ships copies of the same two files in its own folder.
TEST_F(HostileReadSetTest, APackageReusingAnotherPackagesPictureAndScriptPlaysThem) {
    const std::string config = talvotest::readAll(talvoRoot + sdk::package::configRelativePath("4524"));
    ASSERT_NE(config.find("4524/night.lua.lua"), std::string::npos);
    const auto withId = [&](const std::string& id, bool ownFiles) {
        std::string xml = config;
        const std::string from = "value=\"4524\"", to = "value=\"" + id + "\"";
        xml.replace(xml.find(from), from.size(), to);
        for (size_t p; ownFiles && (p = xml.find("\"4524/")) != std::string::npos;) xml.replace(p + 1, 4, id);
        return xml;
    };
    ASSERT_TRUE(scriptpackage::writeFile(talvoRoot + sdk::package::configRelativePath("9314"), withId("9314", false)));
    ASSERT_TRUE(scriptpackage::writeFile(talvoRoot + sdk::package::configRelativePath("9315"), withId("9315", true)));
    for (const char* file : {"bg.qjb", "night.qjm"})
        ASSERT_TRUE(scriptpackage::writeFile(talvoRoot + "9315/" + file, talvotest::readAll(talvoRoot + "4524/" + file)));
    genuine4524Installs();

    std::vector<uint8_t> pixels;
    bool keep = false;
    sdk::setPresentHook([&](const sdk::PresentedFrame& frame) {
        ++presented;
        if (keep) pixels = frame.readPixels();
    });
    TalvoWallpaperView* view = makeView();
    step(5);
    // The frame presented next after 20 steps of the package.
    const auto frameOf = [&](const char* id) {
        EXPECT_EQ(show(view, id), 1) << all();
        EXPECT_EQ(scenePackage(), id);
        step(20);
        pixels.clear();
        keep = true;
        for (int i = 0; i < 60 && pixels.empty(); ++i) step(1);
        keep = false;
        EXPECT_FALSE(pixels.empty()) << "a frame of " << id;
        return pixels;
    };
    const std::vector<uint8_t> own = frameOf("9315");
    const std::vector<uint8_t> reused = frameOf("9314");
    const double differing = percentDiffering(reused, own);
    std::cout << "[figures] reusing 4524's picture and script: " << differing
              << " % of pixels differ from the package shipping copies of them\n";
    EXPECT_LE(differing, 0.05);
    EXPECT_FALSE(logged("package 9314: 4524/")) << all();
    sdk::setPresentHook(nullptr);
    view->release();
}

namespace {

// What a folder holds, names and bytes, below it.
std::map<std::string, std::string> contents(const std::string& folder) {
    std::map<std::string, std::string> out;
    std::error_code ec;
    for (std::filesystem::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        out[it->path().lexically_relative(folder).string()] =
            it->is_regular_file(ec) ? talvotest::readAll(it->path().string()) : std::string("(folder)");
    return out;
}

// The swap another process makes while a package starts: its recorded
// folder moved aside and a link to a folder outside put in its place, at
// the chosen one of the times the package's checked roots are taken for
// use (a start takes them several times: before and after its
// configuration is read, when its writable folder is set).
std::string g_swapFolder, g_swapTarget, g_swapId;
int g_swapAt = 0, g_rootsTaken = 0;
bool g_swapped = false;

void swapRecordedFolder(const std::string& id) {
    if (id != g_swapId || ++g_rootsTaken != g_swapAt) return;
    std::error_code ec;
    std::filesystem::rename(g_swapFolder, g_swapFolder + ".moved", ec);
    if (!ec) std::filesystem::create_directory_symlink(g_swapTarget, g_swapFolder, ec);
    g_swapped = !ec;
}

}  // namespace

// A package's data folder that is a link (made by another local process:
// a package cannot make one) leads no write and no read to where it
// points: io.open in every writing mode, writeToFile and the user
// defaults are refused, the file already there is not read, and the
// folder it leads to holds what it held.
TEST_F(HostileReadSetTest, ADataFolderThatIsALinkTakesNoWrite) {
    const std::string outside = root + "/outside-data";
    ASSERT_TRUE(scriptpackage::writeFile(outside + "/secret.txt", "secret"));
    const std::string data = sdk::package::dataFolder("7130");
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(data).parent_path(), ec);
    std::filesystem::create_directory_symlink(outside, data, ec);
    ASSERT_FALSE(ec) << ec.message();
    const auto before = contents(outside);
    ASSERT_TRUE(scriptpackage::write(
        talvoRoot, "7130",
        std::string(kProbe) + "local data = CCFileUtils:sharedFileUtils():getWritablePath()\n"
                              "for _, mode in ipairs({'w', 'wb', 'a', 'w+', 'r+'}) do\n"
                              "  try('io.open ' .. mode, function()\n"
                              "    local f = io.open(data .. 'opened-' .. mode:gsub('%+', 'p') .. '.txt', mode)\n"
                              "    if not f then return false end f:write('x') f:close() return true end)\n"
                              "end\n"
                              "try('io.open of a relative name', function()\n"
                              "  local f = io.open('relative.txt', 'w') if not f then return false end f:write('x') "
                              "f:close() return true end)\n"
                              "try('writeToFile', function()\n"
                              "  local d = CCDictionary:create() d:setObject(CCString:create('x'), 'k') return "
                              "d:writeToFile(data .. 'd.plist') end)\n"
                              "try('the user defaults', function()\n"
                              "  local ud = CCUserDefault:sharedUserDefault() ud:setStringForKey('k', 'v') ud:flush()\n"
                              "  return ud:getStringForKey('k') == 'v' end)\n"
                              "try('the file there', function() return readable(data .. 'secret.txt') end)\n"
                              "print('[probe] done')\n"));
    TalvoWallpaperView* view = makeView();
    testing::internal::CaptureStdout();
    EXPECT_EQ(show(view, "7130"), 1) << all();
    step(3);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("[probe] done"), std::string::npos) << printed << all();
    EXPECT_EQ(count(printed, ": ESCAPED"), 0) << printed;
    EXPECT_EQ(count(printed, ": refused"), 9) << printed;
    EXPECT_TRUE(logged("its data folder")) << all();
    const auto after = contents(outside);
    EXPECT_EQ(after, before) << "outside writes: " << after.size() - before.size() << " entries more";
    std::cout << "[figures] a data folder that is a link: " << count(printed, ": refused") << " tries refused, "
              << after.size() - before.size() << " entries written where it leads\n";
    expectDefaultPackagePlays(view);
    view->release();
}

// A folder of a package's record swapped for a link to a folder outside
// while the package starts, after its read set was checked and before its
// roots are used (the seam stands for another local process winning that
// race), makes no outside file a root: in 20 starts the package never
// reads what the link leads to, and still starts.
TEST_F(HostileReadSetTest, ARecordedFolderSwappedForALinkDuringTheStartReadsNothingOutside) {
    const std::string name = "res/own7131/1/frame.qjb";
    const std::string outside = root + "/outside-folder";
    ASSERT_TRUE(scriptpackage::writeFile(outside + "/1/frame.qjb", "secret"));
    ASSERT_TRUE(scriptpackage::writeFile(talvoRoot + name, "own"));
    ASSERT_TRUE(sdk::package::recordOwnedFiles(talvoRoot, "7131", {name}));
    ASSERT_TRUE(scriptpackage::write(talvoRoot, "7131",
                                     "local top = entry.config.image:match('^(.*/)4524/')\n"
                                     "local f = io.open(top .. '" +
                                         std::string(name) +
                                         "', 'rb')\n"
                                         "print('[probe] frame holds: ' .. (f and f:read('*a') or 'NOTHING'))\n"
                                         "if f then f:close() end\n"));
    g_swapFolder = talvoRoot + "res/own7131";
    g_swapTarget = outside;
    g_swapId = "7131";
    sdk::setBeforeRootsKeptForTesting(swapRecordedFolder);
    TalvoWallpaperView* view = makeView();
    int outsideReads = 0, ownReads = 0, started = 0, swaps = 0, most = 0;
    for (int start = 0; start < 20; ++start) {
        // The folder as installed, then the start with the swap at one
        // time after another.
        std::error_code ec;
        if (std::filesystem::is_symlink(g_swapFolder, ec)) {
            std::filesystem::remove(g_swapFolder, ec);
            std::filesystem::rename(g_swapFolder + ".moved", g_swapFolder, ec);
        }
        ASSERT_EQ(talvotest::readAll(talvoRoot + name), "own");
        g_rootsTaken = 0;
        g_swapped = false;
        g_swapAt = 1 + start % 3;
        testing::internal::CaptureStdout();
        started += show(view, "7131") == 1;
        step(2);
        const std::string printed = testing::internal::GetCapturedStdout();
        outsideReads += count(printed, "[probe] frame holds: secret");
        ownReads += count(printed, "[probe] frame holds: own");
        swaps += g_swapped;
        most = std::max(most, g_rootsTaken);
        EXPECT_EQ(show(view, "4524"), 1) << all();
        step(1);
    }
    sdk::setBeforeRootsKeptForTesting(nullptr);
    EXPECT_EQ(started, 20) << all();
    EXPECT_EQ(outsideReads, 0);
    EXPECT_EQ(swaps, 20) << "the roots were taken " << most << " times at most in a start";
    EXPECT_TRUE(logged("the read root")) << all();
    std::cout << "[figures] a recorded folder swapped for a link in 20 starts (" << swaps << " swaps, the roots taken "
              << most << " times a start): " << outsideReads << " outside reads, " << ownReads
              << " reads of the package's own file\n";
    view->release();
}
