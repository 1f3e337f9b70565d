/*
 * Checks that a group of three bridge movie nodes lets one child play at a time, passes its scale
 * down, and lets go of its children when destroyed. Set-up builds the group and drains the pool,
 * so each test starts with nodes held by the group alone. The tests then drive playback from
 * either side, the node or the group, and read the outcome back from the nodes.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "DeviceRoots.h"
#include "ProgramRun.h"
#include "LogCapture.h"
#include "cocoa/CCPoolManager.h"
#include "node/ZEZavoDAV.h"
#include "node/ZUZAVNode.h"
#include "node/ZUZAVNodeGroup.h"

using namespace talvo2d;

namespace {

class SwfNodeGroupTest : public talvotest::DeviceRootsTest {
protected:
    SwfNodeGroupTest() : DeviceRootsTest("swfgroup") {}
    void SetUp() override
    {
        DeviceRootsTest::SetUp();
        // These tests run without a GL context: the manager installs no renderer.
        ZEZavoDAV::setRenderHandlerFactory(nullptr);
        ASSERT_EQ(0, std::system(("cp " + talvotest::shellQuoted(talvotest::joined(SWFNODE_MOVIE_DIR, "/bridge.swf")) + " " + talvotest::shellQuoted(bundle)).c_str()));
        group = new ZUZAVNodeGroup();
        for (ZUZAVNode*& n : nodes) {
            n = ZUZAVNode::create("bridge.swf");
            ASSERT_NE(nullptr, n);
            group->addChild(n);
        }
        CCPoolManager::sharedPoolManager()->pop();
    }
    void TearDown() override
    {
        // The group is null here when a test has already released it, or when set-up stopped
        // before making it.
        if (group) group->release();
        ZEZavoDAV::end();
        DeviceRootsTest::TearDown();
    }
    std::string running() const
    {
        // One digit per child in the order added: "010" means only nodes[1] plays.
        std::string s;
        for (ZUZAVNode* n : nodes) s += n->Runing() ? "1" : "0";
        return s;
    }
    ZUZAVNodeGroup* group = nullptr;
    ZUZAVNode* nodes[3] = {};
};

TEST_F(SwfNodeGroupTest, OneChildPlaysAtATime)
{
    for (ZUZAVNode* n : nodes) EXPECT_TRUE(n->getGrouped());
    EXPECT_FALSE(group->Runing());
    nodes[0]->runAction();
    EXPECT_EQ("100", running());
    group->runAction(nodes[1]);
    EXPECT_EQ("010", running());
    EXPECT_TRUE(group->Runing());
    // A grouped node that starts by itself stops the others first.
    nodes[2]->runAction();
    EXPECT_EQ("001", running());
    group->runAction(nodes[2]);
    EXPECT_EQ("001", running());
    group->stopAction();
    EXPECT_EQ("000", running());
}

TEST_F(SwfNodeGroupTest, ScalesGoToTheChildrenAndTheThreeArgumentAddDoesNotGroup)
{
    group->setScaleX(2);
    for (ZUZAVNode* n : nodes) EXPECT_FLOAT_EQ(2.0f, n->scaleX());
    // A parent's scale multiplies into its children's, so a 2 kept in both would draw them at 4.
    EXPECT_FLOAT_EQ(1.0f, group->getScaleX());
    ZUZAVNode* loose = ZUZAVNode::create("bridge.swf");
    ASSERT_NE(nullptr, loose);
    group->addChild(loose, 0, 7);
    EXPECT_FALSE(loose->getGrouped());
}

TEST_F(SwfNodeGroupTest, DestroyingTheGroupStopsAndDetachesItsChildren)
{
    talvotest::LogCapture log;
    // The group holds the only references, so without these the nodes would die with it and the
    // checks below would read freed memory.
    for (ZUZAVNode* n : nodes) n->retain();
    group->runAction(nodes[0]);
    group->release();
    // Keeps TearDown from releasing the group a second time.
    group = nullptr;
    EXPECT_TRUE(log.contains("delete group"));
    for (ZUZAVNode* n : nodes) {
        EXPECT_FALSE(n->Runing());
        EXPECT_EQ(nullptr, n->getParent());
        n->release();
    }
}

}  // namespace
