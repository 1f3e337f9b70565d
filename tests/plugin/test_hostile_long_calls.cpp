#include "HostilePackageFixture.h"
#include "LongCallFixtures.h"
#include "ScriptPackage.h"
#include "TalvoWallpaperView.h"
#include "cocoa/ccCArraySlotsMoved.h"
#include "support/CCNotificationCenter.h"
#include "support/FrameBudget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

// One call of a package's into the engine that would work for seconds
// before any budget looks: a text laid out whole, a movie read tag by tag
// or a shape tesselated edge by edge, a picture decoded scan by scan, and
// the stop of a package that registered observers without end. Each is
// bounded by its cost before it starts, or looks at the call's deadline
// and the frame's budget as it goes, so the package is refused or stopped
// and the host goes on. Time is read from meters the tests move (a
// millisecond a look), so a verdict depends on the work and never on the
// machine.

namespace {

double s_frameClock = 0;
double frameClock() { return s_frameClock += 0.001; }

class HostileLongCallsTest : public HostilePackageFixture {
protected:
    void SetUp() override {
        HostilePackageFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        s_frameClock = 0;
        talvo2d::setFrameBudgetClock(&frameClock);
    }
    void TearDown() override {
        if (IsSkipped()) return;
        talvo2d::setFrameBudgetClock(nullptr);
        HostilePackageFixture::TearDown();
    }
    bool stopped(const std::string& id) { return logged("PackageSession: package " + id + " stopped"); }
    // The default package plays after, and its frames stay in budget.
    void defaultPlaysAfter(TalvoWallpaperView* view) {
        const unsigned long long over = talvo2d::framesOverBudget();
        EXPECT_EQ(show(view, "4524"), 1) << all();
        EXPECT_EQ(scenePackage(), "4524");
        const int frames = presented;
        step(5);
        EXPECT_GT(presented, frames);
        EXPECT_EQ(talvo2d::framesOverBudget(), over);
    }
    // A package whose picture lies in its own folder, so that
    // sceneControllerPackageFile names files there.
    void writePackage(const std::string& id, const std::string& setup) {
        ASSERT_TRUE(scriptpackage::write(talvoRoot, id, setup, id + "/bg.png.png"));
        std::filesystem::copy_file(std::string(TALVO_PACKAGES_DIR) + "/4524/bg.qjb", talvoRoot + id + "/bg.qjb");
    }
    void writeFile(const std::string& relative, const std::string& bytes) {
        ASSERT_TRUE(scriptpackage::writeFile(talvoRoot + relative, bytes)) << relative;
    }
};

}  // namespace

// A package that registers an observer for each of 87,000 names is
// refused past the centre's limit, as the dispatchers refuse; its stop
// takes the observers it has out of the centre in one pass: the slots
// moved are fewer than the observers, where taking them out one by one
// moved the rest of the list each time (about fifty million slots).
TEST_F(HostileLongCallsTest, ObserversWithoutEndAreRefusedAtTheLimitAndTheStopIsLinear) {
    ASSERT_TRUE(scriptpackage::write(talvoRoot, "9601",
                                     "local nc = CCNotificationCenter:sharedNotificationCenter()\n"
                                     "local layer = CCLayer:create()\n"
                                     "sceneControllerLayer():addChild(layer)\n"
                                     "local heard = function() end\n"
                                     "for i = 1, 87000 do nc:registerScriptObserver(layer, heard, 'n' .. i) end\n"));
    TalvoWallpaperView* view = makeView();
    ASSERT_EQ(show(view, "9601"), 1) << all();
    step(2);
    EXPECT_FALSE(stopped("9601")) << all();
    const std::string refusal = "CCNotificationCenter: the centre holds 10000 observers, its limit; further observers "
                                "are refused until one goes";
    EXPECT_EQ(log.count(refusal), 1) << all();
    const unsigned long long moved = talvo2d::ccArraySlotsMoved();
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(show(view, "4524"), 1) << all();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    const unsigned long long stopMoves = talvo2d::ccArraySlotsMoved() - moved;
    std::printf("[long calls] the switch from a package of 10000 observers: %.1f ms, %llu slots moved\n", ms,
                stopMoves);
    EXPECT_TRUE(stopped("9601")) << all();
    EXPECT_LT(stopMoves, 10000u);
    // None of them is heard any more.
    talvo2d::CCNotificationCenter::sharedNotificationCenter()->postNotification("n1");
    EXPECT_EQ(talvo2d::CCNotificationCenter::sharedNotificationCenter()->getObserverHandlerByName("n1"), -1);
    defaultPlaysAfter(view);
    view->release();
}

