// Sprites inside a batch node: one draw for all, quads in atlas order,
// lazy reordering by z, hidden subtrees, capacity growth and removal.

#include <gtest/gtest.h>

#include "SpriteTestSupport.h"
#include "SpriteTestTextures.h"
#include "ccMacros.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCPoolManager.h"
#include "sprite_nodes/CCSprite.h"
#include "sprite_nodes/CCSpriteBatchNode.h"
#include "textures/CCTextureAtlas.h"

using namespace talvo2d;
using namespace spritetest;

namespace {

// Each test gets a 128 x 128 stage and its own strip texture, which the fixture holds by one
// reference. What the tests make through create calls is left to the pool that TearDown pops.
class BatchNode : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(startGL(128, 128));
        // A strip of four colours, 8 pixels each: red, green, blue, yellow.
        std::vector<uint8_t> data(32 * 8 * 4);
        // The column alone picks the colour: x = 17 gives 17 / 8 = 2, blue. All rows are alike, so
        // vertical orientation cannot affect a test.
        const Rgba strip[4] = {kRed, kGreen, kBlue, kYellow};
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 32; ++x) {
                Rgba c = strip[x / 8];
                uint8_t* p = &data[(y * 32 + x) * 4];
                p[0] = c.r; p[1] = c.g; p[2] = c.b; p[3] = 255;
            }
        }
        tex = new CCTexture2D();
        tex->initWithData(data.data(), kCCTexture2DPixelFormat_RGBA8888, 32, 8, CCSize(32, 8));
    }
    void TearDown() override
    {
        tex->release();
        CCPoolManager::sharedPoolManager()->pop();
    }
    // A 40 x 40 sprite of one colour of the strip (0 red .. 3 yellow).
    CCSprite* colourSprite(int colour)
    {
        // Takes the middle 4 x 4 texels of an 8 x 8 cell, so filtering at the edges cannot pull in
        // a neighbouring colour. Green starts at 1 * 8 + 2 = 10 and ends at 14, inside its cell of
        // 8 to 16. Scaled by 10, it covers 40 x 40 pixels.
        CCSprite* s = CCSprite::createWithTexture(tex, CCRect(static_cast<float>(colour * 8 + 2), 2, 4, 4));
        s->setScale(10);
        return s;
    }
    // Atlas index order of the descendants, as the colours they show.
    std::vector<CCSprite*> descendants(CCSpriteBatchNode* b)
    {
        // The pointers are copied without a retain, so they are good only while something else
        // keeps the sprites alive.
        std::vector<CCSprite*> out;
        CCObject* o = nullptr;
        CCARRAY_FOREACH(b->getDescendants(), o) { out.push_back(static_cast<CCSprite*>(o)); }
        return out;
    }
    CCTexture2D* tex = nullptr;
};

}  // namespace

// At y = 64 red covers x 34 to 74, green 44 to 84 and blue 54 to 94. A pixel under several squares
// shows the one with the highest z, which is how the pixel checks reveal the drawing order.
TEST_F(BatchNode, OverlappingSpritesDrawInZOrderAfterReorders)
{
    CCSpriteBatchNode* batch = CCSpriteBatchNode::createWithTexture(tex);
    CCSprite* red = colourSprite(0);
    CCSprite* green = colourSprite(1);
    CCSprite* blue = colourSprite(2);
    // Three overlapping squares; only the middle pixel is shared by all.
    red->setPosition(CCPoint(54, 64));
    green->setPosition(CCPoint(64, 64));
    blue->setPosition(CCPoint(74, 64));
    batch->addChild(red, 0);
    batch->addChild(green, 1);
    batch->addChild(blue, 2);

    // The counter is global and keeps running, so only the difference across the draw means
    // anything.
    unsigned int drawsBefore = g_uNumberOfDraws;
    clearTo(kBlack);
    drawNode(batch);
    EXPECT_EQ(g_uNumberOfDraws - drawsBefore, 1u);
    EXPECT_EQ(pixelAt(64, 64), kBlue);
    EXPECT_EQ(pixelAt(50, 64), kGreen);

    // Reordering is lazy, so the batch is drawn before the pixels, descendants and atlas indices
    // are read. Red at z 5 now follows green at 1 and blue at 2.
    batch->reorderChild(red, 5);
    clearTo(kBlack);
    drawNode(batch);
    EXPECT_EQ(pixelAt(64, 64), kRed);
    EXPECT_EQ(pixelAt(70, 64), kRed);
    std::vector<CCSprite*> order = descendants(batch);
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], green);
    EXPECT_EQ(order[1], blue);
    EXPECT_EQ(order[2], red);
    for (unsigned int i = 0; i < order.size(); ++i) {
        EXPECT_EQ(order[i]->getAtlasIndex(), i);
    }

    // Two reorders are settled by one draw, giving blue (-1), red (5), green (9). At x = 90 only
    // blue is present, so it shows there although it is now drawn first.
    batch->reorderChild(green, 9);
    batch->reorderChild(blue, -1);
    clearTo(kBlack);
    drawNode(batch);
    EXPECT_EQ(pixelAt(64, 64), kGreen);
    EXPECT_EQ(pixelAt(56, 64), kGreen);
    EXPECT_EQ(pixelAt(90, 64), kBlue);
}

