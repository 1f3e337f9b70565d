/*
 * Tests the atlas node on an offscreen 128 x 32 target: how it counts tiles, picks its blend
 * function, scales its colour by opacity, refuses bad sizes and draws. TileRow supplies the quads
 * and FlaggedTexture lets a test choose whether the texture counts as premultiplied. A node's
 * quads have to be filled by updateAtlasValues before draw can show them.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "CCDirector.h"
#include "RenderTestSupport.h"
#include "base_nodes/CCAtlasNode.h"
#include "shaders/CCShaderCache.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTextureAtlas.h"

using namespace talvo2d;

namespace {

// A texture whose premultiplied-alpha flag the test chooses.
class FlaggedTexture : public CCTexture2D {
public:
    void setPremultiplied(bool b) { m_bHasPremultipliedAlpha = b; }
};

// Fills one quad per tile, as the character-map label does.
class TileRow : public CCAtlasNode {
public:
    // Lays tiles 8 wide and 16 high side by side from x 0. Tile 2 covers x 16 to 24 and takes its
    // texture from 2/12 to 3/12; the modulo starts again at the left of the texture from tile 12
    // on.
    void updateAtlasValues() override
    {
        CCTextureAtlas* atlas = getTextureAtlas();
        for (unsigned int i = 0; i < getQuadsToDraw(); ++i) {
            ccV3F_C4B_T2F_Quad q;
            std::memset(&q, 0, sizeof q);
            float x0 = i * 8.0f, x1 = x0 + 8.0f;
            float s0 = (i % 12) / 12.0f, s1 = s0 + 1.0f / 12.0f;
            q.bl.vertices = vertex3(x0, 0, 0);
            q.br.vertices = vertex3(x1, 0, 0);
            q.tl.vertices = vertex3(x0, 16, 0);
            q.tr.vertices = vertex3(x1, 16, 0);
            // The bottom corners take t 1 and the top corners t 0, so the first row of the
            // texture's data ends up at the top of the tile.
            q.bl.texCoords = tex2(s0, 1);
            q.br.texCoords = tex2(s1, 1);
            q.tl.texCoords = tex2(s0, 0);
            q.tr.texCoords = tex2(s1, 0);
            ccColor4B white = {255, 255, 255, 255};
            // White vertices leave the tint to the node's colour alone, which the drawing test
            // depends on.
            q.bl.colors = q.br.colors = q.tl.colors = q.tr.colors = white;
            atlas->updateQuad(&q, i);
        }
    }
};

class AtlasNodeTest : public inputtest::RenderPoolTest {
protected:
    AtlasNodeTest() : RenderPoolTest(128, 32) {}
    // A 96 × 16 texture of opaque white.
    FlaggedTexture* texture(bool premultiplied)
    {
        std::vector<uint8_t> px(96 * 16 * 4, 255);
        FlaggedTexture* t = new FlaggedTexture();
        t->initWithData(px.data(), kCCTexture2DPixelFormat_RGBA8888, 96, 16, CCSizeMake(96, 16));
        t->setPremultiplied(premultiplied);
        // The caller gets an autoreleased texture and must not release it. The fixture drains the
        // pool before it closes the GL target, so the texture can be deleted while its context
        // still exists.
        t->autorelease();
        return t;
    }
};

TEST_F(AtlasNodeTest, TileCountsAndBlendFollowTheTexture)
{
    TileRow* n = new TileRow();
    ASSERT_TRUE(n->initWithTexture(texture(false), 8, 16, 5));
    // The texture is 96 x 16 and a tile 8 x 16, which gives 96 / 8 = 12 tiles in a row and 16 / 16
    // = 1 in a column. The 5 is the number of quads to draw and is independent of both.
    EXPECT_EQ(n->getItemsPerRow(), 12u);
    EXPECT_EQ(n->getItemsPerColumn(), 1u);
    EXPECT_EQ(n->getQuadsToDraw(), 5u);
    EXPECT_FALSE(n->isOpacityModifyRGB());
    EXPECT_EQ(n->getBlendFunc().src, 0x0302u);
    EXPECT_EQ(n->getBlendFunc().dst, 0x0303u);
    // Switching to a premultiplied texture keeps the blend function.
    n->setTexture(texture(true));
    EXPECT_EQ(n->getBlendFunc().src, 0x0302u);
    EXPECT_TRUE(n->isOpacityModifyRGB());
    n->release();
}

TEST_F(AtlasNodeTest, PremultipliedColourFollowsOpacity)
{
    TileRow* n = new TileRow();
    ASSERT_TRUE(n->initWithTexture(texture(true), 8, 16, 1));
    EXPECT_EQ(n->getBlendFunc().src, 1u);
    EXPECT_TRUE(n->isOpacityModifyRGB());
    n->setOpacity(128);
    n->setColor(ccc3(255, 255, 255));
    // With a premultiplied texture the displayed colour is scaled by opacity: 255 * 128 / 255 =
    // 128. The colour that was set is kept apart, so it still reads 255 even after opacity 0 and
    // nothing is lost when the opacity rises again.
    EXPECT_EQ(n->getDisplayedColor().r, 128);
    EXPECT_EQ(n->getColor().r, 255);
    n->setOpacity(0);
    EXPECT_EQ(n->getDisplayedColor().g, 0);
    EXPECT_EQ(n->getColor().g, 255);
    n->setOpacity(128);
    n->setOpacityModifyRGB(false);
    // With the scaling switched off the displayed colour is the set colour again, although the
    // opacity is still 128.
    EXPECT_EQ(n->getDisplayedColor().b, 255);
    n->release();
}

TEST_F(AtlasNodeTest, ZeroTileSizeOrNoTextureFails)
{
    TileRow* n = new TileRow();
    EXPECT_FALSE(n->initWithTexture(texture(false), 0, 16, 1));
    EXPECT_FALSE(n->initWithTexture(texture(false), 8, 0, 1));
    EXPECT_FALSE(n->initWithTexture(nullptr, 8, 16, 1));
    n->release();
}

TEST_F(AtlasNodeTest, DrawsItsQuadsTintedByTheColourUniform)
{
    TileRow* n = new TileRow();
    ASSERT_TRUE(n->initWithTexture(texture(false), 8, 16, 3));
    n->updateAtlasValues();
    n->setColor(ccc3(255, 0, 0));
    n->draw();
    talvotest::Image px = gl.read();
    // Tiles are 8 pixels wide, so x 4 falls in the first, x 20 in the third and x 28 in the place
    // of a fourth. Red at 255 with green at 0 shows that the node's colour tinted the white quads.
    EXPECT_EQ(talvotest::atGL(px, 4, 8)[0], 255);
    EXPECT_EQ(talvotest::atGL(px, 4, 8)[1], 0);
    EXPECT_EQ(talvotest::atGL(px, 20, 8)[0], 255);
    // Only three tiles: the fourth place stays clear.
    EXPECT_EQ(talvotest::atGL(px, 28, 8)[0], 0);

    // No quads to draw: nothing more is drawn.
    glClear(GL_COLOR_BUFFER_BIT);
    n->setQuadsToDraw(0);
    n->draw();
    px = gl.read();
    EXPECT_EQ(talvotest::atGL(px, 4, 8)[0], 0);
    n->release();
}

}  // namespace
