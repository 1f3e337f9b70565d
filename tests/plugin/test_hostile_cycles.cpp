#include "CCLuaEngine.h"
#include "HostilePackageFixture.h"
#include "LuaBudget.h"
#include "ResidentMemory.h"
#include "ScriptPackage.h"
#include "TalvoWallpaperView.h"
#include "cocoa/CCString.h"
#include "support/PackageMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace talvo2d;

namespace {

// Hostile packages played by the engine's wallpaper view in this process.
class HostileCyclesTest : public HostilePackageFixture {
protected:
    void SetUp() override {
        HostilePackageFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        useLargeBudgets();
    }
};

}  // namespace

// What a package leaves held when it stops through references other
// than a container's or a node's children and user object: a node whose
// user object is an array holding a follow action of that node, a node
// held by a targeted action in its user object's array, and an animation
// frame whose user information holds the frame; each holds 14 strings of
// 4 MiB. After six starts of each, interleaved with the default package,
// none of the strings is alive, and the process's resident size is
// within 10 % of that after the benign package's starts.
TEST_F(HostileCyclesTest, CyclesThroughAnyEngineReferenceGoWithTheStop) {
    const std::string strings = "local function strings(into)\n"
                                "  for i = 1, 14 do into(CCString:create(string.rep(string.char(64 + i), 4194304))) end\n"
                                "end\n";
    const struct {
        const char* id;
        const char* setup;
    } rows[] = {
        {"9121",
         "local node = CCNode:create() local a = CCArray:create()\n"
         "a:addObject(CCFollow:create(node)) node:setUserObject(a)\n"
         "strings(function(s) a:addObject(s) end)"},
        {"9122",
         "local node = CCNode:create() local a = CCArray:create()\n"
         "a:addObject(CCTargetedAction:create(node, CCDelayTime:create(1))) node:setUserObject(a)\n"
         "strings(function(s) a:addObject(s) end)"},
        {"9123",
         "local frame = CCAnimationFrame:new() local d = CCDictionary:create()\n"
         "frame:setUserInfo(d) d:setObject(frame, 'frame')\n"
         "local n = 0 strings(function(s) n = n + 1 d:setObject(s, 'k' .. n) end)"},
    };
    // The same strings made and dropped.
    ASSERT_TRUE(scriptpackage::write(talvoRoot, "9120", strings + "strings(function(s) end)"));
    for (const auto& row : rows) ASSERT_TRUE(scriptpackage::write(talvoRoot, row.id, strings + row.setup)) << row.id;
    TalvoWallpaperView* view = makeView();
    // Plays the package, then the default one; answers the package's account.
    auto play = [&](const char* id) {
        EXPECT_EQ(show(view, id), 1) << all();
        const int played = account();
        step(2);
        EXPECT_EQ(show(view, "4524"), 1) << all();
        step(2);
        return played;
    };
    // The strings of the packages' accounts still alive.
    auto stringsAlive = [](const std::vector<int>& accounts) {
        size_t alive = 0;
        for (int each : accounts)
            for (const void* object : PackageMemory::objectsOf(each))
                if (dynamic_cast<const CCString*>(static_cast<const CCObject*>(object))) ++alive;
        return alive;
    };
    long benign3 = 0;
    for (int i = 0; i < 6; ++i) {
        play("9120");
        if (i == 2) benign3 = talvotest::residentAfterRelease();
    }
    const long benign6 = talvotest::residentAfterRelease();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        std::vector<int> accounts;
        long after3 = 0;
        for (int i = 0; i < 6; ++i) {
            accounts.push_back(play(row.id));
            if (i == 2) after3 = talvotest::residentAfterRelease();
        }
        const long after6 = talvotest::residentAfterRelease();
        const size_t left = stringsAlive(accounts);
        std::printf("[figures] %s: resident after 3 starts %ld KiB, after 6 starts %ld KiB (benign package: %ld, "
                    "%ld KiB); %zu of its strings alive\n",
                    row.id, after3, after6, benign3, benign6, left);
        EXPECT_EQ(left, 0u) << "strings the package's cycle held are alive";
        EXPECT_EQ(log.count("PackageSession: package " + std::string(row.id) + " leaves nothing held"), 6)
            << "a stop left something of the package held";
        EXPECT_LE(after6, benign6 + benign6 / 10);
    }
    view->release();
}
