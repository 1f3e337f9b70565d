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
