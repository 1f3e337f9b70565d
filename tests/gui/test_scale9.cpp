// The nine-slice sprite: where the cut falls (upright and rotated
// regions), how the slices are placed at a size, what survives a
// rebuild, and the drawing at three sizes with the corners kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestGL.h"
#include "GUI/CCControlExtension/CCScale9Sprite.h"
#include "cocoa/CCPoolManager.h"
#include "sprite_nodes/CCSprite.h"
#include "sprite_nodes/CCSpriteBatchNode.h"
#include "sprite_nodes/CCSpriteFrame.h"
#include "support/CCPointExtension.h"
#include "textures/CCTexture2D.h"

using namespace talvo2d;
using namespace talvo2d::extension;
using talvotest::Rgba;

namespace {

talvotest::OffscreenTarget& target() { return talvotest::sharedTarget(); }

// Nine colours, one per 10 x 10 block of the 30 x 30 test picture, row
// by row from the top.
const Rgba kBlocks[9] = {
    {255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},
    {255, 255, 0, 255}, {255, 255, 255, 255}, {0, 255, 255, 255},
    {255, 0, 255, 255}, {128, 128, 128, 255}, {255, 128, 0, 255},
};

CCTexture2D* newBlocksTexture()
{
    std::vector<unsigned char> data(30 * 30 * 4);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 30; ++x) {
            const Rgba c = kBlocks[(y / 10) * 3 + x / 10];
            unsigned char* p = &data[(static_cast<size_t>(y) * 30 + x) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    }
    CCTexture2D* tex = new CCTexture2D();
    tex->initWithData(data.data(), kCCTexture2DPixelFormat_RGBA8888, 30, 30, CCSizeMake(30, 30));
    return tex;
}

class NineSlice : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        if (!talvotest::openEngineTarget(target(), 320, 160, &why)) GTEST_SKIP() << "no headless GL: " << why;
        texture = newBlocksTexture();
    }
    void TearDown() override
    {
        if (texture) texture->release();
        CCPoolManager::sharedPoolManager()->pop();
    }
    CCScale9Sprite* blocks() { return CCScale9Sprite::createWithSpriteFrame(CCSpriteFrame::createWithTexture(texture, CCRectMake(0, 0, 30, 30))); }
    CCTexture2D* texture = nullptr;
};

TEST_F(NineSlice, ZeroInsetsCutThirdsAndTheCentreStretches)
{
    CCScale9Sprite* s = blocks();
    ASSERT_NE(nullptr, s);
    EXPECT_TRUE(s->getCentre()->getTextureRect().equals(CCRectMake(10, 10, 10, 10)));
    EXPECT_TRUE(s->getTopLeft()->getTextureRect().equals(CCRectMake(0, 0, 10, 10)));
    EXPECT_TRUE(s->getBottomRight()->getTextureRect().equals(CCRectMake(20, 20, 10, 10)));
    EXPECT_EQ(9u, s->getImage()->getChildrenCount());

    s->setContentSize(CCSizeMake(100, 50));
    s->updatePositions();
    EXPECT_FLOAT_EQ(8, s->getCentre()->getScaleX());
    EXPECT_FLOAT_EQ(3, s->getCentre()->getScaleY());
    EXPECT_FLOAT_EQ(90, s->getTopRight()->getPositionX());
    EXPECT_FLOAT_EQ(40, s->getTopRight()->getPositionY());
    EXPECT_FLOAT_EQ(0, s->getBottomLeft()->getPositionY());
}

TEST_F(NineSlice, InsetsRebuildTheCutAndZeroBringsBackThirds)
{
    CCScale9Sprite* s = CCScale9Sprite::createWithSpriteFrame(
        CCSpriteFrame::createWithTexture(texture, CCRectMake(0, 0, 30, 30)));
    s->setPreferredSize(CCSizeMake(120, 60));
    s->setInsetLeft(4);
    s->setInsetTop(6);
    s->setInsetRight(8);
    s->setInsetBottom(10);
    EXPECT_TRUE(s->getCapInsets().equals(CCRectMake(4, 6, 18, 14)));
    EXPECT_TRUE(s->getTopLeft()->getTextureRect().equals(CCRectMake(0, 0, 4, 6)));
    EXPECT_TRUE(s->getBottomRight()->getTextureRect().equals(CCRectMake(22, 20, 8, 10)));
    // The rebuild keeps the content size and resets the preferred size.
    EXPECT_FLOAT_EQ(120, s->getContentSize().width);
    EXPECT_FLOAT_EQ(30, s->getPreferredSize().width);
    s->setInsetLeft(0);
    s->setInsetTop(0);
    s->setInsetRight(0);
    s->setInsetBottom(0);
    EXPECT_TRUE(s->getCentre()->getTextureRect().equals(CCRectMake(10, 10, 10, 10)));
}

