// The particle classes as scripts see them: factories, properties and
// the refusals raised inside a script call, and the wrapper classes whose
// script methods replace or extend the engine's operations.

#include <gtest/gtest.h>

#include <string>

#include "CCLuaEngine.h"
#include "LuaHarness.h"
#include "ParticleTestSupport.h"
#include "cocoa/CCPoolManager.h"
#include "lua.hpp"
#include "particle_nodes/CCParticleBatchNode.h"
#include "particle_nodes/CCParticleSystemQuad.h"
#include "script_support/CCScriptSupport.h"
#include "textures/CCTextureAtlas.h"
#include "tolua++.h"

using namespace talvo2d;
using namespace particletest;

namespace {

// Drives the particle classes with short Lua snippets and checks the outcome from both sides.
// Script globals are the shared state: run leaves objects in them, eval and errorOf bring values
// and errors back as text, and staged fetches the engine object behind a global and parents it to
// the stage. The tests then call that object from C++, or step the stage, to see whether engine
// calls reach the functions a script defined. Objects a script makes with new are released only
// after staging, so that the stage's reference keeps them alive.
class ParticleBindings : public StageTest, protected talvotest::LuaHarness {
protected:
    void SetUp() override
    {
        StageTest::SetUp();
        start(true);
    }
    void TearDown() override
    {
        // The full collection runs while the stage and the Lua state both still exist. The state
        // is stopped last, the reverse of the order in SetUp.
        run("collectgarbage()");
        StageTest::TearDown();
        stop();
    }
    // Puts a Lua global's engine object on the stage so that it is
    // cleaned up with it.
    template <class T>
    T* staged(const char* name)
    {
        T* p = global<T>(name);
        // A null result is handed back without being added, so that a caller can assert on it.
        if (p) stage()->addChild(p);
        return p;
    }
};

}  // namespace

TEST_F(ParticleBindings, FactoriesAndProperties)
{
    run("q = CCParticleSystemQuad:create()");
    // eval answers with text, so numbers are compared as Lua prints them.
    EXPECT_EQ(eval("q:getTotalParticles()"), "150");
    run("f = CCParticleSystemQuad:create('particles/gravity-xml.plist')");
    EXPECT_EQ(eval("f:getEmitterMode() == kCCParticleModeGravity"), "true");
    EXPECT_EQ(eval("f:getGravity().y"), "-5");
    // A point got from the emitter is the script's own copy.
    run("g = f:getGravity(); f:setGravity(CCPoint(1, 2))");
    EXPECT_EQ(eval("g.y"), "-5");
    EXPECT_EQ(eval("kCCParticleDefaultCapacity"), "500");
    run("b = CCParticleBatchNode:create('dot.png')");
    // GL_ONE is 1 and GL_ONE_MINUS_SRC_ALPHA is 0x0303, which prints as 771.
    EXPECT_EQ(eval("b:getBlendFunc().src .. ',' .. b:getBlendFunc().dst"), "1,771");
    run("b2 = CCParticleBatchNode:create('dot.png', 100)");
    CCParticleBatchNode* b = staged<CCParticleBatchNode>("b");
    CCParticleBatchNode* b2 = staged<CCParticleBatchNode>("b2");
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b2, nullptr);
    // b named no capacity and gets kCCParticleDefaultCapacity; b2 keeps the 100 it asked for.
    EXPECT_EQ(b->getTextureAtlas()->getCapacity(), 500u);
    EXPECT_EQ(b2->getTextureAtlas()->getCapacity(), 100u);
    // The fraction is cut off, not rounded: 2.9 gives 2.
    run("fire = CCParticleFire:createWithTotalParticles(2.9)");
    EXPECT_EQ(eval("fire:getTotalParticles()"), "2");
    staged<CCParticleSystemQuad>("q");
    staged<CCParticleSystemQuad>("f");
    staged<CCParticleSystemQuad>("fire");
}

