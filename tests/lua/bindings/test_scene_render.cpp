/*
 * Builds one scene twice, first with direct C++ calls and then by running scene.lua, and checks
 * that both give the same picture. The two trees are drawn one after the other into the same
 * offscreen target and read back as images, which are then compared. The search path has to be set
 * before buildInCpp runs, because it names its images by bare file names. The script hands its
 * scene over in the global builtScene.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "CCLuaEngine.h"
#include "TestGL.h"
#include "Foundation/PathPolicy.h"
#include "Golden.h"
#include "ProgramRun.h"
#include "cocoa/CCPoolManager.h"
#include "layers_scenes_transitions_nodes/CCLayerColor.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "platform/CCFileUtils.h"
#include "lua.hpp"
#include "script_support/CCScriptSupport.h"
#include "sprite_nodes/CCSprite.h"
#include "sprite_nodes/CCSpriteBatchNode.h"
#include "sprite_nodes/CCSpriteFrameCache.h"
#include "tolua++.h"

using namespace talvo2d;
using namespace talvotest;

namespace {

// The scene comes back autoreleased, so the caller must be done with it before the pool is popped.
CCScene* buildInCpp()
{
    CCScene* scene = CCScene::create();
    CCLayerColor* layer = CCLayerColor::create(ccc4(30, 60, 90, 255), 256, 192);
    scene->addChild(layer);

    CCSprite* stripe = CCSprite::create("stripe.png");
    stripe->setPosition(CCPoint(128, 170));
    stripe->setScale(0.5f);
    layer->addChild(stripe, 1);

    CCSprite* fish = CCSprite::create("fish.jpg");
    fish->setPosition(CCPoint(70, 120));
    fish->setRotation(15);
    layer->addChild(fish, 2, 7);

    // Loads the frames that the names below refer to, so it must come before the first
    // createWithSpriteFrameName.
    CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile("sheet.plist");
    CCSpriteBatchNode* batch = CCSpriteBatchNode::create("sheet.png");
    layer->addChild(batch, 3);
    const char* names[] = {"tall.png", "wide.png", "trimmed.png", "plain.png"};
    for (int i = 0; i < 4; ++i) {
        CCSprite* s = CCSprite::createWithSpriteFrameName(names[i]);
        // The x positions are 40, 95, 150 and 205; only the second sprite, wide.png, is flipped.
        s->setPosition(CCPoint(40 + i * 55, 45));
        s->setFlipX(i == 1);
        batch->addChild(s, i + 1);
    }

    // A child of the layer, not of the batch; z order 4 draws it after the batch at 3.
    CCSprite* tinted = CCSprite::createWithSpriteFrameName("tall2.png");
    tinted->setPosition(CCPoint(200, 110));
    tinted->setColor(ccc3(255, 128, 0));
    tinted->setOpacity(200);
    layer->addChild(tinted, 4);
    return scene;
}

}  // namespace

// The same scene built from a script and from C++ draws the same pixels.
TEST(BindingSceneRender, ScriptSceneMatchesCppScene)
{
    OffscreenTarget target;
    std::string why;
    if (!openEngineTarget(target, 256, 192, &why)) GTEST_SKIP() << "no headless GL: " << why;
    // Lets the tinted sprite, with its opacity of 200, mix with what lies below instead of
    // overwriting it.
    glEnable(GL_BLEND);
    // The fixtures are read roots, as a package's folder is.
    sdk::setReadRoots({talvotest::joined(TALVO_TEST_DIR, "/data/")});
    CCFileUtils::sharedFileUtils()->addSearchPath(talvotest::joined(TALVO_TEST_DIR, "/data/"));
    CCLuaEngine* engine = CCLuaEngine::defaultEngine();
    CCScriptEngineManager::sharedManager()->setScriptEngine(engine);
    lua_State* L = engine->getLuaStack()->getLuaState();

    CCScene* cpp = buildInCpp();
    target.clear({0, 0, 0, 255});
    drawNode(cpp);
    const Image expected = target.read();

    const std::string script = std::string(TALVO_TEST_DIR) + "/scene.lua";
    ASSERT_EQ(0, luaL_dofile(L, script.c_str())) << lua_tostring(L, -1);
    lua_getglobal(L, "builtScene");
    // A global that was never set gives a null pointer, which the assertion below catches.
    CCScene* fromLua = static_cast<CCScene*>(tolua_tousertype(L, -1, nullptr));
    lua_pop(L, 1);
    ASSERT_NE(nullptr, fromLua);
    ASSERT_EQ(1u, fromLua->getChildrenCount());
    target.clear({0, 0, 0, 255});
    drawNode(fromLua);
    const Image actual = target.read();

    ASSERT_EQ(expected.pixels.size(), actual.pixels.size());
    // The frame must not be the clear colour alone: the scene was drawn.
    EXPECT_FALSE(actual.at(10, 10) == (Rgba{0, 0, 0, 255}));
    // Tolerance: one level per channel (the two trees may round a
    // transform differently), on no pixel more.
    Tolerance offByOne;
    // A channel of 90 against 91 passes; 90 against 92 makes the pixel count as differing.
    offByOne.channel = 1;
    const size_t bad = differingPixels(actual, expected, offByOne);
    if (bad) {
        writePng(scratchPath("lua-scene.png"), actual);
        writePng(scratchPath("cpp-scene.png"), expected);
    }
    EXPECT_EQ(bad, 0u) << "frames written to " << scratchPath("lua-scene.png");

    lua_pushnil(L);
    lua_setglobal(L, "builtScene");
    fromLua->release();
    // Autoreleased objects go while the script engine and the GL objects still exist.
    CCPoolManager::sharedPoolManager()->pop();
    CCScriptEngineManager::sharedManager()->removeScriptEngine();
    purgeEngineGL();
    sdk::setReadRoots({});
}
