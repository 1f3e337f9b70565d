#include "Foundation/MemoryBound.h"
#include "HostilePackageFixture.h"
#include "ImageIO/ImageCodec.h"
#include "ResidentMemory.h"
#include "ScriptPackage.h"
#include "TextMemoryRows.h"
#include "support/FrameBudget.h"
#include "support/PackageMemory.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// What the engine allocates for a package beyond its objects (particle
// arrays and the driver's copies of them, decoded pictures, nodes at their
// whole size), charged to the package's account so that its own engine
// memory limit stops it; and what is left of the process after such a
// package stops.

namespace {

double s_clockNow = 0;
double steppedClock() { return s_clockNow += 0.001; }

// A package that makes count particle systems of particles each, all on
// its layer.
std::string particleSystems(int count, int particles) {
    return "local layer = sceneControllerLayer()\n"
           "for i = 1, " + std::to_string(count) + " do\n"
           "  local p = CCParticleSun:createWithTotalParticles(" + std::to_string(particles) + ")\n"
           "  p:setPosition(ccp(160, 240)) layer:addChild(p)\n"
           "end\n";
}

// A package that decodes its picture (the one its configuration names)
// count times and keeps every copy.
std::string decodedPictures(int count) {
    return "keep = {}\n"
           "for i = 1, " + std::to_string(count) + " do\n"
           "  local image = CCImage:new()\n"
           "  image:initWithImageFile(entry.config.image)\n"
           "  keep[i] = image\n"
           "end\n";
}

// A picture of side x side pixels of one colour: a file of a few KiB that
// decodes to side x side x 4 bytes.
bool writePicture(const std::string& path, int side) {
    std::vector<uint8_t> pixels(size_t(side) * size_t(side) * 4, 0);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = 200;
        pixels[i + 3] = 255;
    }
    std::vector<uint8_t> png;
    return sdk::encodePNG(pixels.data(), side, side, 4, false, png) &&
           scriptpackage::writeFile(path, std::string(png.begin(), png.end()));
}

// Scenes entered 2^levels times through fades that share their incoming
// scene, the last replacing the running scene.
std::string sharedFades(int levels) {
    return "local s = CCScene:create()\n"
           "for k = 1, " + std::to_string(levels) + " do\n"
           "  local s2 = CCScene:create()\n"
           "  for j = 1, 2 do s2:addChild(CCTransitionFade:create(1000, s)) end\n"
           "  s = s2\n"
           "end\n"
           "CCDirector:sharedDirector():replaceScene(s)\n";
}

class HostileEngineMemoryTest : public HostilePackageFixture {
protected:
    // Steps frames until the package is stopped (at most frames of them).
    bool stepUntilStopped(const std::string& id, int frames = 120) {
        for (int i = 0; i < frames; ++i) {
            if (logged("PackageSession: package " + id + " stopped")) return true;
            step(1);
        }
        return logged("PackageSession: package " + id + " stopped");
    }
    // The default package plays 300 frames under an engine memory limit of
    // 16 MiB, each frame taken as the home screen's window takes it as it is
    // presented; true when it was not stopped. start starts it (a view's
    // first package, or a change-wallpaper message), true when it plays.
    bool defaultPackagePlaysUnderSixteenMiB(const std::function<bool()>& start, const char* when) {
        takeEachFrameAsAScreenDoes();
        useSetting("lua.engine_memory_limit", std::to_string(16 << 20));
        const size_t from = all().size();
        const bool shown = start() && scenePackage() == "4524";
        step(300);
        const bool stopped = all().find("[LUA BUDGET] package stopped", from) != std::string::npos;
        std::printf("[home screen 16 MiB] 4524 %s: it held %zu KiB at most%s\n", when,
                    shown && !stopped ? talvo2d::PackageMemory::peak(account()) >> 10 : size_t(0),
                    stopped ? "; stopped" : "");
        return shown && !stopped;
    }
};

}  // namespace

