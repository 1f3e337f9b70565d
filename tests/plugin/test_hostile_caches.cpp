#include "CCLuaEngine.h"
#include "Foundation/MemoryBound.h"
#include "Foundation/PathPolicy.h"
#include "HostRun.h"
#include "HostilePackageFixture.h"
#include "ResidentMemory.h"
#include "ScriptPackage.h"
#include "lua.hpp"
#include "platform/CCFileUtils.h"
#include "sprite_nodes/CCSpriteFrame.h"
#include "sprite_nodes/CCSpriteFrameCache.h"
#include "textures/CCTextureCache.h"

#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

// What a package leaves under a name (a texture, a sprite frame, a file
// lookup) as it leaves, in its exit handler or its finalizers, goes with
// it: the package after it finds only what it loaded itself. Trying a
// configuration that turns out to be none leaves the playing package its
// caches, lookups and folders.
class HostileCachesTest : public HostilePackageFixture {
protected:
    static lua_State* packageState() {
        return talvo2d::CCLuaEngine::defaultEngine()->getLuaStack()->getLuaState();
    }
    // A global of the running package, as text ("nil" when unset).
    static std::string global(const char* name) {
        lua_State* L = packageState();
        lua_getglobal(L, name);
        const char* text = lua_isnil(L, -1) ? "nil" : lua_isboolean(L, -1) ? (lua_toboolean(L, -1) ? "true" : "false")
                                                                            : lua_tostring(L, -1);
        const std::string value = text ? text : "?";
        lua_pop(L, 1);
        return value;
    }
    static float frameWidth(const char* name) {
        talvo2d::CCSpriteFrame* frame = talvo2d::CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name);
        return frame ? frame->getRect().size.width : -1;
    }
    // Everything of the engine that answers a package by name, and the
    // folders it reads and writes.
    struct Names {
        bool ownTexture, borrowedTexture;
        float hero, ghost;
        std::string note, left;
        std::vector<std::string> searchPaths, resolutions, readRoots;
        std::string writable;
        bool operator==(const Names& o) const {
            return ownTexture == o.ownTexture && borrowedTexture == o.borrowedTexture && hero == o.hero &&
                   ghost == o.ghost && note == o.note && left == o.left && searchPaths == o.searchPaths &&
                   resolutions == o.resolutions && readRoots == o.readRoots && writable == o.writable;
        }
    };
    Names names() {
        talvo2d::CCFileUtils* files = talvo2d::CCFileUtils::sharedFileUtils();
        talvo2d::CCTextureCache* textures = talvo2d::CCTextureCache::sharedTextureCache();
        Names n;
        n.ownTexture = textures->textureForKey((talvoRoot + "9002/bg.qjb").c_str()) != nullptr;
        n.borrowedTexture = textures->textureForKey("9001/bg.qjb") != nullptr;
        n.hero = frameWidth("hero.png");
        n.ghost = frameWidth("ghost.png");
        n.note = files->fullPathForFilename("note.qji");
        n.left = files->fullPathForFilename("left.qji");
        n.searchPaths = files->getSearchPaths();
        n.resolutions = files->getSearchResolutionsOrder();
        n.readRoots = sdk::readRoots();
        n.writable = sdk::writableRoot();
        return n;
    }
};

