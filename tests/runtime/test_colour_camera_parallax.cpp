/*
 * Checks three separate parts of the node code: how opacity and colour pass from parent to child,
 * how a camera changes the model-view matrix, and how a parallax node places its children. The
 * fixture opens an autorelease pool for each test and pops it afterwards, so nodes from create()
 * or rgba() need no release and must not be used beyond the test.
 */
#include <gtest/gtest.h>

#include "CCCamera.h"
#include "base_nodes/CCNodeRGBA.h"
#include "cocoa/CCPoolManager.h"
#include "kmath/kmath.h"
#include "misc_nodes/CCParallaxNode.h"
#include "support/CCPointExtension.h"

using namespace talvo2d;

namespace {

class ColourCameraParallaxTest : public ::testing::Test
{
protected:
    void SetUp() override { CCPoolManager::sharedPoolManager()->push(); }
    void TearDown() override { CCPoolManager::sharedPoolManager()->pop(); }

    static CCNodeRGBA* rgba()
    {
        CCNodeRGBA* n = new CCNodeRGBA();
        n->init();
        n->autorelease();
        return n;
    }
};

TEST_F(ColourCameraParallaxTest, OpacityAndColourCascade)
{
    CCNodeRGBA* parent = rgba();
    CCNodeRGBA* child = rgba();
    parent->addChild(child);
    parent->setCascadeOpacityEnabled(true);
    parent->setCascadeColorEnabled(true);
    child->setCascadeOpacityEnabled(true);
    child->setCascadeColorEnabled(true);
    parent->setOpacity(128);
    parent->setColor(ccc3(128, 128, 128));
    child->setOpacity(128);
    child->setColor(ccc3(255, 128, 0));
    // Each displayed value is the child's own times the parent's displayed one over 255: 128 * 128
    // / 255 = 64 for opacity and for green, 255 * 128 / 255 = 128 for red.
    EXPECT_EQ(64, child->getDisplayedOpacity());
    EXPECT_EQ(128, child->getDisplayedColor().r);
    EXPECT_EQ(64, child->getDisplayedColor().g);
    EXPECT_EQ(0, child->getDisplayedColor().b);
}

TEST_F(ColourCameraParallaxTest, CascadeStopsAtPlainNodesAndOffParents)
{
    CCNodeRGBA* parent = rgba();
    CCNode* plain = CCNode::create();
    CCNodeRGBA* grandchild = rgba();
    parent->addChild(plain);
    plain->addChild(grandchild);
    parent->setCascadeOpacityEnabled(true);
    parent->setOpacity(10);
    // The plain node between them has no opacity to hand on, so the parent's 10 does not reach the
    // grandchild.
    EXPECT_EQ(255, grandchild->getDisplayedOpacity());

    CCNodeRGBA* off = rgba();
    CCNodeRGBA* child = rgba();
    off->addChild(child);
    off->setOpacity(100);
    child->setCascadeOpacityEnabled(true);
    child->setOpacity(200);
    // The parent's own cascade switch decides. It was left off here, so the child shows its full
    // 200 and its own switch makes no difference to itself.
    EXPECT_EQ(200, child->getDisplayedOpacity());
    child->setOpacityModifyRGB(true);
    // CCNodeRGBA takes the call but keeps reporting false.
    EXPECT_FALSE(child->isOpacityModifyRGB());
}

TEST_F(ColourCameraParallaxTest, FreshCameraChangesNothing)
{
    CCCamera* camera = new CCCamera();
    float x, y, z;
    camera->getEyeXYZ(&x, &y, &z);
    // The eye sits a tiny distance from the origin on z instead of exactly on it, because a camera
    // whose eye and target coincide has no viewing direction.
    EXPECT_FLOAT_EQ(1.1920929e-7f, z);
    camera->getUpXYZ(&x, &y, &z);
    EXPECT_FLOAT_EQ(1, y);
    EXPECT_FALSE(camera->isDirty());
    kmGLMatrixMode(KM_GL_MODELVIEW);
    // The kmath matrix stack is global, so the test works on a pushed copy and pops it at the end
    // to leave later tests unaffected.
    kmGLPushMatrix();
    kmGLLoadIdentity();
    camera->locate();
    kmMat4 mv, identity;
    kmGLGetMatrix(KM_GL_MODELVIEW, &mv);
    kmMat4Identity(&identity);
    EXPECT_TRUE(kmMat4AreEqual(&mv, &identity));
    camera->setEyeXYZ(0, 0, 100);
    EXPECT_TRUE(camera->isDirty());
    // Moving the eye marks the camera dirty, and locate clears the mark when it rebuilds its
    // matrix; restore leaves it clear too.
    camera->locate();
    EXPECT_FALSE(camera->isDirty());
    camera->restore();
    EXPECT_FALSE(camera->isDirty());
    kmGLPopMatrix();
    camera->release();
}

TEST_F(ColourCameraParallaxTest, ParallaxMovesChildrenByRatio)
{
    CCNode* world = CCNode::create();
    CCParallaxNode* parallax = CCParallaxNode::create();
    world->addChild(parallax);
    CCNode* half = CCNode::create();
    CCNode* still = CCNode::create();
    parallax->addChild(half, 0u, ccp(0.5f, 1.0f), ccp(10, 0));
    parallax->addChild(still, 1u, ccp(0, 0), ccp(3, 4));
    // Children are placed during visit, not in addChild or setPosition, so each check needs a
    // visit before it.
    parallax->visit();
    EXPECT_TRUE(half->getPosition().equals(ccp(10, 0)));
    EXPECT_TRUE(still->getPosition().equals(ccp(3, 4)));

    parallax->setPosition(ccp(100, 0));
    parallax->visit();
    // The child's position is parent * ratio - parent + offset: 100 * 0.5 - 100 + 10 = -40, which
    // puts it at 60 in the world. With ratio 0 the parent's move is cancelled entirely, so the
    // other child stays at (3, 4).
    EXPECT_TRUE(half->getPosition().equals(ccp(-40, 0)));
    EXPECT_TRUE(still->convertToWorldSpace(CCPointZero).equals(ccp(3, 4)));

    // The parallax node's own three-argument form adds nothing (the
    // application's flavour, where the assertion does not stop the test).
    bool plugin = isPluginFlavour();
    setPluginFlavour(false);
    CCNode* refused = CCNode::create();
    parallax->addChild(refused, 2u, 5);
    setPluginFlavour(plugin);
    EXPECT_EQ(2u, parallax->getChildrenCount());

    parallax->removeChild(half, true);
    // The parallax node keeps its own array of ratios and offsets beside the child list, and
    // removing a child has to drop its entry there as well.
    EXPECT_EQ(1u, parallax->getParallaxArray()->num);
}

}  // namespace