TEST_F(NineSlice, RotatedRegionsAreCutWhereTheyLieAndStayRotated)
{
    // A 24 x 12 region stored turned by a quarter turn at (5, 2): it
    // covers 12 x 24 pixels of the texture.
    CCSpriteFrame* frame = CCSpriteFrame::createWithTexture(texture, CCRectMake(5, 2, 24, 12), true, CCPointZero,
                                                            CCSizeMake(24, 12));
    CCScale9Sprite* s = CCScale9Sprite::createWithSpriteFrame(frame);
    ASSERT_NE(nullptr, s);
    // Upright, the top-left slice is (0, 0, 8, 4): in the texture its box
    // starts at (5 + 12 - 0 - 4, 2 + 0).
    EXPECT_TRUE(s->getTopLeft()->isTextureRectRotated());
    EXPECT_TRUE(s->getTopLeft()->getTextureRect().equals(CCRectMake(13, 2, 8, 4)));
    EXPECT_TRUE(s->getBottomRight()->getTextureRect().equals(CCRectMake(5, 18, 8, 4)));
    // New insets cut the same rotated region again.
    s->setCapInsets(CCRectMake(2, 4, 20, 4));
    EXPECT_TRUE(s->getTopLeft()->isTextureRectRotated());
    EXPECT_TRUE(s->getTopLeft()->getTextureRect().equals(CCRectMake(13, 2, 2, 4)));
}

TEST_F(NineSlice, ColourAndOpacityGivenBeforeTheFirstBuildAreKept)
{
    CCScale9Sprite* s = CCScale9Sprite::create();
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(nullptr, s->getImage());
    s->setColor(ccc3(255, 0, 0));
    s->setOpacity(100);
    s->setSpriteFrame(CCSpriteFrame::createWithTexture(texture, CCRectMake(0, 0, 30, 30)));
    EXPECT_EQ(100, s->getCentre()->getOpacity());
    EXPECT_EQ(0, s->getCentre()->getColor().g);
    s->setCapInsets(CCRectMake(5, 5, 20, 20));
    EXPECT_EQ(100, s->getTopLeft()->getOpacity());
}

TEST_F(NineSlice, ThreeSizesKeepTheirCorners)
{
    // Sizes side by side from x = 10: each corner block stays 10 x 10 and
    // keeps its colour; the middle shows the centre's.
    const CCSize sizes[] = {CCSizeMake(30, 30), CCSizeMake(80, 50), CCSizeMake(160, 120)};
    CCNode* stage = CCNode::create();
    float x = 10;
    std::vector<CCRect> boxes;
    for (const CCSize& size : sizes) {
        CCScale9Sprite* s = blocks();
        s->setAnchorPoint(CCPointZero);
        s->setContentSize(size);
        s->setPosition(ccp(x, 10));
        stage->addChild(s);
        boxes.push_back(CCRectMake(x, 10, size.width, size.height));
        x += size.width + 10;
    }
    target().clear({0, 0, 0, 255});
    talvotest::drawNode(stage);
    const talvotest::Image frame = target().read();
    for (const CCRect& b : boxes) {
        SCOPED_TRACE(b.size.width);
        const int left = static_cast<int>(b.origin.x), bottom = static_cast<int>(b.origin.y);
        const int right = static_cast<int>(b.getMaxX()) - 1, top = static_cast<int>(b.getMaxY()) - 1;
        // GL rows count from the bottom; the picture's top row is the
        // region's top.
        EXPECT_EQ(kBlocks[0], talvotest::atGL(frame, left + 2, top - 2));
        EXPECT_EQ(kBlocks[2], talvotest::atGL(frame, right - 2, top - 2));
        EXPECT_EQ(kBlocks[6], talvotest::atGL(frame, left + 2, bottom + 2));
        EXPECT_EQ(kBlocks[8], talvotest::atGL(frame, right - 2, bottom + 2));
        // The edges between the corners and the centre; their texels blend
        // with the neighbours' only near the cut.
        const int midX = (left + right) / 2, midY = (bottom + top) / 2;
        EXPECT_EQ(kBlocks[1], talvotest::atGL(frame, midX, top - 2));
        EXPECT_EQ(kBlocks[4], talvotest::atGL(frame, midX, midY));
        EXPECT_EQ(kBlocks[3], talvotest::atGL(frame, left + 2, midY));
        EXPECT_EQ(kBlocks[7], talvotest::atGL(frame, midX, bottom + 2));
    }
    EXPECT_EQ((Rgba{0, 0, 0, 255}), talvotest::atGL(frame, 300, 150));
}

}  // namespace