// A sprite's subtree stays together in the atlas: children with negative z come before it, the
// others after. So a1, a, a2 take indices 0 to 2, and b follows at 3 although a2 has the same z as
// b.
TEST_F(BatchNode, NestedChildrenTakeDrawingOrder)
{
    CCSpriteBatchNode* batch = CCSpriteBatchNode::createWithTexture(tex);
    CCSprite* a = colourSprite(0);
    CCSprite* b = colourSprite(1);
    CCSprite* a1 = colourSprite(2);
    CCSprite* a2 = colourSprite(3);
    batch->addChild(a, 0);
    batch->addChild(b, 1);
    a->addChild(a1, -1);
    a->addChild(a2, 1);
    clearTo(kBlack);
    drawNode(batch);
    std::vector<CCSprite*> order = descendants(batch);
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order[0], a1);
    EXPECT_EQ(order[1], a);
    EXPECT_EQ(order[2], a2);
    EXPECT_EQ(order[3], b);
    for (unsigned int i = 0; i < 4; ++i) {
        EXPECT_EQ(order[i]->getAtlasIndex(), i);
        // The arrival order is expected back at 0 once the sort has run.
        EXPECT_EQ(order[i]->getOrderOfArrival(), 0);
        // Each quad moved with its sprite: its colour is the sprite's.
        ccV3F_C4B_T2F_Quad q = batch->getTextureAtlas()->getQuads()[i];
        // Each colour has its own range of u in the strip, so this one coordinate tells the quads
        // apart.
        EXPECT_FLOAT_EQ(q.bl.texCoords.u, order[i]->getQuad().bl.texCoords.u);
    }

    // Removing a with its two children removes three quads.
    batch->removeChild(a, true);
    // Of four quads one is left, and b slides from index 3 to 0. The index 0xFFFFFFFF marks a
    // sprite that has no quad in an atlas.
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 1u);
    EXPECT_EQ(b->getAtlasIndex(), 0u);
    EXPECT_EQ(a->getAtlasIndex(), 0xFFFFFFFFu);
    EXPECT_EQ(a1->getAtlasIndex(), 0xFFFFFFFFu);
    EXPECT_EQ(a->getBatchNode(), nullptr);
}

// Only the parent is hidden, yet both quads must collapse to the origin while keeping their places
// in the atlas. The first draw gives them real positions, so the zeros cannot be mere starting
// values.
TEST_F(BatchNode, HiddenParentCollapsesSubtreeQuads)
{
    CCSpriteBatchNode* batch = CCSpriteBatchNode::createWithTexture(tex);
    CCSprite* parent = colourSprite(0);
    CCSprite* child = colourSprite(1);
    parent->setPosition(CCPoint(30, 30));
    batch->addChild(parent);
    parent->addChild(child);
    drawNode(batch);
    parent->setVisible(false);
    drawNode(batch);
    for (unsigned int i = 0; i < 2; ++i) {
        ccV3F_C4B_T2F_Quad q = batch->getTextureAtlas()->getQuads()[i];
        EXPECT_FLOAT_EQ(q.tr.vertices.x, 0);
        EXPECT_FLOAT_EQ(q.tr.vertices.y, 0);
    }
    parent->setVisible(true);
    clearTo(kBlack);
    drawNode(batch);
    // The child inherits the parent's scale, so it is 4 * 10 * 10 = 400 pixels wide and covers
    // this point in front of the parent.
    EXPECT_EQ(pixelAt(30, 30), kGreen);
}

