#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "CCLuaEngine.h"
#include "SpriteTestSupport.h"
#include "cocoa/CCPoolManager.h"
#include "layers_scenes_transitions_nodes/CCLayerColor.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "lua.hpp"
#include "script_support/CCScriptSupport.h"
#include "sprite_nodes/CCSprite.h"
#include "sprite_nodes/CCSpriteBatchNode.h"
#include "sprite_nodes/CCSpriteFrameCache.h"
#include "tolua++.h"

using namespace talvo2d;
using namespace spritetest;

namespace {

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

    CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile("sheet.plist");
    CCSpriteBatchNode* batch = CCSpriteBatchNode::create("sheet.png");
    layer->addChild(batch, 3);
    const char* names[] = {"tall.png", "wide.png", "trimmed.png", "plain.png"};
    for (int i = 0; i < 4; ++i) {
        CCSprite* s = CCSprite::createWithSpriteFrameName(names[i]);
        s->setPosition(CCPoint(40 + i * 55, 45));
        s->setFlipX(i == 1);
        batch->addChild(s, i + 1);
    }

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
    if (!startGL(256, 192)) GTEST_SKIP() << "no headless GL";
    CCLuaEngine* engine = CCLuaEngine::defaultEngine();
    CCScriptEngineManager::sharedManager()->setScriptEngine(engine);
    lua_State* L = engine->getLuaStack()->getLuaState();

    CCScene* cpp = buildInCpp();
    clearTo({0, 0, 0, 255});
    drawNode(cpp);
    const Image expected = readFrame();

    const std::string script = std::string(TALVO_TEST_DIR) + "/scene.lua";
    ASSERT_EQ(0, luaL_dofile(L, script.c_str())) << lua_tostring(L, -1);
    lua_getglobal(L, "builtScene");
    CCScene* fromLua = static_cast<CCScene*>(tolua_tousertype(L, -1, nullptr));
    lua_pop(L, 1);
    ASSERT_NE(nullptr, fromLua);
    ASSERT_EQ(1u, fromLua->getChildrenCount());
    clearTo({0, 0, 0, 255});
    drawNode(fromLua);
    const Image actual = readFrame();

    ASSERT_EQ(expected.pixels.size(), actual.pixels.size());
    // The frame must not be the clear colour alone: the scene was drawn.
    EXPECT_FALSE(actual.at(10, 10) == (Rgba{0, 0, 0, 255}));
    int worst = 0;
    for (size_t i = 0; i < actual.pixels.size(); ++i)
        worst = std::max(worst, std::abs(int(actual.pixels[i]) - int(expected.pixels[i])));
    if (worst > 1) {
        writePng(tmpPath("lua-scene.png"), actual);
        writePng(tmpPath("cpp-scene.png"), expected);
    }
    EXPECT_LE(worst, 1) << "frames written to " << tmpPath("lua-scene.png");

    lua_pushnil(L);
    lua_setglobal(L, "builtScene");
    fromLua->release();
    CCPoolManager::sharedPoolManager()->pop();
    CCScriptEngineManager::sharedManager()->removeScriptEngine();
}