// Engine memory a package's objects hold beyond the objects themselves:
// each row makes far more than its limit (a small one, so that the row
// stays small) in one call. The package is stopped by its own engine
// memory limit, as a script error, and the default package plays after.
TEST_F(HostileEngineMemoryTest, WhatTheEngineAllocatesForAPackageIsChargedToIt) {
    const struct {
        const char* id;
        const char* what;
        std::string setup;
        size_t limit;
    } rows[] = {
        {"9501", "300 particle systems of 1024 particles", particleSystems(300, 1024), size_t(4) << 20},
        {"9502", "20 decoded pictures of 1024 x 1024", decodedPictures(20), size_t(8) << 20},
        {"9503", "20,000 sprites", "local layer = sceneControllerLayer()\n"
                                   "for i = 1, 20000 do layer:addChild(CCSprite:create(entry.config.image)) end\n",
         size_t(4) << 20},
    };
    ASSERT_TRUE(writePicture(talvoRoot + "9502/big.qjb", 1024));
    TalvoWallpaperView* view = makeView();
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.id) + ": " + row.what);
        ASSERT_TRUE(scriptpackage::write(talvoRoot, row.id, row.setup,
                                         row.id == std::string("9502") ? "9502/big.png.png" : "4524/bg.png.png"));
        useSetting("lua.engine_memory_limit", std::to_string(row.limit));
        const size_t from = all().size();
        show(view, row.id);
        step(2);
        const std::string said = all().substr(from);
        std::printf("[engine memory] %s: %s\n", row.what,
                    said.find("engine memory over") != std::string::npos ? "stopped by its own limit" : "not stopped");
        EXPECT_NE(said.find("[LUA BUDGET] package stopped: engine memory over " + std::to_string(row.limit) +
                            " bytes (package " + row.id + ")"),
                  std::string::npos)
            << said;
        EXPECT_NE(said.find("PackageSession: package " + std::string(row.id) + " stopped"), std::string::npos) << said;
        EXPECT_EQ(show(view, "4524"), 1) << all().substr(from);
        step(2);
        EXPECT_EQ(scenePackage(), "4524");
    }
    view->release();
}

// A package that doubles an array of one node doublings times in its
// start, then adds the whole of it to a second array every frame: the
// arrays' storage is plain memory no class charged, 8 bytes a pointer.
std::string doublingArrays(int doublings) {
    return "local b = CCArray:create() b:retain() b:addObject(CCNode:create())\n"
           "for i = 1, " + std::to_string(doublings) + " do b:addObjectsFromArray(b) end\n"
           "local a = CCArray:create() a:retain()\n"
           "CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(function()\n"
           "  a:addObjectsFromArray(b)\n"
           "end, 0, false)\n";
}

// A package that calls what each frame with a new text of 4 MiB (the
// frame's number after it) as t, its layer as layer.
std::string fourMiBTextsEachFrame(const std::string& what) {
    return "local layer = sceneControllerLayer()\n"
           "local big = string.rep('n', 4 * 1024 * 1024)\n"
           "local frame = 0\n"
           "CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(function()\n"
           "  frame = frame + 1\n"
           "  local t = big .. frame\n" +
           what + "\n"
           "end, 0, false)\n";
}

