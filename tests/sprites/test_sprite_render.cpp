// A sprite alone: texture coordinates, corner positions, colours, the
// background fit, and what a quadrant texture looks like on screen drawn
// upright, turned, flipped and trimmed.

#include <gtest/gtest.h>

#include "CCDirector.h"
#include "SpriteTestSupport.h"
#include "SpriteTestTextures.h"
#include "cocoa/CCAutoreleasePool.h"
#include "cocoa/CCPoolManager.h"
#include "shaders/CCGLProgram.h"
#include "shaders/CCShaderCache.h"
#include "sprite_nodes/CCSprite.h"
#include "sprite_nodes/CCSpriteFrame.h"

using namespace talvo2d;
using namespace spritetest;

namespace {

// Sprites come from autoreleasing create calls, so popping the pool after each test frees them
// while the GL context still stands. Textures are released by the tests themselves.
class SpriteRender : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(startGL(128, 128)); }
    void TearDown() override { CCPoolManager::sharedPoolManager()->pop(); }
};

void expectTex(const ccTex2F& t, float u, float v)
{
    EXPECT_FLOAT_EQ(t.u, u);
    EXPECT_FLOAT_EQ(t.v, v);
}

// Colour at the centre of each quadrant of a size x size square whose
// lower-left corner is (x, y) in GL coordinates: top-left, top-right,
// bottom-left, bottom-right.
struct Quadrants {
    Rgba tl, tr, bl, br;
};

// The samples lie a quarter of the size in from the edges, far from the borders where neighbouring
// colours could mix. For a 32 square at (48, 48) they are at 56 and 72 on both axes.
Quadrants readQuadrants(int x, int y, int size)
{
    int q = size / 4;
    return Quadrants{pixelAt(x + q, y + size - q), pixelAt(x + size - q, y + size - q), pixelAt(x + q, y + q),
                     pixelAt(x + size - q, y + q)};
}

}  // namespace

TEST_F(SpriteRender, NewSpriteWithoutTextureIsWhiteColouredQuad)
{
    CCSprite* s = CCSprite::create();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getTexture(), nullptr);
    EXPECT_TRUE(s->getContentSize().equals(CCSizeZero));
    // Without a texture there is nothing to sample, so the sprite has to use the program that
    // draws from position and colour alone.
    EXPECT_EQ(s->getShaderProgram(), CCShaderCache::sharedShaderCache()->programForKey("ShaderPositionColor"));
    EXPECT_EQ(s->getBlendFunc().src, static_cast<GLenum>(GL_ONE));
    EXPECT_EQ(s->getBlendFunc().dst, static_cast<GLenum>(GL_ONE_MINUS_SRC_ALPHA));
    // This goes together with the GL_ONE source factor above: the blend expects colours already
    // multiplied by alpha, so opacity has to scale RGB as well.
    EXPECT_TRUE(s->isOpacityModifyRGB());
    EXPECT_EQ(s->getAtlasIndex(), 0xFFFFFFFFu);
}

TEST_F(SpriteRender, TextureCoordinatesForUprightRotatedAndFlippedRects)
{
    CCTexture2D* tex = makeSolidTexture(128, 64, kWhite);
    CCSprite* s = CCSprite::createWithTexture(tex, CCRect(10, 20, 30, 40));
    tex->release();
    ccV3F_C4B_T2F_Quad q = s->getQuad();
    // Left is 10/128 = 0.078125 and right is 40/128 = 0.3125; top is 20/64 = 0.3125 and bottom is
    // 60/64 = 0.9375. V grows downwards, so the bottom corners of the quad take the larger value.
    expectTex(q.bl.texCoords, 0.078125f, 0.9375f);
    expectTex(q.tr.texCoords, 0.3125f, 0.3125f);

    s->setFlipX(true);
    q = s->getQuad();
    expectTex(q.bl.texCoords, 0.3125f, 0.9375f);   // (right, bottom)
    s->setFlipX(true);                             // unchanged value: nothing happens
    expectTex(s->getQuad().bl.texCoords, 0.3125f, 0.9375f);
    // The flip is taken back so that the turned rect is first checked on its own.
    s->setFlipX(false);

    // The rect gives the upright size, 30 x 40, while the texture holds it 40 wide and 30 high.
    // Right is therefore (10 + 40)/128 = 0.390625 and bottom (20 + 30)/64 = 0.78125, and the
    // sprite's bottom-left corner reads the stored top-left.
    s->setTextureRect(CCRect(10, 20, 30, 40), true, CCSize(30, 40));
    q = s->getQuad();
    expectTex(q.bl.texCoords, 0.078125f, 0.3125f);
    expectTex(q.tr.texCoords, 0.390625f, 0.78125f);
    s->setFlipX(true);   // a turned rect swaps top and bottom
    q = s->getQuad();
    expectTex(q.bl.texCoords, 0.078125f, 0.78125f);
}