// With the anchor at (0, 0) the bottom-left corner is the pivot and stays at (100, 50). The turn
// maps (x, y) to (-y, x): the top-right corner (20, 10) becomes (-10, 20) and lands at (90, 70).
TEST_F(BatchNode, QuarterTurnTransformToBatch)
{
    CCSpriteBatchNode* batch = CCSpriteBatchNode::createWithTexture(tex);
    CCSprite* s = CCSprite::createWithTexture(tex, CCRect(0, 0, 20, 10));
    batch->addChild(s);
    s->setAnchorPoint(CCPoint(0, 0));
    s->setPosition(CCPoint(100, 50));
    s->setRotation(-90);   // counter-clockwise quarter turn
    drawNode(batch);
    ccV3F_C4B_T2F_Quad q = batch->getTextureAtlas()->getQuads()[0];
    EXPECT_NEAR(q.bl.vertices.x, 100, 1e-4);
    EXPECT_NEAR(q.bl.vertices.y, 50, 1e-4);
    EXPECT_NEAR(q.br.vertices.x, 100, 1e-4);
    EXPECT_NEAR(q.br.vertices.y, 70, 1e-4);
    EXPECT_NEAR(q.tr.vertices.x, 90, 1e-4);
    EXPECT_NEAR(q.tr.vertices.y, 70, 1e-4);
    EXPECT_NEAR(q.tl.vertices.x, 90, 1e-4);
    EXPECT_NEAR(q.tl.vertices.y, 50, 1e-4);
}

// A requested capacity of 0 gives the default of 29. The 30th sprite forces growth to (29 + 1) * 4
// / 3 = 40, and the 41st to (40 + 1) * 4 / 3 = 54 in whole numbers.
TEST_F(BatchNode, CapacityGrowsByAThirdAndLogs)
{
    CCSpriteBatchNode* batch = CCSpriteBatchNode::createWithTexture(tex, 0);
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 29u);
    LogCapture log;
    for (int i = 0; i < 41; ++i) {
        batch->addChild(colourSprite(i % 4));
    }
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 54u);
    EXPECT_EQ(log.count("resizing TextureAtlas capacity from [29] to [40]."), 1);
    EXPECT_EQ(log.count("resizing TextureAtlas capacity from [40] to [54]."), 1);
}

TEST_F(BatchNode, DirtyMarkingOncePerRecomputation)
{
    CCSpriteBatchNode* batch = CCSpriteBatchNode::createWithTexture(tex);
    CCSprite* s = colourSprite(0);
    batch->addChild(s);
    drawNode(batch);
    EXPECT_FALSE(s->isDirty());
    s->setPosition(CCPoint(10, 10));
    EXPECT_TRUE(s->isDirty());
    // Clears only the public mark. The sprite still remembers that it was marked, so the next move
    // does not mark it again.
    s->setDirty(false);
    s->setPosition(CCPoint(20, 10));   // already marked since the last pass
    EXPECT_FALSE(s->isDirty());
    s->setDirty(true);
    drawNode(batch);                   // the recomputation clears both marks
    EXPECT_FALSE(s->isDirty());
    s->setPosition(CCPoint(30, 10));
    EXPECT_TRUE(s->isDirty());
}

TEST_F(BatchNode, InvisibleOrEmptyBatchDrawsNothing)
{
    CCSpriteBatchNode* batch = CCSpriteBatchNode::createWithTexture(tex);
    unsigned int before = g_uNumberOfDraws;
    drawNode(batch);
    EXPECT_EQ(g_uNumberOfDraws, before);
    CCSprite* s = colourSprite(0);
    batch->addChild(s);
    batch->setVisible(false);
    s->setPosition(CCPoint(40, 40));
    drawNode(batch);
    // An invisible batch skips the recomputation too, so the sprite's move stays pending.
    EXPECT_TRUE(s->isDirty());
}

TEST_F(BatchNode, MissingImageGivesNoBatchNode)
{
    EXPECT_EQ(CCSpriteBatchNode::create("no/such/sheet.png"), nullptr);
}

TEST_F(BatchNode, DestroyedBatchLeavesSpritesSelfRendered)
{
    // Made with new rather than create, so the release below destroys the batch at once and not
    // when the pool is popped. The sprite needs its own retain to be inspected afterwards.
    CCSpriteBatchNode* batch = new CCSpriteBatchNode();
    batch->initWithTexture(tex, 4);
    CCSprite* s = colourSprite(0);
    s->retain();
    batch->addChild(s);
    batch->release();
    EXPECT_EQ(s->getBatchNode(), nullptr);
    EXPECT_EQ(s->getTextureAtlas(), nullptr);
    EXPECT_EQ(s->getAtlasIndex(), 0xFFFFFFFFu);
    s->release();
}

// The 29 children fill the atlas exactly, so inserting at index 29 must grow it to 40 first. The
// extra sprite gets a quad and an index but does not join the descendants.
TEST_F(BatchNode, InsertQuadFromSpriteGrowsFirst)
{
    CCSpriteBatchNode* batch = CCSpriteBatchNode::createWithTexture(tex, 29);
    for (int i = 0; i < 29; ++i) {
        batch->addChild(colourSprite(0));
    }
    CCSprite* extra = colourSprite(1);
    batch->insertQuadFromSprite(extra, 29);
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 40u);
    EXPECT_EQ(extra->getAtlasIndex(), 29u);
    EXPECT_FALSE(batch->getDescendants()->containsObject(extra));
}