// Ten megabytes of text for one picture, by the image and by a texture:
// refused before Pango lays any of it out; the package plays on.
TEST_F(HostileLongCallsTest, TenMegabytesOfTextAreRefusedBeforeLayout) {
    ASSERT_TRUE(scriptpackage::write(
        talvoRoot, "9602",
        "local text = string.rep('abcdefgh ', 1111111)\n"
        "local image = CCImage:new()\n"
        "imageMade = image:initWithString(text, 1, 0, 0x33, 'Arial', 12)\n"
        "image:release()\n"
        "local texture = CCTexture2D:new()\n"
        "textureMade = texture:initWithString(text, 'Arial', 12)\n"
        "texture:release()\n"
        "after = true\n"));
    TalvoWallpaperView* view = makeView();
    ASSERT_EQ(show(view, "9602"), 1) << all();
    step(2);
    // The image's and the texture's, each at its own line of the script.
    EXPECT_EQ(
        log.count("(9999999 bytes) at 12 pt is too large to lay out: 9999999 characters, over the limit of 65536"), 2)
        << all();
    lua_State* L = packageState();
    for (const char* name : {"imageMade", "textureMade"}) {
        lua_getglobal(L, name);
        EXPECT_FALSE(lua_toboolean(L, -1)) << name;
        lua_pop(L, 1);
    }
    lua_getglobal(L, "after");
    EXPECT_TRUE(lua_toboolean(L, -1)) << all();
    lua_pop(L, 1);
    EXPECT_FALSE(stopped("9602")) << "a refusal, not a stop\n" << all();
    defaultPlaysAfter(view);
    view->release();
}

// A movie whose one shape has 2,000,000 edges, each spanning the shape's
// height: its first frame tesselates it, looking at the frame's budget
// as it goes, and ends at it: the package is stopped over the frame's
// budget, that frame's measured work within twice the budget, and the
// shape is not kept half made.
TEST_F(HostileLongCallsTest, AShapeOfTwoMillionEdgesEndsItsFrameAtTheBudget) {
    ASSERT_NO_FATAL_FAILURE(writePackage("9603",
                                     "local node = ZUZAVNode:create(sceneControllerPackageFile(entry, 'edges.swf'))\n"
                                     "sceneControllerLayer():addChild(node)\n"
                                     "node:runAction()\n"));
    writeFile("9603/edges.swf", longcalls::zigzagMovie(2000000));
    TalvoWallpaperView* view = makeView();
    const unsigned long long over = talvo2d::framesOverBudget();
    ASSERT_EQ(show(view, "9603"), 1) << all();
    ASSERT_FALSE(logged("ZUZAVNode:create: the movie ")) << all();
    double longest = 0;
    for (int i = 0; i < 10 && !stopped("9603"); ++i) {
        const double before = s_frameClock;
        step(1);
        longest = std::max(longest, s_frameClock - before);
    }
    ASSERT_TRUE(stopped("9603")) << all();
    EXPECT_EQ(talvo2d::framesOverBudget(), over + 1);
    EXPECT_TRUE(logged("[LUA BUDGET] package stopped: the frame's work ran over the frame's CPU budget of 3000 ms "
                       "(package 9603)"))
        << all();
    std::printf("[long calls] the frame of a shape of 2,000,000 edges: %.0f ms of the test's frame clock\n",
                longest * 1000);
    EXPECT_LE(longest, 2 * talvo2d::frameBudget());
    defaultPlaysAfter(view);
    view->release();
}

