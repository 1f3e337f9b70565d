// Script subclasses in a rendered frame: overrides of setPosition, visit
// and draw on a node and a layer, their base calls reaching the engine,
// and an erroring override that leaves the frame loop running.
#include "TestGL.h"
#include "Golden.h"
#include "WrapperTestSupport.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstdlib>

#include "EAGL/EAGLContext.h"
#include "ImageIO/SDKPNGWriter.h"
#include "kmath/GL/kmGL.h"
#include "kmath/kmMat4.h"
#include "layers_scenes_transitions_nodes/CCLayerColor.h"
#include "shaders/CCShaderCache.h"
#include "shaders/ccGLStateCache.h"
#include "wrappers/Lua__CCLayer.h"
#include "wrappers/Lua__CCLayerColor.h"
#include "wrappers/Lua__CCNode.h"

using namespace talvo2d;

namespace {

const int kSize = 128;

class RenderTest : public WrapperTest {
protected:
    void SetUp() override
    {
        WrapperTest::SetUp();
        std::string why;
        if (!openTarget(kSize, &why)) GTEST_SKIP() << "no headless GL: " << why;
    }
    void TearDown() override
    {
        if (target.isOpen()) {
            lua_settop(L, 0);
            run("group = nil box = nil faulty = nil");
        }
        WrapperTest::TearDown();
        closeTarget();
    }
    void frame(CCNode* root)
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        root->visit();
    }
    // RGBA, top row first.
    std::vector<uint8_t> pixels() { return target.read().pixels; }
    // Pixel at (x, y) in points, origin bottom left.
    const uint8_t* at(const std::vector<uint8_t>& top, int x, int y) { return &top[((kSize - 1 - y) * kSize + x) * 4]; }

};

TEST_F(RenderTest, ScriptSubclassesShapeTheFrame)
{
    // A node whose setPosition snaps to a 10-point grid and whose visit
    // draws its subtree twice, 50 points apart.
    run("group = Lua__CCNode:new() group:tolua__set_instance(group) "
        "function group:setPosition(p) "
        "  self:CCNode__setPosition(CCPoint(math.floor(p.x / 10) * 10, math.floor(p.y / 10) * 10)) end "
        "function group:visit() "
        "  local p = self:CCNode__getPosition() local x, y = p.x, p.y "
        "  self:CCNode__visit() "
        "  self:CCNode__setPosition(CCPoint(x + 50, y)) self:CCNode__visit() "
        "  self:CCNode__setPosition(CCPoint(x, y)) end");
    // A colour layer whose draw fills at half opacity through the engine's
    // own draw, and whose setContentSize doubles every size it is given.
    run("box = Lua__CCLayerColor:new() box:tolua__set_instance(box) "
        "function box:draw() self:CCLayerColor__setOpacity(128) self:CCLayerColor__draw() end "
        "function box:setContentSize(s) self:CCLayerColor__setContentSize(CCSize(s.width * 2, s.height * 2)) end");
    // A layer whose visit raises: logged, and the engine's visit runs.
    run("faulty = Lua__CCLayer:new() faulty:tolua__set_instance(faulty) "
        "function faulty:visit() error('broken visit') end");

    CCNode* root = CCNode::create();
    Lua__CCNode* group = global<Lua__CCNode>("group");
    Lua__CCLayerColor* box = global<Lua__CCLayerColor>("box");
    Lua__CCLayer* faulty = global<Lua__CCLayer>("faulty");
    ASSERT_TRUE(group && box && faulty);

    CCLayerColor* red = CCLayerColor::create(ccc4(255, 0, 0, 255), 30, 30);
    group->addChild(red);
    group->setPosition(CCPoint(13, 17));  // snapped to (10, 10)
    root->addChild(group);

    box->initWithColor(ccc4(0, 0, 255, 255), 20, 20);  // 40 x 40 through the override
    box->CCNode::setPosition(CCPoint(70, 60));
    root->addChild(box);

    faulty->init();
    CCLayerColor* green = CCLayerColor::create(ccc4(0, 255, 0, 255), 20, 20);
    green->setPosition(CCPoint(100, 100));
    faulty->setContentSize(CCSize(1, 1));
    faulty->addChild(green);
    root->addChild(faulty);

    const int depth = lua_gettop(L);
    for (int i = 0; i < 1000; ++i) {
        frame(root);
        ASSERT_EQ(depth, lua_gettop(L)) << "frame " << i;
    }
    std::vector<uint8_t> top = pixels();
    // Tolerance: 2 levels per channel, on no pixel.
    EXPECT_TRUE(talvotest::matchesGolden(target.read(), talvotest::goldenPath("wrappers_frame.png"), talvotest::Tolerance{2, 0}));

    EXPECT_EQ(255, at(top, 15, 15)[0]);   // first copy of the red square at (10, 10)
    EXPECT_EQ(255, at(top, 65, 15)[0]);   // second copy, 50 points on
    EXPECT_EQ(0, at(top, 45, 15)[0]);     // nothing between them
    EXPECT_EQ(0, at(top, 5, 5)[0]);       // the unsnapped position stays empty
    EXPECT_NEAR(128, at(top, 105, 95)[2], 2);  // half-opacity blue box, 40 x 40 at (70, 60)
    EXPECT_EQ(0, at(top, 115, 65)[2]);
    EXPECT_EQ(255, at(top, 115, 115)[1]);  // the faulty layer's child: the engine's visit ran
    EXPECT_TRUE(logged("[LUA ERROR]"));
    EXPECT_TRUE(logged("broken visit"));
    root->removeAllChildrenWithCleanup(true);
    group->release();
    box->release();
    faulty->release();
}

}  // namespace