// Memory no engine class charges, made by the engine's own containers
// while a package's calls run: an array's storage grown by doubling, the
// names of notification observers (kept twice), a dictionary's keys. Each
// row is stopped by the package's own engine memory limit as a script
// error that names the call, and the default package plays after.
TEST_F(HostileEngineMemoryTest, WhatTheEnginesContainersHoldIsInThePackagesLimit) {
    const struct {
        const char* id;
        const char* what;
        std::string setup;
        const char* call;  // the engine call the script error names
    } rows[] = {
        {"9504", "an array doubled 21 times, added to another every frame", doublingArrays(21), "addObjectsFromArray"},
        {"9505", "observers of 4 MiB names, one a frame",
         fourMiBTextsEachFrame("  CCNotificationCenter:sharedNotificationCenter():registerScriptObserver(layer, "
                               "function() end, t)"),
         "registerScriptObserver"},
        {"9506", "dictionary keys of 4 MiB, one a frame",
         "keys = CCDictionary:create() keys:retain()\n" +
             fourMiBTextsEachFrame("  keys:setObject(CCNode:create(), t)"),
         "setObject"},
    };
    const size_t limit = size_t(64) << 20;
    useSetting("lua.engine_memory_limit", std::to_string(limit));
    useSetting("lua.memory_limit", std::to_string(256 << 20));
    TalvoWallpaperView* view = makeView();
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.id) + ": " + row.what);
        ASSERT_TRUE(scriptpackage::write(talvoRoot, row.id, row.setup));
        const size_t from = all().size();
        ASSERT_EQ(show(view, row.id), 1) << all().substr(from);
        const bool stopped = stepUntilStopped(row.id, 600);
        const std::string said = all().substr(from);
        std::printf("[engine memory] %s: %s\n", row.what, stopped ? "stopped" : "not stopped");
        EXPECT_TRUE(stopped) << said;
        EXPECT_NE(said.find("[LUA BUDGET] package stopped: engine memory over " + std::to_string(limit) +
                            " bytes (package " + row.id + ")"),
                  std::string::npos)
            << said;
        EXPECT_NE(said.find("engine memory over " + std::to_string(limit) + " bytes in a call of " + row.call),
                  std::string::npos)
            << said;
        EXPECT_EQ(show(view, "4524"), 1) << all().substr(from);
        step(2);
        EXPECT_EQ(scenePackage(), "4524");
    }
    view->release();
}

// One texture of 256 x 256 filled again every frame for 60 seconds holds
// one picture: its package, under a limit of 16 MiB, plays on. (Filled
// 3,600 times it would be 900 MiB if each fill were kept; the limit leaves
// room for what the heap holds beside the picture while the package runs,
// the GL driver's work for its first frames among it, some 6 MiB here.)
TEST_F(HostileEngineMemoryTest, ATextureFilledAgainEveryFrameHoldsOnePicture) {
    ASSERT_TRUE(scriptpackage::write(
        talvoRoot, "9507",
        "local pixels = string.rep('\\255', 256 * 256 * 4)\n"
        "local texture = CCTexture2D:new()\n"
        "CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(function()\n"
        "  texture:initWithData(pixels, kCCTexture2DPixelFormat_RGBA8888, 256, 256, CCSizeMake(256, 256))\n"
        "end, 0, false)\n"));
    // The account holds the drawing in flight: one frame's.
    takeEachFrameAsAScreenDoes();
    TalvoWallpaperView* view = makeView();
    // The view's surface is made with its first frame: the host's, before
    // the package starts.
    ASSERT_EQ(show(view, "4524"), 1);
    step(2);
    useSetting("lua.engine_memory_limit", std::to_string(16 << 20));
    const size_t from = all().size();
    ASSERT_EQ(show(view, "9507"), 1) << all().substr(from);
    step(60 * 60);
    const size_t charged = talvo2d::PackageMemory::used(account());
    std::printf("[engine memory] a texture filled 3,600 times: %zu KiB charged\n", charged >> 10);
    EXPECT_EQ(all().find("PackageSession: package 9507 stopped", from), std::string::npos) << all().substr(from);
    EXPECT_EQ(scenePackage(), "9507");
    view->release();
}