// A 180 KB movie that inflates to 120 MiB of five-byte tags, loaded by a
// call of the package's: reading it looks at the call's deadline tag by
// tag, the movie is refused where the deadline passed, and the package is
// stopped over its time budget at its next instruction.
TEST_F(HostileLongCallsTest, AMovieOfMillionsOfTinyTagsIsCutAtTheCallsDeadline) {
    useLookBudgets();
    ASSERT_NO_FATAL_FAILURE(writePackage(
        "9604",
        "local file = sceneControllerPackageFile(entry, 'tags.swf')\n"
        "local once = false\n"
        "CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(function()\n"
        "  if once then return end once = true\n"
        "  made = ZUZAVNode:create(file) ~= nil\n"
        "  after = true\n"
        "end, 0, false)\n"));
    const std::string movie = longcalls::tinyTagsMovie((uint64_t(120) << 20) / 5);
    std::printf("[long calls] the movie of tiny tags: %zu bytes\n", movie.size());
    writeFile("9604/tags.swf", movie);
    TalvoWallpaperView* view = makeView();
    ASSERT_EQ(show(view, "9604"), 1) << all();
    for (int i = 0; i < 120 && !stopped("9604"); ++i) step(1);
    ASSERT_TRUE(stopped("9604")) << all();
    // The reader's own line goes to the player's log; the engine's says the
    // movie was refused.
    EXPECT_TRUE(logged("ZUZAVNode:create: the movie ")) << all();
    // The call's deadline or the frame's budget, whichever passed first.
    EXPECT_TRUE(logged("[LUA BUDGET] package stopped: ")) << all();
    lua_State* L = packageState();
    lua_getglobal(L, "after");
    EXPECT_TRUE(lua_isnil(L, -1)) << "the script stopped at its next instruction";
    lua_pop(L, 1);
    defaultPlaysAfter(view);
    view->release();
}

// A 100 KB progressive JPEG of 4096 x 4096 whose last scan is repeated to
// the decoder's cap of 100 scans: refused at the first scan that codes
// again what an earlier one coded, before the passes a real file would
// not make; the package plays on.
TEST_F(HostileLongCallsTest, AJpegOfRepeatedScansIsRefusedAtTheFirstRepeat) {
    ASSERT_NO_FATAL_FAILURE(writePackage("9605",
                                     "made = CCSprite:create(sceneControllerPackageFile(entry, 'scans.jpg')) ~= nil\n"));
    std::filesystem::copy_file(std::string(TALVO_HOSTILE_IMAGES_DIR) + "/scan-repeated-4096.jpg",
                               talvoRoot + "9605/scans.jpg");
    TalvoWallpaperView* view = makeView();
    ASSERT_EQ(show(view, "9605"), 1) << all();
    step(2);
    EXPECT_TRUE(logged("image refused: a progressive JPEG whose scan 11 codes again what an earlier scan coded"))
        << all();
    lua_State* L = packageState();
    lua_getglobal(L, "made");
    EXPECT_FALSE(lua_toboolean(L, -1));
    lua_pop(L, 1);
    EXPECT_FALSE(stopped("9605")) << all();
    defaultPlaysAfter(view);
    view->release();
}

#ifdef TALVO_SPRINGBOARD

#include "HostRun.h"

#include <sys/stat.h>
#include <sys/wait.h>

