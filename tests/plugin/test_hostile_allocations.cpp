#include "HostilePackageFixture.h"
#include "ScriptPackage.h"
#include "support/CheckedAllocation.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

// A package whose engine call needs memory the allocator refuses (here
// every request above 1 MiB is refused, as the allocator refuses one past
// the process's data bound): the call is a script error that names it,
// nothing is written through the null the allocator gave, and the host
// goes on to the next package.

namespace {

class HostileAllocationTest : public HostilePackageFixture {
protected:
    void TearDown() override {
        talvo2d::failAllocationsAbove(talvo2d::kNoAllocationFails);
        HostilePackageFixture::TearDown();
    }
};

}  // namespace

TEST_F(HostileAllocationTest, AnArrayGrownPastWhatCanBeAllocatedIsAScriptErrorNamingTheCall) {
    const struct {
        const char* id;
        const char* what;
        const char* line;  // of the call refused
        const char* setup;
    } rows[] = {
        {"9541", "an array doubled in the start", "3",
         "b = CCArray:create() b:retain() b:addObject(CCNode:create())\n"
         "for i = 1, 24 do b:addObjectsFromArray(b) end\n"},
        {"9542", "an array grown by 65,536 objects a frame", "5",
         "b = CCArray:create() b:retain() b:addObject(CCNode:create())\n"
         "for i = 1, 16 do b:addObjectsFromArray(b) end\n"
         "a = CCArray:create() a:retain()\n"
         "CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(function() a:addObjectsFromArray(b) end, 0, "
         "false)\n"},
    };
    TalvoWallpaperView* view = makeView();
    ASSERT_EQ(show(view, "4524"), 1) << all();
    step(2);
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.id) + ": " + row.what);
        ASSERT_TRUE(scriptpackage::write(talvoRoot, row.id, row.setup));
        const size_t from = all().size();
        talvo2d::failAllocationsAbove(size_t(1) << 20);
        show(view, row.id);
        step(100);
        talvo2d::failAllocationsAbove(talvo2d::kNoAllocationFails);
        const std::string said = all().substr(from);
        // Said in words, at the line that made the call, as a refusal for
        // want of memory rather than a failed check.
        const size_t refusal = said.find(std::string(row.id) + "/evil.qjm:" + row.line +
                                         ": CCArray:addObjectsFromArray was refused: there is not enough memory "
                                         "for it; nothing it would have changed was changed");
        std::printf("[refused allocation] %s: %s\n", row.what,
                    refusal == std::string::npos ? "not refused" : "refused");
        EXPECT_NE(refusal, std::string::npos) << said.substr(said.size() > 4000 ? said.size() - 4000 : 0);
        EXPECT_EQ(said.find("ASSERT FAILED ON LUA EXECUTE: CCArray:addObjectsFromArray"), std::string::npos)
            << said.substr(0, 4000);
        EXPECT_EQ(show(view, "4524"), 1) << all().substr(from);
        step(2);
        EXPECT_EQ(scenePackage(), "4524");
    }
    view->release();
}

// A child whose add needs room the allocator refuses (here anything above
// 4 KiB: a list of 512 children is full) is not added: the call is a
// script error at the line that made it, naming it, and the child and the
// parent are as they were. (A sprite the batch had no room for was left
// its sprite's child, drawn by nothing; a node's refusal named the array
// under it.) The lists are filled in the set-up, with room; the add comes
// in the next frame's scheduled function, with the allocator refusing.
TEST_F(HostileAllocationTest, AChildWhoseAddIsRefusedIsNotAdded) {
    // Lines 2 to 5 make the parent and the child; the add is at line 9.
    const std::string addOnce =
        "child:retain()\n"
        "CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(function()\n"
        "  if done then return end done = true\n"
        "  local ok, e = pcall(function() parent:addChild(child) end)\n"
        "  print('refused add', ok, child:getParent() == nil, parent:getChildrenCount(), e)\n"
        "end, 0, false)\n";
    const struct {
        const char* id;
        const char* what;
        const char* call;
        std::string setup;
        const char* children;  // the parent's after the refusal
    } rows[] = {
        {"9543", "a node's 513th child", "CCNode:addChild",
         "parent = CCNode:create()\n"
         "for i = 1, 512 do parent:addChild(CCNode:create()) end\n"
         "sceneControllerLayer():addChild(parent)\n"
         "local child, done = CCNode:create(), false\n" + addOnce,
         "512"},
        {"9544", "a sprite batch's 513th sprite", "CCSpriteBatchNode:addChild",
         "parent = CCSpriteBatchNode:create(entry.config.image, 512)\n"
         "for i = 1, 512 do parent:addChild(CCSprite:create(entry.config.image)) end\n"
         "sceneControllerLayer():addChild(parent)\n"
         "local child, done = CCSprite:create(entry.config.image), false\n" + addOnce,
         "512"},
        {"9545", "a child of a sprite in a full batch", "CCSprite:addChild",
         "local batch = CCSpriteBatchNode:create(entry.config.image, 512)\n"
         "parent = CCSprite:create(entry.config.image) batch:addChild(parent)\n"
         "for i = 2, 512 do batch:addChild(CCSprite:create(entry.config.image)) end\n"
         "sceneControllerLayer():addChild(batch) local child, done = CCSprite:create(entry.config.image), false\n" +
             addOnce,
         "0"},
    };
    TalvoWallpaperView* view = makeView();
    ASSERT_EQ(show(view, "4524"), 1) << all();
    step(2);
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.id) + ": " + row.what);
        ASSERT_TRUE(scriptpackage::write(talvoRoot, row.id, row.setup));
        testing::internal::CaptureStdout();
        EXPECT_EQ(show(view, row.id), 1) << all();
        talvo2d::failAllocationsAbove(4096);
        step(60);
        talvo2d::failAllocationsAbove(talvo2d::kNoAllocationFails);
        const std::string printed = testing::internal::GetCapturedStdout();
        const std::string said = std::string("[LUA-print] refused add\tfalse\ttrue\t") + row.children + "\t" + row.id +
                                 "/evil.qjm:9: " + row.call +
                                 " was refused: there is not enough memory for it; nothing it would have changed was "
                                 "changed";
        std::printf("[refused add] %s: %s\n", row.what, printed.find(said) != std::string::npos ? "refused" : "not refused");
        EXPECT_NE(printed.find(said), std::string::npos) << printed.substr(printed.size() > 4000 ? printed.size() - 4000 : 0);
        EXPECT_EQ(show(view, "4524"), 1) << all();
        step(2);
        EXPECT_EQ(scenePackage(), "4524");
    }
    view->release();
}