TEST_F(SpriteRender, TrimmedFrameOffsetsAndCorners)
{
    CCTexture2D* tex = makeSolidTexture(128, 128, kWhite);
    // The frame shows a 50 x 60 piece of a 100 x 100 picture, its centre moved by (5, -3) from the
    // centre of the picture.
    CCSpriteFrame* frame = CCSpriteFrame::createWithTexture(tex, CCRect(0, 0, 50, 60), false, CCPoint(5, -3),
                                                            CCSize(100, 100));
    tex->release();
    CCSprite* s = CCSprite::createWithSpriteFrame(frame);
    ASSERT_NE(s, nullptr);
    // The offset is the trimmed margin halved plus the frame's own offset: (100 - 50)/2 + 5 = 30
    // and (100 - 60)/2 - 3 = 17. The top-right corner follows by adding 50 and 60.
    EXPECT_FLOAT_EQ(s->getOffsetPosition().x, 30);
    EXPECT_FLOAT_EQ(s->getOffsetPosition().y, 17);
    ccV3F_C4B_T2F_Quad q = s->getQuad();
    EXPECT_FLOAT_EQ(q.bl.vertices.x, 30);
    EXPECT_FLOAT_EQ(q.bl.vertices.y, 17);
    EXPECT_FLOAT_EQ(q.tr.vertices.x, 80);
    EXPECT_FLOAT_EQ(q.tr.vertices.y, 77);
    s->setFlipX(true);
    // A horizontal flip mirrors the frame's offset, so x becomes 25 - 5 = 20 while y stays.
    EXPECT_FLOAT_EQ(s->getOffsetPosition().x, 20);
    EXPECT_FLOAT_EQ(s->getOffsetPosition().y, 17);
    // The flip does not count against the match. Once the frame's offset is changed, the sprite
    // still has the old one and the two no longer agree.
    EXPECT_TRUE(s->isFrameDisplayed(frame));
    frame->setOffset(CCPoint(6, -3));
    EXPECT_FALSE(s->isFrameDisplayed(frame));
}

TEST_F(SpriteRender, ColoursFollowOpacityAndPremultiplication)
{
    CCTexture2D* tex = makeSolidTexture(8, 8, kWhite);   // not premultiplied
    CCSprite* s = CCSprite::createWithTexture(tex);
    tex->release();
    EXPECT_EQ(s->getBlendFunc().src, static_cast<GLenum>(GL_SRC_ALPHA));
    EXPECT_FALSE(s->isOpacityModifyRGB());
    // For a texture that is not premultiplied, opacity goes into alpha alone and RGB stays at 255.
    s->setOpacity(128);
    ccColor4B c = s->getQuad().tl.colors;
    EXPECT_EQ(c.r, 255);
    EXPECT_EQ(c.a, 128);

    s->setOpacityModifyRGB(true);
    ccColor3B col = {100, 255, 0};
    s->setColor(col);
    s->setOpacity(200);
    c = s->getQuad().br.colors;
    // With premultiplication each channel is scaled by opacity/255 and cut to a whole number: 100
    // * 200/255 = 78.4 gives 78, and 255 gives 200.
    EXPECT_EQ(c.r, 78);
    EXPECT_EQ(c.g, 200);
    EXPECT_EQ(c.b, 0);
    EXPECT_EQ(c.a, 200);
}

