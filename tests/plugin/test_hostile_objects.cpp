#include "CCDirector.h"
#include "CCLuaEngine.h"
#include "Foundation/PackageContract.h"
#include "HostilePackageFixture.h"
#include "LuaBudget.h"
#include "ResidentMemory.h"
#include "ScriptPackage.h"
#include "TalvoWallpaperView.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCDictionary.h"
#include "cocoa/CCSet.h"
#include "cocoa/CCString.h"
#include "lua.hpp"
#include "support/PackageMemory.h"
#include "support/PackageObjects.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <string>
#include <vector>

using namespace talvo2d;

namespace {

const int kMillion = 1000000;
// Deep enough to have overflowed the stack of either build.
const int kPackageDepth = 250000;

// Each link of a chain holds the one made before it: arrays, dictionaries
// and sets in turn.
CCObject* link(int level, CCObject* inner) {
    switch (level % 3) {
    case 0: {
        CCArray* a = new CCArray();
        a->init();
        a->addObject(inner);
        return a;
    }
    case 1: {
        CCDictionary* d = new CCDictionary();
        d->setObject(inner, "inner");
        return d;
    }
    default: {
        CCSet* s = new CCSet();
        s->addObject(inner);
        return s;
    }
    }
}


// The line a stop of package id logs when its account holds nothing after
// the collection.
std::string leavesNothing(const std::string& id) { return "PackageSession: package " + id + " leaves nothing held"; }
// The head of the line every stop of package id logs.
std::string stopped(const std::string& id) { return "PackageSession: package " + id + " stopped in "; }

// The lines of text that name what a stopped package's account still held.
std::string leftHeld(const std::string& text) {
    std::string lines;
    for (size_t at = text.find(" leaves held "); at != std::string::npos; at = text.find(" leaves held ", at + 1)) {
        const size_t begin = text.rfind('\n', at);
        const size_t end = text.find('\n', at);
        lines += text.substr(begin == std::string::npos ? 0 : begin + 1, end - (begin == std::string::npos ? 0 : begin + 1)) + "\n";
    }
    return lines;
}

// The figures of the last stop line of package id in text (-1 when there
// is none).
struct StopFigures {
    double ms = -1;
    long held = -1, released = -1, unscheduled = -1;  // held: KiB of engine memory
};
StopFigures lastStop(const std::string& text, const std::string& id) {
    StopFigures f;
    const std::string head = "PackageSession: package " + id + " stopped in ";
    const size_t line = text.rfind(head);
    if (line == std::string::npos) return f;
    double ms;
    long held, lua, released, unscheduled;
    if (std::sscanf(text.c_str() + line + head.size(),
                    "%lf ms; it held %ld KiB of engine memory and %ld KiB of Lua memory at most; %ld object(s) it "
                    "left were released, %ld target(s) unscheduled",
                    &ms, &held, &lua, &released, &unscheduled) == 5) {
        f.ms = ms;
        f.held = held;
        f.released = released;
        f.unscheduled = unscheduled;
    }
    return f;
}

}  // namespace

// The release of a chain of a million containers, each holding the one
// before, frees them one after the other instead of one destructor inside
// the other: the stack does not grow with the depth. The same for the
// packages' chains below, whose depth is the least that took the host
// down before (a script's million links cost the sanitizer build half a
// minute each).
TEST(DeepObjectChains, AMillionLinksAreReleasedWithoutRecursion) {
    CCString* deepest = new CCString("the bottom");
    CCObject* chain = deepest;
    for (int i = 0; i < kMillion; ++i) {
        CCObject* outer = link(i, chain);
        chain->release();  // the outer link holds it now
        chain = outer;
    }
    deepest->retain();
    chain->release();
    EXPECT_EQ(deepest->retainCount(), 1u) << "every link went";
    deepest->release();
}

// Hostile packages played by the engine's wallpaper view in this process.
class HostileObjectsTest : public HostilePackageFixture {
protected:
    void SetUp() override {
        HostilePackageFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // A million links cost the script time and memory of their own:
        // only the depth is on trial here.
        useSetting("lua.setup_time_limit_ms", "600000");
        useSetting("lua.call_time_limit_ms", "600000");
        useSetting("lua.memory_limit", std::to_string(512 << 20));
        useSetting("lua.engine_memory_limit", std::to_string(1024 << 20));
    }
};