TEST_F(ParticleBindings, RefusalsAreScriptErrors)
{
    run("q = CCParticleSystemQuad:createWithTotalParticles(10)");
    staged<CCParticleSystemQuad>("q");
    struct Case {
        const char* code;
        const char* message;
    };
    // The range rows match a fragment without the offending number, so one text serves for counts
    // below and above the range. The rows that use q run on the same system, one after another.
    const Case cases[] = {
        {"CCParticleSystemQuad:createWithTotalParticles(16385)", "refused (1 to 16384)"},
        {"CCParticleSystemQuad:createWithTotalParticles(-1)", "refused (1 to 16384)"},
        {"CCParticleSystemQuad:createWithTotalParticles(2e9)", "refused (1 to 16384)"},
        {"q:setTotalParticles(0)", "refused (1 to 16384)"},
        {"q:setEmitterMode(2)", "unknown emitter mode 2"},
        {"q:setTexture(nil)", "a quad system needs a texture"},
        // The system keeps no reference to its batch: only its parent may be one.
        {"q:setBatchNode(CCParticleBatchNode:create('dot.png'))", "not the system's parent refused"},
        {"q:getStartRadius()", "Particle Mode should be Radius"},
        {"CCParticleSystemQuad:create('particles/no-such.plist')", "Particles: file not found"},
        {"CCParticleSystemQuad:create('particles/emitter-type-2.plist')", "Invalid emitterType in config file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        std::string e = errorOf(c.code);
        // A call that raises nothing gives an empty text, where find returns npos, so a missing
        // refusal fails here as well.
        EXPECT_NE(e.find(c.message), std::string::npos) << e;
    }
    // The refused setters above must have left q as it was created: still 10 particles, mode 0 and
    // no batch.
    EXPECT_EQ(eval("q:getTotalParticles()"), "10");
    EXPECT_EQ(eval("q:getEmitterMode()"), "0");
    EXPECT_EQ(eval("q:getBatchNode() == nil"), "true");
}

TEST_F(ParticleBindings, WrapperOverridesAndBaseCalls)
{
    // An emitter whose update replaces the engine's step until it calls
    // the base call.
    run("s = Lua__CCParticleSystem:new()\n"
        "s:tolua__set_instance(s)\n"
        "s:CCParticleSystem__initWithTotalParticles(10)\n"
        "s:setEmissionRate(10); s:setLife(5); s:setDuration(-1)\n"
        "calls = 0\n"
        "function s:update(dt) calls = calls + 1; if stepping then self:CCParticleSystem__update(dt) end end\n"
        "function s:getGravity() return CCPoint(0, -42) end");
    CCParticleSystem* s = staged<CCParticleSystem>("s");
    // Gives back the script's reference from new. Before staged it could have been the last one,
    // and the object would have gone with it.
    run("s:release()");
    ASSERT_NE(s, nullptr);
    step(0.55f);
    // stepping is still nil here, so the override counts the call but skips the base step, and
    // nothing is emitted.
    EXPECT_EQ(eval("calls"), "1");
    EXPECT_EQ(s->getParticleCount(), 0u);
    run("stepping = true");
    step(0.55f);
    // A rate of 10 owes a particle every 0.1 s, so 0.55 s gives 5. The skipped step left no time
    // behind; otherwise 1.1 s would be owed and more than 5 would be live.
    EXPECT_EQ(s->getParticleCount(), 5u);
    // The engine reads the script's answer, copied into the wrapper.
    EXPECT_FLOAT_EQ(s->getGravity().y, -42.0f);
    // A nil answer must read as zero, not as the -42 copied into the wrapper before.
    run("function s:getGravity() return nil end");
    EXPECT_FLOAT_EQ(s->getGravity().y, 0.0f);
}

TEST_F(ParticleBindings, PresetWrapperInitialisesThroughTheScript)
{
    // The override has to be in place before init, because init is what calls it, with the
    // preset's own count.
    run("fire = Lua__CCParticleFire:new()\n"
        "fire:tolua__set_instance(fire)\n"
        "asked = 0\n"
        "function fire:initWithTotalParticles(n) asked = n; return self:CCParticleFire__initWithTotalParticles(n) end\n"
        "ok = fire:init()");
    CCParticleSystemQuad* fire = staged<CCParticleSystemQuad>("fire");
    run("fire:release()");
    EXPECT_EQ(eval("asked"), "250");
    EXPECT_EQ(eval("ok"), "true");
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->getTotalParticles(), 250u);
    // The preset's values are set by the base call inside the override, so additive blending shows
    // that it ran.
    EXPECT_TRUE(fire->isBlendAdditive());
}

TEST_F(ParticleBindings, RecordsFromAnotherSystemAreRefused)
{
    // The override stores the record in a global, so it can be used after the update that passed
    // it. A life of 5 keeps the particle alive through the 0.1 s update, so it gets as far as its
    // quad.
    run("a = Lua__CCParticleSystemQuad:new()\n"
        "a:tolua__set_instance(a)\n"
        "function a:updateQuadWithParticle(p, pos) kept = p; self:CCParticleSystemQuad__updateQuadWithParticle(p, pos) end\n"
        "a:CCParticleSystemQuad__initWithTotalParticles(4)\n"
        "a:setTexture(CCTextureCache:sharedTextureCache():addImage('dot.png'))\n"
        "a:setLife(5); a:addParticle(); a:update(0.1)\n"
        "b = CCParticleSystemQuad:createWithTotalParticles(4)");
    staged<CCParticleSystemQuad>("a");
    staged<CCParticleSystemQuad>("b");
    run("a:release()");
    // Without a record in kept, the refusals below would not be about ownership.
    EXPECT_EQ(eval("kept ~= nil"), "true");
    std::string e = errorOf("b:updateQuadWithParticle(kept, CCPoint(0, 0))");
    EXPECT_NE(e.find("belongs to another system"), std::string::npos) << e;
    e = errorOf("b:initParticle(kept)");
    EXPECT_NE(e.find("belongs to another system"), std::string::npos) << e;
    // Its own system takes it.
    EXPECT_EQ(errorOf("a:updateQuadWithParticle(kept, CCPoint(0, 0))"), "");
}

TEST_F(ParticleBindings, BatchWrapperMeetsTheScriptThroughTheTextureInterface)
{
    run("tex = CCTextureCache:sharedTextureCache():addImage('dot.png')\n"
        "batch = Lua__CCParticleBatchNode:new()\n"
        "batch:tolua__set_instance(batch)\n"
        "blends = 0\n"
        "function batch:setBlendFunc(f) blends = blends + 1; self:CCParticleBatchNode__setBlendFunc(f) end\n"
        "batch:initWithTexture(tex, 10)\n"
        "s = CCParticleSystemQuad:createWithTotalParticles(4)\n"
        "s:setTexture(tex)\n"
        "batch:addChild(s)");
    // s is not staged itself: it hangs below batch and goes with it.
    CCParticleBatchNode* batch = staged<CCParticleBatchNode>("batch");
    run("batch:release()");
    ASSERT_NE(batch, nullptr);
    // Initialising the batch and adding its first child reach the override once in all.
    EXPECT_EQ(eval("blends"), "1");
    EXPECT_EQ(batch->getChildrenCount(), 1u);
    EXPECT_EQ(eval("s:getBatchNode() ~= nil"), "true");
}
