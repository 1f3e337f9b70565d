#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "LuaHarness.h"
#include "cocoa/CCPoolManager.h"
#include "lua.hpp"
#include "support/CheckedAllocation.h"

// An engine call whose memory the allocator refuses, made by a script
// through the real engine: the refusal is a script error raised at the
// author's line (the interpreter unwinds the engine's frames as a C++
// exception, so nothing after the refusal runs), and the object it was
// asked of is as it was. The allocator is made to refuse every request
// above a size, as it does at the process's data bound.

namespace {

// fail_above(bytes) from a script: the engine's allocations above bytes
// fail from now on; fail_above() lets them through again.
int failAbove(lua_State* L) {
    talvo2d::failAllocationsAbove(lua_isnumber(L, 1) ? size_t(lua_tonumber(L, 1)) : talvo2d::kNoAllocationFails);
    return 0;
}

class RefusalThroughTheEngineTest : public talvotest::LuaTest {
protected:
    void SetUp() override {
        LuaTest::SetUp();
        lua_register(L, "fail_above", failAbove);
        run("function filled(n)\n"
            "  local a = CCArray:createWithCapacity(n) a:retain()\n"
            "  for i = 1, n do a:addObject(CCArray:create()) end\n"
            "  return a\n"
            "end\n"
            "function shape(a)\n"
            "  return a:count() .. ' of ' .. a:capacity() .. ', first held ' ..\n"
            "         (a:count() > 0 and a:objectAtIndex(0):retainCount() or 0)\n"
            "end\n");
    }
    void TearDown() override {
        talvo2d::failAllocationsAbove(talvo2d::kNoAllocationFails);
        LuaTest::TearDown();
    }
};

}  // namespace

TEST_F(RefusalThroughTheEngineTest, ARefusedCallIsAScriptErrorAtItsLineAndLeavesItsObjectAsItWas) {
    const struct {
        const char* call;     // the call the refusal names
        const char* setup;    // run with room
        const char* code;     // the call, refused
        size_t limit;         // the largest request the allocator grants
        const char* as_was;   // true when the object is as it was
    } rows[] = {
        {"CCArray:addObjectsFromArray",
         "a = filled(8) b = filled(64) before = shape(a) held = b:objectAtIndex(0):retainCount()",
         "a:addObjectsFromArray(b)", 64, "shape(a) == before and b:objectAtIndex(0):retainCount() == held"},
        {"CCArray:addObjectsFromArray", "a = filled(8) before = shape(a)", "a:addObjectsFromArray(a)", 64,
         "shape(a) == before"},
        {"CCArray:addObject", "a = filled(8) b = filled(1) before = shape(a) held = b:objectAtIndex(0):retainCount()",
         "a:addObject(b:objectAtIndex(0))", 64, "shape(a) == before and b:objectAtIndex(0):retainCount() == held"},
        {"CCArray:insertObject",
         "a = filled(8) b = filled(1) before = shape(a) held = b:objectAtIndex(0):retainCount()",
         "a:insertObject(b:objectAtIndex(0), 0)", 64,
         "shape(a) == before and b:objectAtIndex(0):retainCount() == held"},
        {"CCArray:replaceObjectAtIndex",
         "a = filled(8) b = filled(1) before = shape(a) held = b:objectAtIndex(0):retainCount()",
         "a:replaceObjectAtIndex(0, b:objectAtIndex(0), true)", 64,
         "shape(a) == before and b:objectAtIndex(0):retainCount() == held"},
        {"CCDictionary:setObject",
         "key = string.rep('k', 4096) d = CCDictionary:create() d:retain() kept = CCArray:create()\n"
         "d:setObject(kept, key)",
         "d:setObject(CCArray:create(), key .. '2')", 1024,
         "d:count() == 1 and d:objectForKey(key) == kept and kept:retainCount() == 2"},
        {"CCNotificationCenter:registerScriptObserver",
         "name = string.rep('n', 4096) centre = CCNotificationCenter:sharedNotificationCenter()\n"
         "target = CCNode:create() target:retain()",
         "centre:registerScriptObserver(target, function() end, name)", 1024,
         "centre:getObserverHandlerByName(name) == -1"},
        {"CCNode:runAction",
         "n = CCNode:create() n:retain() for i = 1, 4 do n:runAction(CCDelayTime:create(10)) end\n"
         "late = CCDelayTime:create(10) late:retain() held = late:retainCount()",
         "n:runAction(late)", 40, "n:numberOfRunningActions() == 4 and late:retainCount() == held"},
        {"CCParallaxNode:addChild",
         "p = CCParallaxNode:create() p:retain()\n"
         "for i = 1, 5 do p:addChild(CCNode:create(), 0, ccp(1, 1), ccp(0, 0)) end\n"
         "child = CCNode:create() child:retain()",
         "p:addChild(child, 0, ccp(1, 1), ccp(0, 0))", 60, "p:getChildrenCount() == 5 and child:getParent() == nil"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.call);
        run(row.setup);
        // Inside the harness's script call the code's first line is the
        // chunk's third: the refusal names it.
        const std::string said = errorOf("fail_above(" + std::to_string(row.limit) + ")\n" + row.code);
        talvo2d::failAllocationsAbove(talvo2d::kNoAllocationFails);
        std::printf("[refused through the engine] %s\n", said.c_str());
        // The author's line, then the call refused for want of memory (in
        // whatever words the engine says it).
        const size_t line = said.find(":3: ");
        EXPECT_NE(line, std::string::npos) << said;
        EXPECT_NE(said.find(row.call, line), std::string::npos) << said;
        EXPECT_NE(said.find("memory", line), std::string::npos) << said;
        EXPECT_EQ("true", eval(row.as_was));
        // With room again the same call is made.
        EXPECT_EQ("", errorOf(row.code));
    }
    talvo2d::CCPoolManager::sharedPoolManager()->pop();
    talvo2d::CCPoolManager::sharedPoolManager()->push();
}