// The home screen plays each package on the device, chosen by message, on
// the machine's clocks with a frame budget of 200 ms: the text is refused,
// the shape's frame and the movie's reading end at the budget with their
// packages stopped, the JPEG is refused, and the default package's message
// that follows is answered, with the host up to its last frame (it ended
// itself by its frame watch on the text before).
TEST(HostileLongCallRoad, TheHomeScreenStaysUpThroughEachLongCall) {
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    const std::string root = hostrun::freshRoot("plugin-hostile-long-calls");
    const std::string packages = root + "/device/Documents/Talvo/";
    ASSERT_EQ(std::system(("mkdir -p '" + packages + "' && cp -r '" + TALVO_PACKAGES_DIR + "/.' '" + packages + "'").c_str()),
              0);
    ASSERT_TRUE(scriptpackage::write(packages, "9611",
                                     "local image = CCImage:new()\n"
                                     "image:initWithString(string.rep('abcdefgh ', 1111111), 1, 0, 0x33, 'Arial', 12)\n"
                                     "image:release()\n"));
    for (const char* id : {"9612", "9613", "9614"}) {
        std::filesystem::create_directories(packages + id);
        std::filesystem::copy_file(std::string(TALVO_PACKAGES_DIR) + "/4524/bg.qjb", packages + id + "/bg.qjb");
    }
    ASSERT_TRUE(scriptpackage::write(packages, "9612",
                                     "local node = ZUZAVNode:create(sceneControllerPackageFile(entry, 'edges.swf'))\n"
                                     "sceneControllerLayer():addChild(node)\n"
                                     "node:runAction()\n",
                                     "9612/bg.png.png"));
    ASSERT_TRUE(scriptpackage::writeFile(packages + "9612/edges.swf", longcalls::zigzagMovie(2000000)));
    ASSERT_TRUE(scriptpackage::write(
        packages, "9613",
        "local file = sceneControllerPackageFile(entry, 'tags.swf')\n"
        "local once = false\n"
        "CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(function()\n"
        "  if once then return end once = true\n"
        "  ZUZAVNode:create(file)\n"
        "end, 0, false)\n",
        "9613/bg.png.png"));
    ASSERT_TRUE(scriptpackage::writeFile(packages + "9613/tags.swf", longcalls::tinyTagsMovie((uint64_t(120) << 20) / 5)));
    ASSERT_TRUE(scriptpackage::write(packages, "9614", "CCSprite:create(sceneControllerPackageFile(entry, 'scans.jpg'))\n",
                                     "9614/bg.png.png"));
    std::filesystem::copy_file(std::string(TALVO_HOSTILE_IMAGES_DIR) + "/scan-repeated-4096.jpg",
                               packages + "9614/scans.jpg");
    ASSERT_TRUE(talvotest::writeAll(root + "/device/Library/Talvo/settings.conf", "talvo.frame_cpu_limit_ms = 200\n"));
    chmod((root + "/device/Library/Talvo/settings.conf").c_str(), 0600);
    ASSERT_TRUE(talvotest::writeAll(root + "/steps.scenario", "1 message 9611\n20 message 9612\n50 message 9613\n"
                                                              "80 message 9614\n100 message 4524\n"));
    const std::string command = talvotest::shellQuoted(TALVO_SPRINGBOARD) + " --device-root " +
                                talvotest::shellQuoted(root + "/device") + " --frames 110 --scenario " +
                                talvotest::shellQuoted(root + "/steps.scenario");
    const auto started = std::chrono::steady_clock::now();
    const hostrun::Run r = hostrun::run(command, root + "/log.txt");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("[long calls] the home screen through the four packages: %s %d, %.1f s\n",
                WIFSIGNALED(r.status) ? "signal" : "exit",
                WIFSIGNALED(r.status) ? WTERMSIG(r.status) : (WIFEXITED(r.status) ? WEXITSTATUS(r.status) : -1), seconds);
    const std::string tail = r.log.substr(r.log.size() > 6000 ? r.log.size() - 6000 : 0);
    // The summary names the packages that did not play as meant.
    EXPECT_TRUE(r.exitedWith(1)) << tail;
    size_t at = r.log.find("is too large to lay out: 9999999 characters");
    EXPECT_NE(at, std::string::npos) << tail;
    at = hostrun::at(r.log, "[LUA BUDGET] package stopped: the frame's work ran over the frame's CPU budget of 200 ms "
                            "(package 9612)", at);
    EXPECT_NE(at, std::string::npos) << tail;
    at = hostrun::at(r.log, "swfplayer: reading the movie gave up", at);
    EXPECT_NE(at, std::string::npos) << tail;
    at = hostrun::at(r.log, "(package 9613)", at);
    EXPECT_NE(at, std::string::npos) << tail;
    at = hostrun::at(r.log, "image refused: a progressive JPEG whose scan 11 codes again", at);
    EXPECT_NE(at, std::string::npos) << tail;
    at = hostrun::at(r.log, "message for 4524 answered, Status 1", at);
    EXPECT_NE(at, std::string::npos) << "the default package's message is answered\n" << tail;
}

#endif