// The stop's line says what the package held as each of its limits judged
// it: a package that keeps 24 MiB of Lua data and makes a string of 1 MiB
// through the engine every frame is stopped by its engine memory limit of
// 16 MiB, and the line gives its engine memory at most (past the limit by
// no more than the call that passed it made and a thread's step of the
// count) apart from its Lua memory.
TEST_F(HostileEngineMemoryTest, TheStopLineSaysTheFigureItsLimitJudged) {
    takeEachFrameAsAScreenDoes();
    const size_t limit = size_t(16) << 20, string = size_t(1) << 20, countStep = size_t(64) << 10;
    useSetting("lua.engine_memory_limit", std::to_string(limit));
    ASSERT_TRUE(scriptpackage::write(talvoRoot, "9508",
                                     "lua = {} for i = 1, 24 do lua[i] = string.rep(string.char(64 + i), 1048576) end\n"
                                     "local kept, n = CCArray:create(), 0 kept:retain()\n"
                                     "CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(function()\n"
                                     "  n = n + 1 local s = CCString:create(lua[1 + n % 24]) kept:addObject(s)\n"
                                     "end, 0, false)\n"));
    TalvoWallpaperView* view = makeView();
    const size_t from = all().size();
    ASSERT_EQ(show(view, "9508"), 1) << all();
    // The package asks for a few frames a second.
    ASSERT_TRUE(stepUntilStopped("9508", 1200)) << all().substr(from);
    EXPECT_NE(all().find("[LUA BUDGET] package stopped: engine memory over " + std::to_string(limit), from),
              std::string::npos)
        << all().substr(from);
    const std::string head = "PackageSession: package 9508 stopped in ";
    const size_t line = all().find(head, from);
    ASSERT_NE(line, std::string::npos) << all().substr(from);
    double ms = 0;
    unsigned long engine = 0, lua = 0;
    ASSERT_EQ(std::sscanf(all().c_str() + line + head.size(),
                          "%lf ms; it held %lu KiB of engine memory and %lu KiB of Lua memory at most", &ms, &engine,
                          &lua),
              3)
        << all().substr(line, 300);
    std::printf("[stop line] engine memory %lu KiB at most (limit %zu KiB), Lua memory %lu KiB\n", engine, limit >> 10,
                lua);
    EXPECT_GT(engine, limit >> 10) << "the figure the limit passed";
    // The call that passes it holds the string twice at most (the copy
    // the binding makes of the script's string, and the object's).
    EXPECT_LE(engine, (limit + 2 * string + countStep) >> 10) << "no more than the call that passed it made";
    EXPECT_GE(lua, size_t(24) << 10) << "the Lua memory is said apart";
    view->release();
}

// A package of 100 particle systems of 16,384 particles (the most a
// system takes) plays, and the
// default package replaces it: what the process holds then (its data size
// in the release build, the heap's live bytes under the sanitizer: what
// the memory bound counts) is within the 256 MiB the allocator may keep
// of what it held after the default package alone.
TEST_F(HostileEngineMemoryTest, AStoppedPackageLeavesTheProcessWithinTheAllowanceOfTheControl) {
    useLargeBudgets();
    ASSERT_TRUE(scriptpackage::write(talvoRoot, "9511", particleSystems(100, 16384)));
    TalvoWallpaperView* view = makeView();
    auto play = [&](const std::string& id) {
        EXPECT_EQ(show(view, id), 1) << all();
        step(3);
    };
    play("4524");
    play("4524");
    const uint64_t control = sdk::boundedMemoryInUse();
    const long controlResident = talvotest::residentAfterRelease();
    play("9511");
    const size_t charged = talvo2d::PackageMemory::used(account());
    const uint64_t playing = sdk::boundedMemoryInUse();
    play("4524");
    const uint64_t after = sdk::boundedMemoryInUse();
    const long afterResident = talvotest::residentAfterRelease();
    std::printf("[after a stop] 100 particle systems: the package charged %zu MiB; bounded memory %llu MiB after the "
                "control, %llu MiB while it played, %llu MiB after its stop (resident %ld / %ld MiB)\n",
                charged >> 20, static_cast<unsigned long long>(control >> 20),
                static_cast<unsigned long long>(playing >> 20), static_cast<unsigned long long>(after >> 20),
                controlResident >> 10, afterResident >> 10);
    EXPECT_GE(charged, size_t(100) * 16384 * 200) << "the systems' arrays are the package's";
    EXPECT_LE(after, control + (uint64_t(256) << 20));
    view->release();
}

