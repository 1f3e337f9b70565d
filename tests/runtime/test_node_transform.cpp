/*
 * Checks how a node turns position, anchor, rotation, scale and skew into the transform to its
 * parent and to the world. Most expected values are small enough to work out by hand; the parent
 * and child test applies independentNodeToParent() once per level instead, child first. Nodes come
 * from create() and live in the autorelease pool that the fixture pushes before each test and pops
 * after it, so no test releases them itself.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "base_nodes/CCNode.h"
#include "cocoa/CCPoolManager.h"
#include "kmath/kmath.h"
#include "support/CCPointExtension.h"

using namespace talvo2d;

namespace {

// Every test runs inside a pool of its own, so its autoreleased nodes go when TearDown() pops that
// pool and do not pile up across tests.
class NodeTransformTest : public ::testing::Test
{
protected:
    void SetUp() override { CCPoolManager::sharedPoolManager()->push(); }
    void TearDown() override { CCPoolManager::sharedPoolManager()->pop(); }
};

// The node-to-parent mapping computed independently: scale, rotate
// (clockwise on screen for positive degrees), then translate so that the
// anchor point lands on the position.
CCPoint independentNodeToParent(const CCPoint& p, const CCPoint& position, const CCPoint& anchorInPoints,
                                float rotationDeg, float sx, float sy)
{
    // The sign is flipped because sin and cos turn anticlockwise for positive angles. At 90
    // degrees the point (1, 0) therefore goes to (0, -1), not (0, 1).
    double rad = -rotationDeg * M_PI / 180.0;
    double x = (p.x - anchorInPoints.x) * sx;
    double y = (p.y - anchorInPoints.y) * sy;
    double rx = x * std::cos(rad) - y * std::sin(rad);
    double ry = x * std::sin(rad) + y * std::cos(rad);
    return ccp((float)(rx + position.x), (float)(ry + position.y));
}

// The anchor is set before any size, so its value in points must be worked out again at each size
// change: half of 100 by 50 is (50, 25), then half of 10 by 10 is (5, 5).
TEST_F(NodeTransformTest, AnchorPointInPointsFollowsContentSize)
{
    CCNode* node = CCNode::create();
    node->setAnchorPoint(ccp(0.5f, 0.5f));
    node->setContentSize(CCSizeMake(100, 50));
    EXPECT_TRUE(node->getAnchorPointInPoints().equals(ccp(50, 25)));
    node->setContentSize(CCSizeMake(10, 10));
    EXPECT_TRUE(node->getAnchorPointInPoints().equals(ccp(5, 5)));
}

// A clockwise quarter turn sends (1, 0) to (0, -1), and the position (10, 20) moves that to (10,
// 19).
TEST_F(NodeTransformTest, RotationNinetyMapsXAxisDown)
{
    CCNode* node = CCNode::create();
    node->setPosition(ccp(10, 20));
    node->setRotation(90);
    CCPoint p = CCPointApplyAffineTransform(ccp(1, 0), node->nodeToParentTransform());
    EXPECT_NEAR(10, p.x, 1e-5);
    EXPECT_NEAR(19, p.y, 1e-5);
}

// The anchor is at (50, 25) in points, so the node's origin sits that far below and left of the
// position, at (50, 75). With the anchor ignored, the origin lands on the position itself.
TEST_F(NodeTransformTest, IgnoreAnchorPointForPosition)
{
    CCNode* node = CCNode::create();
    node->setContentSize(CCSizeMake(100, 50));
    node->setAnchorPoint(ccp(0.5f, 0.5f));
    node->setPosition(ccp(100, 100));
    CCPoint origin = CCPointApplyAffineTransform(CCPointZero, node->nodeToParentTransform());
    EXPECT_TRUE(origin.equals(ccp(50, 75)));
    node->ignoreAnchorPointForPosition(true);
    origin = CCPointApplyAffineTransform(CCPointZero, node->nodeToParentTransform());
    EXPECT_TRUE(origin.equals(ccp(100, 100)));
}

// Turning about the origin sends corner (100, 0) to (0, -100) and corner (0, 50) to (50, 0). The
// upright box around them starts at (0, -100), with width and height swapped.
TEST_F(NodeTransformTest, BoundingBoxOfRotatedNode)
{
    CCNode* node = CCNode::create();
    node->setContentSize(CCSizeMake(100, 50));
    node->setRotation(90);
    CCRect box = node->boundingBox();
    EXPECT_NEAR(0, box.origin.x, 1e-4);
    EXPECT_NEAR(-100, box.origin.y, 1e-4);
    EXPECT_NEAR(50, box.size.width, 1e-4);
    EXPECT_NEAR(100, box.size.height, 1e-4);
}

TEST_F(NodeTransformTest, WorldConversionsAgreeWithIndependentComputation)
{
    CCNode* parent = CCNode::create();
    parent->setPosition(ccp(200, 300));
    parent->setContentSize(CCSizeMake(80, 60));
    parent->setAnchorPoint(ccp(0.5f, 0.5f));
    parent->setRotation(30);
    parent->setScale(2.0f);
    CCNode* child = CCNode::create();
    parent->addChild(child);
    child->setPosition(ccp(10, -5));
    child->setContentSize(CCSizeMake(20, 10));
    child->setAnchorPoint(ccp(0.25f, 1.0f));
    child->setRotation(-45);
    // Unequal scales together with a rotation make the order of steps matter. The child's anchor
    // is (5, 10) in points, so point (0, 0) becomes (-2.5, -30) before it is turned; scaling after
    // the turn would give another result.
    child->setScaleX(0.5f);
    child->setScaleY(3.0f);

    const CCPoint samples[] = {ccp(0, 0), ccp(20, 10), ccp(-7, 3.5f), ccp(13, -2)};
    for (const CCPoint& p : samples) {
        CCPoint inParent = independentNodeToParent(p, child->getPosition(), child->getAnchorPointInPoints(), -45, 0.5f, 3.0f);
        CCPoint expected = independentNodeToParent(inParent, parent->getPosition(), parent->getAnchorPointInPoints(), 30, 2, 2);
        CCPoint world = child->convertToWorldSpace(p);
        EXPECT_NEAR(expected.x, world.x, 1e-3);
        EXPECT_NEAR(expected.y, world.y, 1e-3);
        // Going to world space and back must return the starting point, which tests the inverse
        // through both levels.
        CCPoint back = child->convertToNodeSpace(world);
        EXPECT_NEAR(p.x, back.x, 1e-3);
        EXPECT_NEAR(p.y, back.y, 1e-3);
        // The AR variant measures from the anchor instead of the node's origin, so x = 20 comes
        // back as 15.
        CCPoint ar = child->convertToNodeSpaceAR(world);
        EXPECT_NEAR(p.x - child->getAnchorPointInPoints().x, ar.x, 1e-3);
    }
}

// The extra transform is a plain shift by (5, 7). Setting the position afterwards drops it, so the
// origin lands on (1, 1) and not on (6, 8).
TEST_F(NodeTransformTest, AdditionalTransformOnlyUntilNextChange)
{
    CCNode* node = CCNode::create();
    node->setAdditionalTransform(CCAffineTransformMake(1, 0, 0, 1, 5, 7));
    CCPoint p = CCPointApplyAffineTransform(CCPointZero, node->nodeToParentTransform());
    EXPECT_TRUE(p.equals(ccp(5, 7)));
    node->setPosition(ccp(1, 1));
    p = CCPointApplyAffineTransform(CCPointZero, node->nodeToParentTransform());
    EXPECT_TRUE(p.equals(ccp(1, 1)));
}

TEST_F(NodeTransformTest, SkewAndVertexZ)
{
    CCNode* node = CCNode::create();
    node->setSkewX(45);
    // A 45 degree skew moves x by y * tan(45), so (0, 1) becomes (1, 1) with its height unchanged.
    CCPoint p = CCPointApplyAffineTransform(ccp(0, 1), node->nodeToParentTransform());
    EXPECT_NEAR(1, p.x, 1e-5);
    EXPECT_NEAR(1, p.y, 1e-5);

    node->setVertexZ(3);
    kmGLMatrixMode(KM_GL_MODELVIEW);
    // The matrix stack is global, so the push and pop keep this test's changes from reaching later
    // ones. Loading the identity leaves the node's own transform as the only contribution.
    kmGLPushMatrix();
    kmGLLoadIdentity();
    node->transform();
    kmMat4 mv;
    kmGLGetMatrix(KM_GL_MODELVIEW, &mv);
    kmGLPopMatrix();
    // The matrix is stored by columns, so element 14 is the z translation.
    EXPECT_FLOAT_EQ(3, mv.mat[14]);
}

}  // namespace