// 9001 fills the caches under names as it leaves: its exit handler adds
// its picture as a texture named "9001/bg.qjb" and two sprite frames,
// "hero.png" (a name of 9002's sheet) and "ghost.png"; its finalizer adds
// its folder to the search paths and has "left.qji" resolved there. 9002,
// started next, asks for the texture by that name and loads its own sheet.
// Then two configurations that are not packages are tried while 9002
// plays: one that does not parse and one that parses to no wallpaper.
TEST_F(HostileCachesTest, NamesALeavingPackageFillsGoWithItAndATrialTouchesNothing) {
    const std::string sheet =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
        "<key>frames</key><dict><key>hero.png</key><dict>"
        "<key>frame</key><string>{{0,0},{10,12}}</string><key>offset</key><string>{0,0}</string>"
        "<key>rotated</key><false/><key>sourceSize</key><string>{10,12}</string></dict></dict>"
        "<key>metadata</key><dict><key>format</key><integer>2</integer>"
        "<key>textureFileName</key><string>bg.qjb</string></dict></dict></plist>\n";
    ASSERT_TRUE(scriptpackage::writeFile(talvoRoot + "9001/bg.qjb", talvotest::readAll(talvotest::joined(TALVO_PACKAGES_DIR, "/4524/star.qjb"))));
    ASSERT_TRUE(scriptpackage::writeFile(talvoRoot + "9001/left.qji", "9001's"));
    ASSERT_TRUE(scriptpackage::writeFile(talvoRoot + "9002/bg.qjb", talvotest::readAll(talvotest::joined(TALVO_PACKAGES_DIR, "/4524/moon.qjb"))));
    ASSERT_TRUE(scriptpackage::writeFile(talvoRoot + "9002/sheet.qjl", sheet));
    ASSERT_TRUE(scriptpackage::writeFile(talvoRoot + "9002/note.qji", "9002's"));
    ASSERT_TRUE(scriptpackage::write(
        talvoRoot, "9001",
        "local folder = sceneControllerPackageFile(entry, '')\n"
        "sceneControllerLayer():registerScriptHandler(function(event)\n"
        "  if event ~= 'exit' then return end\n"
        "  local image = CCImage:new()\n"
        "  image:initWithImageFile(folder .. 'bg.qjb')\n"
        "  local texture = CCTextureCache:sharedTextureCache():addUIImage(image, '9001/bg.qjb')\n"
        "  image:release()\n"
        "  local frames = CCSpriteFrameCache:sharedSpriteFrameCache()\n"
        "  frames:addSpriteFrame(CCSpriteFrame:createWithTexture(texture, CCRectMake(0, 0, 3, 3)), 'hero.png')\n"
        "  frames:addSpriteFrame(CCSpriteFrame:createWithTexture(texture, CCRectMake(0, 0, 4, 4)), 'ghost.png')\n"
        "end)\n"
        "keep = newproxy(true) getmetatable(keep).__gc = function()\n"
        "  CCFileUtils:sharedFileUtils():addSearchPath(folder)\n"
        "  CCFileUtils:sharedFileUtils():fullPathForFilename('left.qji')\n"
        "end",
        "9001/bg.png.png"));
    ASSERT_TRUE(scriptpackage::write(
        talvoRoot, "9002",
        "local folder = sceneControllerPackageFile(entry, '')\n"
        "borrowed = CCSprite:create('9001/bg.qjb') ~= nil\n"
        "own = CCSprite:create(folder .. 'bg.qjb') ~= nil\n"
        "local frames = CCSpriteFrameCache:sharedSpriteFrameCache()\n"
        "frames:addSpriteFramesWithFile(folder .. 'sheet.qjl')\n"
        "hero = frames:spriteFrameByName('hero.png')\n"
        "heroWidth = hero and hero:getRect().size.width\n"
        "if hero then hero:retain() end\n"
        "ghost = frames:spriteFrameByName('ghost.png') ~= nil\n"
        "CCFileUtils:sharedFileUtils():addSearchPath(folder)\n"
        "CCFileUtils:sharedFileUtils():fullPathForFilename('note.qji')",
        "9002/bg.png.png"));
    ASSERT_TRUE(scriptpackage::writeFile(talvoRoot + "software/wallpaper/wallpaper_item_9003_zh_CN.xml",
                                         "<?xml version=\"1.0\"?>\n<beans><bean name=\"wallpaper_source\">"));
    ASSERT_TRUE(scriptpackage::writeFile(talvoRoot + "software/wallpaper/wallpaper_item_9004_zh_CN.xml",
                                         "<?xml version=\"1.0\"?>\n<nothing/>\n"));

    TalvoWallpaperView* view = makeView();
    ASSERT_EQ(show(view, "9001"), 1) << all();
    ASSERT_EQ(scenePackage(), "9001");
    step(3);
    ASSERT_EQ(show(view, "9002"), 1) << all();
    ASSERT_EQ(scenePackage(), "9002");
    step(3);

    // The next package gets no texture and no frame it did not load, and
    // none of the leaving one's lookups.
    EXPECT_EQ(global("borrowed"), "false") << "CCSprite:create('9001/bg.qjb') found the texture 9001 left";
    EXPECT_EQ(global("own"), "true");
    EXPECT_EQ(global("heroWidth"), "10") << "9002's sheet lost its frame to the one 9001 left under the same name";
    EXPECT_EQ(global("ghost"), "false") << "a frame 9001 left is found by 9002";
    const Names playing = names();
    EXPECT_FALSE(playing.borrowedTexture);
    EXPECT_TRUE(playing.ownTexture);
    EXPECT_EQ(playing.hero, 10);
    EXPECT_EQ(playing.ghost, -1);
    EXPECT_EQ(playing.note, talvoRoot + "9002/note.qji");
    EXPECT_EQ(playing.left, "left.qji") << "a name resolves into 9001's folder";
    EXPECT_FALSE(logged("texture has existed 9001/bg.qjb")) << all();

    // A trial that fails, or finds no wallpaper, leaves 9002 as it was,
    // and is answered as a package that does not play.
    const struct {
        const char* id;
        long status;
    } trials[] = {{"9003", 0}, {"9004", 0}};
    for (const auto& trial : trials) {
        SCOPED_TRACE(trial.id);
        EXPECT_EQ(show(view, trial.id), trial.status) << all();
        EXPECT_EQ(scenePackage(), "9002");
        EXPECT_TRUE(names() == playing) << "the trial of " << trial.id << " changed the playing package's names";
        // The package asks for a few frames a second.
        const int frames = presented;
        step(30);
        EXPECT_GT(presented, frames) << "9002 plays on";
    }
    EXPECT_EQ(show(view, "4524"), 1) << all();
    view->release();
}