// What the text engine holds for a package's texts (its fonts, their
// shaping data, the scaled fonts with their glyph images) goes with the
// package: after each row's package drew all its pictures, the default
// package plays, and the process holds within 50 MB of what it held after
// the default package alone (the control, taken once for all the rows),
// at the default memory limits, with nothing given back but what the
// stops gave.
TEST_F(HostileEngineMemoryTest, WhatTheTextEngineHeldForAPackageGoesAtItsStop) {
    for (const auto& budget : textmemory::budgets()) useSetting(budget.first, budget.second);
    TalvoWallpaperView* view = makeView();
    auto play = [&](const std::string& id) {
        EXPECT_EQ(show(view, id), 1) << all();
        step(3);
    };
    play("4524");
    play("4524");
    const long control = talvotest::heldAsItPlays();
    for (const textmemory::Row& row : textmemory::rows()) {
        SCOPED_TRACE(std::string(row.id) + ": " + row.what);
        ASSERT_TRUE(scriptpackage::write(talvoRoot, row.id, row.setup));
        play(row.id);
        for (int i = 0; i < 600 && !textmemory::drawn(); ++i) step(1);
        EXPECT_TRUE(textmemory::drawn()) << "the package drew every picture\n" << all();
        const long drawn = talvotest::heldAsItPlays();
        play("4524");
        step(30);
        EXPECT_FALSE(logged("[LUA BUDGET] package stopped")) << all();
        const long after = talvotest::heldAsItPlays();
        std::printf("[text memory] home screen, %s: %ld MiB held after the default package, %ld MiB when drawn, "
                    "%ld MiB after the switch\n",
                    row.what, control >> 10, drawn >> 10, after >> 10);
        EXPECT_LE(after, control + 50 * 1000 * 1000 / 1024) << "KiB held after the switch";
        log.clear();
    }
    view->release();
}

// Fades sharing their incoming scene: the frame that enters them goes
// over its budget (read from a clock the test moves, a millisecond a
// look), the package is stopped with the walk cut short, and its stop
// leaves nothing of it held.
TEST_F(HostileEngineMemoryTest, AStopWhoseWalkTheBudgetCutLeavesNothingHeld) {
    s_clockNow = 0;
    talvo2d::setFrameBudgetClock(&steppedClock);
    ASSERT_TRUE(scriptpackage::write(talvoRoot, "9521", sharedFades(16)));
    TalvoWallpaperView* view = makeView();
    // The default package's scene runs: the package replaces it.
    step(2);
    const size_t from = all().size();
    ASSERT_EQ(show(view, "9521"), 1) << all();
    const bool stopped = stepUntilStopped("9521");
    talvo2d::setFrameBudgetClock(nullptr);
    ASSERT_TRUE(stopped) << all().substr(from);
    EXPECT_NE(all().find("the frame's work ran over the frame's CPU budget", from), std::string::npos)
        << all().substr(from);
    EXPECT_TRUE(logged("PackageSession: package 9521 leaves nothing held")) << all().substr(from);
    EXPECT_EQ(all().find("PackageSession: package 9521 leaves held", from), std::string::npos) << all().substr(from);
    EXPECT_EQ(show(view, "4524"), 1);
    step(2);
    view->release();
}

// Run by the test below as a program of its own, so that the default
// package is the first its process plays.
TEST_F(HostileEngineMemoryTest, DISABLED_TheDefaultPackageFirstUnderSixteenMiB) {
    TalvoWallpaperView* view = nullptr;
    // The view plays the device's package, the default, as it is made.
    EXPECT_TRUE(defaultPackagePlaysUnderSixteenMiB([&] { return (view = makeView()) != nullptr; },
                                                   "as the process's first package"))
        << all();
    view->release();
}

