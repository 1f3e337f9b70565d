#include "MenuStage.h"

#include "actions/CCAction.h"
#include "base_nodes/CCNode.h"

using namespace talvo2d;
using namespace actiontest;

namespace {

// Following in the 320 x 480 window of the stage: the moving node is
// placed so that the followed node sits in the middle, kept inside the
// boundary when one is given.
class FollowTest : public MenuStage {};

struct FollowCase {
    const char* name;
    CCRect boundary;
    CCPoint expected;
};

TEST_F(FollowTest, KeepsTheFollowedNodeCentredWithinTheBoundary)
{
    const FollowCase cases[] = {
        {"no boundary", CCRectZero, CCPointMake(60, 190)},
        {"boundary larger than the window", CCRectMake(0, 0, 640, 960), CCPointMake(0, 0)},
        // Narrower than the window: x pinned between the two boundaries.
        {"narrow boundary", CCRectMake(0, 0, 200, 960), CCPointMake(60, 0)},
        // Exactly the window: the target stays where it is.
        {"boundary the window's size", CCRectMake(0, 0, 320, 480), CCPointMake(-7, -7)},
    };
    CCNode* followed = CCNode::create();
    scene->addChild(followed);
    followed->setPosition(CCPointMake(100, 50));
    for (const FollowCase& c : cases) {
        SCOPED_TRACE(c.name);
        CCNode* layer = CCNode::create();
        layer->setPosition(CCPointMake(-7, -7));
        CCFollow* follow = CCFollow::create(followed, c.boundary);
        EXPECT_EQ(!c.boundary.equals(CCRectZero), follow->isBoundarySet());
        run(follow, layer, {0});
        EXPECT_TRUE(layer->getPosition().equals(c.expected))
            << layer->getPosition().x << ", " << layer->getPosition().y;
        EXPECT_FALSE(follow->isDone());
    }
}

TEST_F(FollowTest, DoneOnceTheFollowedNodeLeavesTheStage)
{
    CCNode* followed = CCNode::create();
    scene->addChild(followed);
    CCNode* layer = CCNode::create();
    scene->addChild(layer);
    CCFollow* follow = CCFollow::create(followed);
    follow->setTag(4);
    layer->runAction(follow);
    frame();
    EXPECT_EQ(1u, layer->numberOfRunningActions());
    followed->removeFromParentAndCleanup(true);
    frame();
    EXPECT_EQ(0u, layer->numberOfRunningActions());
    // A copy has the tag and nothing else.
    CCFollow* copy = static_cast<CCFollow*>(follow->copy()->autorelease());
    EXPECT_EQ(4, copy->getTag());
    EXPECT_EQ(nullptr, copy->getFollowedNode());
}

}  // namespace