// The text engine's caches: a package draws text pictures in 190
// spellings of the installed families' names and 120 sizes, each made
// and freed, at the default engine memory limit; a package that holds 224
// MiB plays after it. After their stops the host, playing the default
// package, is within 50 MB of what it held after the default package
// alone: the fonts the first package's texts asked for went with it, and
// what the allocator kept free after each stop was given back once it was
// far more than the process used.
TEST_F(HostileCachesTest, TextsDrawnInManyFontsLeaveNothingOfThemAfterTheStop) {
    const char* const families[] = {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono", "WenQuanYi Micro Hei"};
    std::string names = "names = {";
    int count = 0;
    for (unsigned mask = 0; count < 190; ++mask) {
        for (const char* family : families) {
            if (count == 190) break;
            std::string spelled = family;
            unsigned bit = 0;
            for (char& c : spelled) {
                if (!std::isalpha(static_cast<unsigned char>(c))) continue;
                const bool upper = (mask >> (bit++ % 8)) & 1;
                c = char(upper ? std::toupper(static_cast<unsigned char>(c))
                               : std::tolower(static_cast<unsigned char>(c)));
            }
            names += "'" + spelled + "', ";
            ++count;
        }
    }
    names += "}\n";
    // Five names a frame, each in the 120 sizes from 8 to 127 pixels (the
    // frame's calls given the time that takes in any build).
    useSetting("lua.call_time_limit_ms", "60000");
    useSetting("lua.frame_time_limit_ms", "60000");
    useSetting("talvo.frame_cpu_limit_ms", "60000");
    ASSERT_TRUE(scriptpackage::write(talvoRoot, "9551",
                                     names +
                                         "local first = 1\n"
                                         "CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(function()\n"
                                         "  for n = first, math.min(first + 4, #names) do\n"
                                         "    for size = 8, 127 do\n"
                                         "      local image = CCImage:new()\n"
                                         "      image:initWithString('Ag', 0, 0, 0x33, names[n], size)\n"
                                         "      image:release()\n"
                                         "    end\n"
                                         "  end\n"
                                         "  first = first + 5\n"
                                         "  done = first > #names\n"
                                         "end, 0, false)\n"));
    // 224 MiB of engine memory, in 28 strings of 8 MiB, made in its start.
    ASSERT_TRUE(scriptpackage::write(talvoRoot, "9552",
                                     "held = {}\n"
                                     "for i = 1, 28 do\n"
                                     "  local s = CCString:create(string.rep(string.char(64 + i), 8 * 1048576))\n"
                                     "  s:retain() held[i] = s\n"
                                     "  collectgarbage()\n"
                                     "end\n"
                                     "done = true\n"));
    TalvoWallpaperView* view = makeView();
    auto play = [&](const std::string& id) {
        EXPECT_EQ(show(view, id), 1) << all();
        step(3);
    };
    play("4524");
    play("4524");
    // Resident memory; under the address sanitizer, whose shadow of freed
    // memory stays resident, the heap's live bytes.
    auto held = [] {
        const long resident = talvotest::residentAfterRelease();
#ifdef TALVO_ASAN_PURGE
        (void)resident;
        return long(sdk::boundedMemoryInUse() >> 10);
#else
        return resident;
#endif
    };
    const long control = held();
    play("9551");
    for (int i = 0; i < 3000 && global("done") != "true"; ++i) step(1);
    EXPECT_EQ(global("done"), "true") << "the package drew every picture\n" << all();
    play("9552");
    EXPECT_EQ(global("done"), "true") << "the package made its 224 MiB\n" << all();
    play("4524");
    EXPECT_FALSE(logged("[LUA BUDGET] package stopped")) << all();
    const long after = held();
    std::printf("[text caches] 190 font names in 120 sizes, then 224 MiB, then 4524: %ld MiB held (control %ld MiB)\n",
                after >> 10, control >> 10);
    EXPECT_LE(after, control + 50 * 1024) << "KiB held after the switch";
    view->release();
}

#ifdef TALVO_SPRINGBOARD
namespace {

// A way the home screen goes down while a package plays, and whether the
// application then chooses the package again.
struct CrashCase {
    const char* name;
    int signal;
    bool chosenAgain;
};

void PrintTo(const CrashCase& c, std::ostream* os) { *os << c.name; }

class HomeScreenDown : public ::testing::TestWithParam<CrashCase> {};

const char kSetAside[] =
    "TalvoWallpaper: package 4527 was playing when the home screen went down; it is set aside until chosen again, "
    "and the default 4524 plays";

}  // namespace

// The home screen plays the chosen package 4527 and goes down (a crash, a
// watchdog's kill). Its next start plays the default package and says
// which package was set aside and why, and so does the start after that;
// the saved choice stays as the application wrote it. Chosen again by a
// message, the package plays, and after a clean end it plays at the next
// start as chosen.
TEST_P(HomeScreenDown, ThePackageThatWasPlayingIsSetAside) {
    const CrashCase& c = GetParam();
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    const std::string root = hostrun::freshRoot(std::string("plugin-home-screen-down-") + c.name);
    const std::string device = root + "/device";
    hostrun::choosePackage(device, "4527");
    const std::string prefs = talvotest::readAll(device + "/Library/Preferences/com.talvo.TalvoPapers-iPhone.plist");
    const std::string settings = root + "/budgets.conf";
    ASSERT_TRUE(talvotest::writeAll(settings, hostrun::budgetSettings()));
    const std::string host = talvotest::shellQuoted(TALVO_SPRINGBOARD) + " --device-root " + talvotest::shellQuoted(device);
    {
        // The shell gives its process number to the host it becomes.
        talvotest::BackgroundRun first("env TALVO_SETTINGS=" + talvotest::shellQuoted(settings) + " sh -c " +
                                           talvotest::shellQuoted("echo $$ > " + talvotest::shellQuoted(root + "/pid") +
                                                                  "; exec " + host + " --real-time --frames 1000000"),
                                       root + "/first.txt");
        // A bound against a host that never gets there, not a measure.
        ASSERT_TRUE(first.waitForOutput("[LUA-print] swf: the movie plays", 600)) << first.output();
        const pid_t pid = pid_t(std::atol(talvotest::readAll(root + "/pid").c_str()));
        ASSERT_GT(pid, 0);
        ASSERT_EQ(kill(pid, c.signal), 0);
        ASSERT_NE(first.waitForExit(600), -1) << first.output();
        EXPECT_EQ(first.output().find("frame(s) presented"), std::string::npos) << "the host ended as after its frames";
    }
    // Two starts: neither plays the package, each says why (--verbose: a
    // start is the scene controller's step, said in the verbose log).
    for (int start = 0; start < 2; ++start) {
        const hostrun::Run next =
            hostrun::run(host + " --frames 3 --verbose", root + "/next" + std::to_string(start) + ".txt");
        EXPECT_TRUE(next.exitedWith(0)) << next.log;
        EXPECT_NE(next.log.find(kSetAside), std::string::npos) << next.log;
        EXPECT_NE(next.log.find("scenecontroller: package 4524"), std::string::npos) << next.log;
        EXPECT_EQ(next.log.find("scenecontroller: package 4527"), std::string::npos) << next.log;
    }
    EXPECT_EQ(talvotest::readAll(device + "/Library/Preferences/com.talvo.TalvoPapers-iPhone.plist"), prefs)
        << "the saved choice is kept";
    if (!c.chosenAgain) return;
    ASSERT_TRUE(talvotest::writeAll(root + "/again.scenario", "1 message 4527\n"));
    const hostrun::Run again =
        hostrun::run(host + " --frames 6 --scenario " + talvotest::shellQuoted(root + "/again.scenario"), root + "/again.txt");
    EXPECT_TRUE(again.exitedWith(0)) << again.log;
    EXPECT_NE(again.log.find("package 4527 is chosen again; it is no longer set aside"), std::string::npos) << again.log;
    EXPECT_NE(again.log.find("springboard: message for 4527 answered, Status 1"), std::string::npos) << again.log;
    const hostrun::Run after = hostrun::run(host + " --frames 3", root + "/after.txt");
    EXPECT_TRUE(after.exitedWith(0)) << after.log;
    EXPECT_NE(after.log.find("[LUA-print] swf: the movie plays"), std::string::npos) << after.log;
    EXPECT_EQ(after.log.find("set aside"), std::string::npos) << after.log;
}

INSTANTIATE_TEST_SUITE_P(Cases, HomeScreenDown,
                         ::testing::Values(CrashCase{"Crash", SIGSEGV, true}, CrashCase{"WatchdogKill", SIGKILL, false}),
                         [](const ::testing::TestParamInfo<CrashCase>& info) { return std::string(info.param.name); });
#endif