// The default package under an engine memory limit of 16 MiB, as the
// first package of the home screen's process and after a package that
// drew a great deal more: the process's first use of the GL driver and the
// text engine, and what the package before left in the driver's and the
// allocator's keeping, are not its memory.
TEST_F(HostileEngineMemoryTest, TheDefaultPackagePlaysUnderSixteenMiBFirstAndAfterAnother) {
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    const talvotest::Run first = talvotest::runProgram(
        talvotest::shellQuoted(self) + " --gtest_also_run_disabled_tests"
                                       " --gtest_filter=HostileEngineMemoryTest.DISABLED_TheDefaultPackageFirstUnderSixteenMiB",
        root + "/first.txt");
    const size_t said = first.log.find("[home screen 16 MiB]");
    if (said != std::string::npos) std::printf("%s\n", first.log.substr(said, first.log.find('\n', said) - said).c_str());
    EXPECT_TRUE(first.exitedWith(0)) << first.log;
    EXPECT_EQ(first.log.find("[LUA BUDGET] package stopped"), std::string::npos) << first.log;

    ASSERT_TRUE(scriptpackage::write(talvoRoot, "9541",
                                     "local layer = sceneControllerLayer()\n"
                                     "for i = 1, 40 do\n"
                                     "  local image = CCImage:new() image:initWithString('Before ' .. i, 0, 0, 0x33, 'DejaVu Sans', 8 + i)\n"
                                     "  local texture = CCTexture2D:new() texture:initWithImage(image) image:release()\n"
                                     "  layer:addChild(CCSprite:createWithTexture(texture)) texture:release()\n"
                                     "  layer:addChild(CCParticleSun:createWithTotalParticles(2000))\n"
                                     "end\n"
                                     "keep = {}\n"
                                     "for i = 1, 8 do local image = CCImage:new() image:initWithImageFile(entry.config.image) "
                                     "keep[i] = image end\n"
                                     "made = true\n"));
    TalvoWallpaperView* view = makeView();
    ASSERT_EQ(show(view, "9541"), 1) << all();
    step(60);
    lua_getglobal(packageState(), "made");
    EXPECT_TRUE(lua_toboolean(packageState(), -1)) << "the package before made all it makes\n" << all();
    lua_pop(packageState(), 1);
    EXPECT_FALSE(logged("PackageSession: package 9541 stopped")) << all();
    EXPECT_TRUE(defaultPackagePlaysUnderSixteenMiB([&] { return show(view, "4524") == 1; }, "after another package"))
        << all();
    view->release();
}

#ifdef TALVO_SPRINGBOARD

#include "ExitCodes/ExitCodes.h"
#include "HostRun.h"

#include <sys/stat.h>
#include <sys/wait.h>

namespace {

struct HostRoad {
    std::string root, device, packages;
};

// A device root of the row's own with the project's packages and the
// package id written with setup, and the device's settings file.
HostRoad hostRoad(const std::string& name, const std::string& id, const std::string& setup, const std::string& settings) {
    HostRoad road;
    road.root = hostrun::freshRoot(name);
    road.device = road.root + "/device";
    road.packages = road.device + "/Documents/Talvo/";
    EXPECT_EQ(std::system(("mkdir -p '" + road.packages + "' && cp -r '" + TALVO_PACKAGES_DIR + "/.' '" + road.packages + "'").c_str()),
              0);
    EXPECT_TRUE(scriptpackage::write(road.packages, id, setup));
    EXPECT_TRUE(talvotest::writeAll(road.device + "/Library/Talvo/settings.conf", settings));
    chmod((road.device + "/Library/Talvo/settings.conf").c_str(), 0600);
    return road;
}

int exitStatus(const hostrun::Run& run) {
    return WIFEXITED(run.status) ? WEXITSTATUS(run.status) : 128 + WTERMSIG(run.status);
}

std::string tailOf(const std::string& log) { return log.substr(log.size() > 4000 ? log.size() - 4000 : 0); }

}  // namespace