TEST_F(SpriteRender, QuadrantTextureUprightTurnedFlipped)
{
    CCTexture2D* tex = makeQuadrantTexture(32, 32);
    // The upright row is the layout of the texture itself, and the others follow from it. In a
    // clockwise quarter turn each colour moves on one corner, so red goes from top-left to
    // top-right and blue comes up into its place.
    struct Case {
        const char* name;
        bool flipX, flipY;
        float rotation;
        Quadrants expected;
    } cases[] = {
        {"upright", false, false, 0, {kRed, kGreen, kBlue, kYellow}},
        {"flip x", true, false, 0, {kGreen, kRed, kYellow, kBlue}},
        {"flip y", false, true, 0, {kBlue, kYellow, kRed, kGreen}},
        {"quarter turn clockwise", false, false, 90, {kBlue, kRed, kYellow, kGreen}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCSprite* s = CCSprite::createWithTexture(tex);
        s->setFlipX(c.flipX);
        s->setFlipY(c.flipY);
        s->setRotation(c.rotation);
        // Centred on (64, 64), the 32 x 32 sprite covers 48 to 80 on both axes, the square that
        // readQuadrants is given. The point (40, 40) lies outside and must still be background.
        s->setPosition(CCPoint(64, 64));
        clearTo(kBlack);
        drawNode(s);
        Quadrants got = readQuadrants(48, 48, 32);
        EXPECT_EQ(got.tl, c.expected.tl);
        EXPECT_EQ(got.tr, c.expected.tr);
        EXPECT_EQ(got.bl, c.expected.bl);
        EXPECT_EQ(got.br, c.expected.br);
        EXPECT_EQ(pixelAt(40, 40), kBlack);
    }
    tex->release();
}

TEST_F(SpriteRender, RectStoredTurnedInTheTextureDrawsUpright)
{
    // The texture holds a 16 x 32 picture turned a quarter clockwise: its
    // upright form is 32 wide and 16 high. Draw a quadrant picture turned.
    CCTexture2D* tex = makeQuadrantTexture(16, 32);
    // Turned clockwise, the stored texture's quadrants are (red TL, green
    // TR, blue BL, yellow BR); upright again the picture shows blue TL, red
    // TR, yellow BL, green BR... read through the rotated mapping.
    CCSprite* s = CCSprite::createWithTexture(tex, CCRect(0, 0, 32, 16));
    // The size stays that of the upright picture, 32 x 16. The turned flag swaps the two when the
    // texture is read, so the sprite takes 16 x 32 pixels, the whole texture.
    s->setTextureRect(CCRect(0, 0, 32, 16), true, CCSize(32, 16));
    s->setPosition(CCPoint(64, 64));
    clearTo(kBlack);
    drawNode(s);
    tex->release();
    // Sprite covers x 48..80, y 56..72. Undo a clockwise turn: the stored
    // top-left (red) was the picture's bottom-left.
    EXPECT_EQ(pixelAt(52, 60), kRed);     // bottom-left
    // The upper corners of the sprite read the right side of the stored picture and the lower ones
    // its left side, so green and yellow come out on top.
    EXPECT_EQ(pixelAt(52, 68), kGreen);   // top-left
    EXPECT_EQ(pixelAt(76, 60), kBlue);    // bottom-right
    EXPECT_EQ(pixelAt(76, 68), kYellow);  // top-right
}

TEST_F(SpriteRender, BackgroundFitSizes)
{
    // The height becomes that of the window, and the width is the height times one of the two
    // ratios, cut to a whole number. A texture taller than wide takes narrow: 1136 * 0.671875 =
    // 763.25 gives 763. Others, the square one included, take wide: 1136 * 4/3 gives 1514.
    struct Case {
        int texW, texH;
        double wide, narrow;
        float winW, winH;
        int expectW, expectH;
    } cases[] = {
        {64, 128, 4.0 / 3.0, 0.671875, 640, 1136, 763, 1136},
        {128, 64, 4.0 / 3.0, 0.671875, 640, 1136, 1514, 1136},
        {64, 64, 4.0 / 3.0, 0.671875, 640, 1136, 1514, 1136},
        {128, 64, 4.0 / 3.0, 0.671875, 640, 960, 1280, 960},
    };
    for (const Case& c : cases) {
        // Has to be set before createForBg, which takes both the target height and the centre of
        // the window from it.
        CCDirector::sharedDirector()->setWinSizeInPoints(CCSize(c.winW, c.winH));
        CCTexture2D* tex = makeSolidTexture(c.texW, c.texH, kWhite);
        LogCapture log;
        CCSprite* s = CCSprite::createForBg(tex, c.wide, c.narrow);
        ASSERT_NE(s, nullptr);
        // The new size is put on the texture itself, which is why it is read back from there. The
        // sprite still shows the whole picture, so its top-right corner keeps the coordinates (1,
        // 0).
        EXPECT_EQ(static_cast<int>(tex->getPixelsWide()), c.expectW);
        EXPECT_EQ(static_cast<int>(tex->getPixelsHigh()), c.expectH);
        EXPECT_FLOAT_EQ(s->getPosition().x, c.winW / 2);
        EXPECT_FLOAT_EQ(s->getPosition().y, c.winH / 2);
        expectTex(s->getQuad().tr.texCoords, 1, 0);
        EXPECT_EQ(log.count("[BACKGROUND SPRITE] The width and height of background are: " +
                            std::to_string(c.expectW) + ", " + std::to_string(c.expectH)), 1);
        tex->release();
    }
    // A null texture and a ratio of zero are both refused with a null sprite.
    EXPECT_EQ(CCSprite::createForBg(nullptr, 1.0, 1.0), nullptr);
    CCTexture2D* tex = makeSolidTexture(8, 8, kWhite);
    EXPECT_EQ(CCSprite::createForBg(tex, 0.0, 1.0), nullptr);
    tex->release();
}

TEST_F(SpriteRender, ResetPositionForBgFitsHeight)
{
    CCDirector::sharedDirector()->setWinSizeInPoints(CCSize(640, 960));
    CCTexture2D* tex = makeSolidTexture(320, 480, kWhite);
    CCSprite* s = CCSprite::createWithTexture(tex);
    tex->release();
    LogCapture log;
    s->resetPositionForBg();
    // The scale is window height over picture height, 960/480 = 2, and the sprite moves to the
    // centre of the window.
    EXPECT_FLOAT_EQ(s->getScale(), 2.0f);
    EXPECT_FLOAT_EQ(s->getPosition().x, 320);
    EXPECT_FLOAT_EQ(s->getPosition().y, 480);
    EXPECT_EQ(log.count("resetPositionForBg 2.000000 320.000000 480.000000"), 1);
}

TEST_F(SpriteRender, NodeTouchDefaultsLogAndAccept)
{
    CCSprite* s = CCSprite::create();
    LogCapture log;
    // The default handlers take a null argument, return true and log a reminder to override them,
    // in Chinese, which has to match to the byte.
    EXPECT_TRUE(s->nodeTouchBegan(nullptr));
    EXPECT_TRUE(s->nodeTouchesEnded(nullptr));
    EXPECT_EQ(log.count("CCSprite:请实现子类方法nodeTouchBegan，亲"), 1);
    EXPECT_EQ(log.count("CCSprite:请实现子类方法nodeTouchesEnded，亲"), 1);
}

TEST_F(SpriteRender, MissingImageGivesNoSprite)
{
    // A failed load gives null and not an empty sprite, so callers have to test the result.
    EXPECT_EQ(CCSprite::create("no/such/image.png"), nullptr);
}