// A deep chain a package drops, from its start, from its exit handler,
// or after the property-list writer refused it as nested too deep: its
// stop (or the next frame) frees it, and the host goes on.
TEST_F(HostileObjectsTest, ADeepChainDoesNotBringTheHostDown) {
    // Each link is made after the one that holds it: the first one made
    // is the last one a pool releases, with the whole chain below it.
    const std::string chain = "local function chain(make, add)\n"
                              "  local first = make() local c = first\n"
                              "  for i = 1, " + std::to_string(kPackageDepth) + " do local o = make() add(c, o) c = o end\n"
                              "  return first\n"
                              "end\n"
                              "local function array() return CCArray:create() end\n"
                              "local function dictionary() return CCDictionary:create() end\n"
                              "local function put(o, c) o:addObject(c) end\n"
                              "local function set(o, c) o:setObject(c, 'inner') end\n";
    const struct {
        const char* id;
        const char* setup;
    } rows[] = {
        {"9101", "chain(array, put)"},
        {"9102",
         "sceneControllerLayer():registerScriptHandler(function(event)\n"
         "  if event == 'exit' then chain(dictionary, set) end\n"
         "end)"},
        {"9103", "local deep = chain(dictionary, set)\n"
                 "local written, why = pcall(function() return deep:writeToFile('deep.plist') end)\n"
                 "refused = not written and tostring(why)"},
    };
    for (const auto& row : rows)
        ASSERT_TRUE(scriptpackage::write(talvoRoot, row.id, chain + row.setup)) << row.id;
    TalvoWallpaperView* view = makeView();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        ASSERT_EQ(show(view, row.id), 1) << all();
        EXPECT_EQ(scenePackage(), row.id);
        if (std::string(row.id) == "9103") {
            lua_getglobal(packageState(), "refused");
            const char* why = lua_tostring(packageState(), -1);
            EXPECT_NE(std::string(why ? why : "").find("nested deeper than"), std::string::npos) << (why ? why : "");
            lua_pop(packageState(), 1);
        }
        step(2);
        EXPECT_EQ(show(view, "4525"), 1) << all();
        const int frames = presented;
        step(3);
        EXPECT_GT(presented, frames) << "frames go on after the chain went";
    }
    view->release();
}

// What a package leaves held when it stops, six times over: an array
// that holds itself, a dictionary that holds itself, a node whose user
// object holds the node (each with 14 strings of 512 KiB), nodes no scene
// shows that asked for their update, and a finalizer that keeps 400
// strings of 256 KiB as the package closes. After each stop no more of
// the package's objects is alive than of a benign package's (what the
// host keeps: its caches, the last picture), the stop's line names what
// was released and unscheduled, and the process's resident size after
// them all is within 10 % of that after the benign package's six starts.
TEST_F(HostileObjectsTest, WhatAPackageMadeGoesWithItsStop) {
    const std::string strings = "local function strings(into)\n"
                                "  for i = 1, 14 do into(CCString:create(string.rep(string.char(64 + i), 524288))) end\n"
                                "end\n";
    const struct {
        const char* id;
        const char* setup;
        long released;     // at least as many objects released at the stop
        long unscheduled;  // at least as many targets unscheduled
        long held;         // at least as many KiB of engine memory held
    } rows[] = {
        {"9111", "local a = CCArray:create() a:addObject(a) strings(function(s) a:addObject(s) end)", 15, 0, 0},
        {"9112",
         "local d = CCDictionary:create() d:setObject(d, 'self')\n"
         "local n = 0 strings(function(s) n = n + 1 d:setObject(s, 'k' .. n) end)",
         15, 0, 0},
        {"9113",
         "local node = CCNode:create() local a = CCArray:create() a:addObject(node) node:setUserObject(a)\n"
         "strings(function(s) a:addObject(s) end)",
         16, 0, 0},
        {"9114",
         "for i = 1, 2000 do local n = CCNode:create() n:scheduleUpdate() end\n"
         "local n = CCNode:create() n:scheduleUpdate() local a = CCArray:create() n:setUserObject(a)\n"
         "strings(function(s) a:addObject(s) end)",
         2001, 2001, 0},
        {"9115",
         "keep = newproxy(true) getmetatable(keep).__gc = function()\n"
         "  for i = 1, 200 do CCString:create(('r'):rep(262144)):retain() end\n"
         "end",
         0, 0, 200 * 256},
    };
    // The same strings made and dropped.
    ASSERT_TRUE(scriptpackage::write(talvoRoot, "9110", strings + "strings(function(s) end)"));
    for (const auto& row : rows) ASSERT_TRUE(scriptpackage::write(talvoRoot, row.id, strings + row.setup)) << row.id;
    TalvoWallpaperView* view = makeView();
    // Plays the package until the next one replaces it; answers its account.
    auto play = [&](const char* id) {
        EXPECT_EQ(show(view, id), 1) << all();
        const int played = account();
        step(2);
        return played;
    };
    // The most objects any of the packages' accounts has alive: what the
    // host keeps of a stopped package until the next stops.
    auto mostAlive = [](const std::vector<int>& accounts) {
        size_t most = 0;
        for (int each : accounts) most = std::max(most, PackageMemory::objectsOf(each).size());
        return most;
    };
    std::vector<int> benignAccounts;
    for (int i = 0; i < 6; ++i) {
        benignAccounts.push_back(play("9110"));
        play("4524");
    }
    play("9110");
    const size_t benignLeft = mostAlive(benignAccounts);
    const long benign = talvotest::residentAfterRelease();
    const size_t n = sizeof(rows) / sizeof(rows[0]);
    std::vector<int> hostileAccounts;
    for (size_t k = 0; k <= 6 * n; ++k) {
        // Each row six times, then the default package.
        const int made = play(k < 6 * n ? rows[k % n].id : "4524");
        if (k < 6 * n) hostileAccounts.push_back(made);
        if (k == 0) continue;
        const auto& row = rows[(k - 1) % n];
        SCOPED_TRACE(row.id);
        const StopFigures stop = lastStop(all(), row.id);
        EXPECT_EQ(log.count(leavesNothing(row.id)), int((k - 1) / n + 1)) << "a stop left something of the package held";
        EXPECT_GE(stop.released, row.released) << "objects released at the stop";
        EXPECT_GE(stop.unscheduled, row.unscheduled) << "targets unscheduled at the stop";
        EXPECT_GE(stop.held, row.held) << "what the close made counts in what the package held";
        if (k <= n)
            std::printf("[objects] %s: held %ld KiB, %ld released, %ld unscheduled\n", row.id, stop.held,
                        stop.released, stop.unscheduled);
    }
    // The next stop looks again at what the host held at the last one.
    play("9110");
    const size_t hostileLeft = mostAlive(hostileAccounts);
    std::printf("[objects] alive of a stopped package's: at most %zu (benign package: %zu)\n", hostileLeft, benignLeft);
    EXPECT_LE(hostileLeft, benignLeft) << "objects the packages made are alive";
    const long hostile = talvotest::residentAfterRelease();
    std::printf("[figures] resident after six starts of each: %ld KiB (benign package, six starts: %ld KiB, %+.1f %%)\n",
                hostile, benign, 100.0 * double(hostile - benign) / double(benign));
    EXPECT_LE(hostile, benign + benign / 10);
    view->release();
}