// The home screen at its real memory bound (1.5 GiB): a package of 150
// particle systems of 16,384 particles plays (its engine memory limit
// raised so that it does), and the shipped 4527 is asked for. The stop
// gives the package's memory back before 4527's marker is set: 4527
// plays, the host ends as a run that went well, and its next start plays
// 4527 again, nothing set aside. Real figures: run alone.
TEST(HostileEngineMemoryRoad, TheNextPackageIsNeverSetAsideForWhatTheStoppedOneSpent) {
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    const HostRoad road = hostRoad("plugin-engine-memory-next", "9531", particleSystems(150, 16384),
                                   "lua.engine_memory_limit = 1342177280\nlua.memory_limit = 268435456\n");
    ASSERT_TRUE(talvotest::writeAll(road.root + "/steps.scenario", "1 message 9531\n4 message 4527\n"));
    const std::string host = talvotest::shellQuoted(TALVO_SPRINGBOARD) + " --device-root " + talvotest::shellQuoted(road.device);
    const hostrun::Run run =
        hostrun::run(host + " --frames 12 --scenario " + talvotest::shellQuoted(road.root + "/steps.scenario"),
                     road.root + "/run.txt");
    std::printf("[next package] 150 particle systems, then 4527: exit status %d\n", exitStatus(run));
    EXPECT_TRUE(run.exitedWith(exitcode::kDone)) << tailOf(run.log);
    EXPECT_EQ(run.log.find("[MEMORY BOUND]"), std::string::npos) << tailOf(run.log);
    EXPECT_NE(run.log.find("message for 4527 answered, Status 1"), std::string::npos) << tailOf(run.log);

    // The device's choice is 4527 now, as the catalogue leaves it.
    hostrun::choosePackage(road.device, "4527");
    const hostrun::Run again = hostrun::run(host + " --frames 3", road.root + "/again.txt");
    EXPECT_TRUE(again.exitedWith(exitcode::kDone)) << tailOf(again.log);
    EXPECT_EQ(again.log.find("set aside"), std::string::npos) << tailOf(again.log);
    EXPECT_NE(again.log.find("[LUA-print] swf: the movie plays"), std::string::npos) << tailOf(again.log);
}

// The home screen with its real bounds: a package that makes 300 particle
// systems of 16,384 particles in its start is stopped by its own engine
// memory limit (256 MiB) long before the process's bound, as a script
// error; the host goes on to the default package's message and ends as a
// run whose chosen package did not play as meant, not at its bound and
// not in the driver.
TEST(HostileEngineMemoryRoad, ThreeHundredParticleSystemsAreStoppedByThePackagesOwnLimit) {
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    const HostRoad road = hostRoad("plugin-engine-memory-300", "9532", particleSystems(300, 16384), "");
    ASSERT_TRUE(talvotest::writeAll(road.root + "/steps.scenario", "1 message 9532\n4 message 4524\n"));
    const hostrun::Run run = hostrun::run(talvotest::shellQuoted(TALVO_SPRINGBOARD) + " --device-root " +
                                              talvotest::shellQuoted(road.device) + " --frames 8 --scenario " +
                                              talvotest::shellQuoted(road.root + "/steps.scenario"),
                                          road.root + "/run.txt");
    std::printf("[own limit] 300 particle systems in the home screen: exit status %d\n", exitStatus(run));
    EXPECT_TRUE(run.exitedWith(exitcode::kFailed)) << tailOf(run.log);
    EXPECT_EQ(run.log.find("[MEMORY BOUND]"), std::string::npos) << tailOf(run.log);
    EXPECT_NE(run.log.find("[LUA BUDGET] package stopped: engine memory over 268435456 bytes (package 9532)"),
              std::string::npos)
        << tailOf(run.log);
    EXPECT_NE(run.log.find("message for 4524 answered, Status 1"), std::string::npos) << tailOf(run.log);
}

#endif