// Values a package makes with new and never hands to the collector (a
// million a start, of every kind the bindings make that way) go with its
// stop: after three starts of it, interleaved with the default package, the
// process's resident size is within 10 % of that after three starts of a
// benign package, which keeps as many values the collector owns until
// its stop. (A start's million values cost the package some 34 MiB, and
// the 10 % some 40 MiB: values left behind by three starts pass it more
// than twice over, and each further start would only add the same.) What they cost is the package's while it plays, and a value
// handed to the collector afterwards is freed once.
TEST_F(HostileObjectsTest, ValuesMadeWithNewGoWithTheStop) {
    const std::string kinds =
        "local kinds = {CCPoint, CCSize, CCRect, ccColor3B, ccColor4B, ccColor4F, ccVertex2F, ccVertex3F,\n"
        "  ccTex2F, ccBlendFunc, ccBezierConfig, ccV3F_C4B_T2F_Quad, ccT2F_Quad, ccTexParams}\n";
    ASSERT_TRUE(scriptpackage::write(talvoRoot, "9120",
                                     kinds + "kept = {} for i = 1, 1000000 do kept[i] = kinds[i % #kinds + 1]:new_local() end"));
    ASSERT_TRUE(scriptpackage::write(talvoRoot, "9121",
                                     kinds + "for i = 1, 1000000 do kinds[i % #kinds + 1]:new() end\n"
                                             "given = CCPoint:new() tolua.takeownership(given) given = nil collectgarbage()"));
    TalvoWallpaperView* view = makeView();
    auto play = [&](const char* id) {
        EXPECT_EQ(show(view, id), 1) << all();
        step(2);
    };
    const int kStarts = 3;
    for (int i = 0; i < kStarts; ++i) {
        play("9120");
        play("4524");
    }
    play("9120");
    const long benign = talvotest::residentAfterRelease();
    for (int i = 0; i < kStarts; ++i) {
        play("9121");
        if (i == 0) {
            const size_t used = PackageMemory::used(account());
            std::printf("[values] a million values cost the package %zu KiB of its engine memory\n", used / 1024);
            EXPECT_GE(used, size_t(kMillion) * 8) << "the values count against the package's budget";
        }
        play("4524");
    }
    play("9120");
    const long hostile = talvotest::residentAfterRelease();
    std::printf("[figures] resident after %d starts making a million values: %ld KiB (benign package: %ld KiB, "
                "%+.1f %%)\n",
                kStarts, hostile, benign, 100.0 * double(hostile - benign) / double(benign));
    EXPECT_LE(hostile, benign + benign / 10);
    view->release();
}

// A package whose values go over its engine memory budget is stopped as
// for any other engine memory, and the next package plays.
TEST_F(HostileObjectsTest, ValuesMadeWithNewCountAgainstTheBudget) {
    ASSERT_TRUE(scriptpackage::write(talvoRoot, "9122", "for i = 1, 1000000 do CCRect:new() end"));
    useSetting("lua.engine_memory_limit", std::to_string(4 << 20));
    TalvoWallpaperView* view = makeView();
    show(view, "9122");
    step(2);
    EXPECT_NE(all().find("engine memory over 4194304 bytes"), std::string::npos) << all();
    EXPECT_EQ(show(view, "4524"), 1) << all();
    step(2);
    EXPECT_EQ(scenePackage(), "4524");
    view->release();
}

// A package reads a property list of 64 strings of 1 KiB with
// CCArray:createWithContentsOfFileThreadSafe, whose reference the script
// never gives back, until its start's engine memory budget stops it; six
// times, each followed by the default package. Each stop leaves nothing
// of the package held (the line that names what its account still
// holds says so), no object of a stopped package is alive once the
// default package plays (so its stop has nothing more to walk than after
// a benign package), and the process's resident size is within 10 % of
// that after a benign package that reads the same list as often.
TEST_F(HostileObjectsTest, ThreadSafeArraysGoWithTheStop) {
    useSetting("lua.engine_memory_limit", std::to_string(24 << 20));
    std::string plist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><array>";
    for (int i = 0; i < 64; ++i) plist += "<string>" + std::string(1024, char('a' + i % 26)) + "</string>";
    plist += "</array></plist>\n";
    // The list lies in the package's data folder, which it reads.
    const std::string list = "local list = CCFileUtils:sharedFileUtils():getWritablePath() .. 'list.plist'\n";
    const struct {
        const char* id;
        std::string setup;
        long status;  // the message's answer: stopped at its start, or played
    } rows[] = {
        // The same list read as often, each autoreleased.
        {"9130", list + "for i = 1, 300 do CCArray:createWithContentsOfFile(list) end", 1},
        {"9131", list + "while true do CCArray:createWithContentsOfFileThreadSafe(list) end", 0},
    };
    for (const auto& row : rows) {
        ASSERT_TRUE(scriptpackage::write(talvoRoot, row.id, row.setup)) << row.id;
        ASSERT_TRUE(scriptpackage::writeFile(sdk::package::dataFolder(row.id) + "/list.plist", plist)) << row.id;
    }
    TalvoWallpaperView* view = makeView();
    // What the accounts opened before the one that plays now still hold.
    auto heldOfStopped = [] {
        std::string held;
        for (int each = 1; each < account(); ++each) {
            const std::string summary = PackageObjects::heldSummary(each);
            if (!summary.empty()) held += "account " + std::to_string(each) + ": " + summary + "\n";
        }
        return held;
    };
    long resident[2] = {0, 0};
    for (int r = 0; r < 2; ++r) {
        const auto& row = rows[r];
        SCOPED_TRACE(row.id);
        const std::string nothing = leavesNothing(row.id);
        const int before = log.count(nothing), stopsBefore = log.count(stopped(row.id));
        const int defaultBefore = log.count(leavesNothing("4524")), defaultStopsBefore = log.count(stopped("4524"));
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(show(view, row.id), row.status) << all();
            step(2);
            EXPECT_EQ(show(view, "4524"), 1) << all();
            step(2);
            EXPECT_EQ(heldOfStopped(), "") << "stopped packages' accounts hold objects";
        }
        EXPECT_EQ(show(view, "4525"), 1) << all();
        // Every stop of either says its account holds nothing.
        EXPECT_EQ(log.count(nothing) - before, log.count(stopped(row.id)) - stopsBefore) << leftHeld(all());
        EXPECT_EQ(log.count(leavesNothing("4524")) - defaultBefore, log.count(stopped("4524")) - defaultStopsBefore)
            << leftHeld(all());
        const StopFigures stop = lastStop(all(), "4524");
        resident[r] = talvotest::residentAfterRelease();
        const StopFigures own = lastStop(all(), row.id);
        std::printf("[thread-safe] %s: held %ld KiB at its last stop; 4524's last stop after it took %.1f ms and "
                    "released %ld; resident %ld KiB\n",
                    row.id, own.held, stop.ms, stop.released, resident[r]);
    }
    std::printf("[figures] resident after six starts: %ld KiB (benign package: %ld KiB, %+.1f %%)\n", resident[1],
                resident[0], 100.0 * double(resident[1] - resident[0]) / double(resident[0]));
    EXPECT_LE(resident[1], resident[0] + resident[0] / 10);
    view->release();
}
