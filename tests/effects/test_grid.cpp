// Grids: the mesh of each kind (vertices, indices, texture coordinates),
// the window-sized texture, flipping, reuse and the accessors.

#include "EffectsTestSupport.h"

#include "CCDirector.h"
#include "effects/CCGrid.h"
#include "kmath/GL/kmGL.h"
#include "kmath/kmMat4.h"
#include "sprite_nodes/CCSprite.h"
#include "support/CCPointExtension.h"
#include "textures/CCTexture2D.h"

#include <vector>

using namespace talvo2d;
using namespace effectstest;

namespace {

// Builds shared-vertex and tiled grids and compares their vertices, indices and texture
// coordinates with values worked out by hand. The mesh tests create a grid and read it back, some
// after changing it through setVertex, setTile or setTextureFlipped, to see which changes survive
// a rebuild and which reach the original mesh. The last two hang a grid on a sprite, draw it and
// read pixels, so they cover the path from node to screen. Expected positions follow from the
// window size, 128 x 128 except where a test sets another.
class Grids : public EffectsTest {};

void expectVertex(const ccVertex3F& v, float x, float y, float z)
{
    EXPECT_FLOAT_EQ(x, v.x);
    EXPECT_FLOAT_EQ(y, v.y);
    EXPECT_FLOAT_EQ(z, v.z);
}

TEST_F(Grids, OneCellGridCoversTheTextureWithTwoTriangles)
{
    CCGrid3D* grid = CCGrid3D::create(CCSize(1, 1));
    ASSERT_NE(nullptr, grid);
    // The window is 128 x 128 pixels: the texture is already a power of two.
    EXPECT_EQ(128u, grid->getTexture()->getPixelsWide());
    EXPECT_FLOAT_EQ(128, grid->getStep().x);
    EXPECT_FLOAT_EQ(128, grid->getStep().y);
    // Vertices are stored column by column, so 0 is (0, 0), 1 is (0, 1), 2 is (1, 0) and 3 is (1,
    // 1). The triangles 0-2-1 and 2-3-1 therefore share the diagonal from bottom right to top
    // left.
    const GLushort expected[6] = {0, 2, 1, 2, 3, 1};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(expected[i], grid->indices()[i]) << i;
    expectVertex(grid->vertex(ccp(0, 0)), 0, 0, 0);
    expectVertex(grid->vertex(ccp(1, 0)), 128, 0, 0);
    expectVertex(grid->vertex(ccp(0, 1)), 0, 128, 0);
    expectVertex(grid->vertex(ccp(1, 1)), 128, 128, 0);
    EXPECT_FALSE(grid->isActive());
    EXPECT_EQ(0, grid->getReuseGrid());
}

TEST_F(Grids, WindowSizedTextureIsRaisedToPowersOfTwo)
{
    CCDirector::sharedDirector()->setWinSizeInPoints(CCSize(640, 1136));
    for (bool flipped : {false, true}) {
        CCGrid3D* grid = CCGrid3D::create(CCSize(4, 8));
        ASSERT_NE(nullptr, grid);
        grid->setTextureFlipped(flipped);
        // 640 lies between 512 and 1024, and 1136 between 1024 and 2048, so each side goes up to
        // the larger power. The content size keeps the true 1136.
        EXPECT_EQ(1024u, grid->getTexture()->getPixelsWide());
        EXPECT_EQ(2048u, grid->getTexture()->getPixelsHigh());
        EXPECT_FLOAT_EQ(1136, grid->getTexture()->getContentSizeInPixels().height);
        // Vertex (4, 8), the top-right one, is stored at 4 * 9 + 8.
        const GLfloat* tex = grid->texCoordinates() + (4 * 9 + 8) * 2;
        // Only the part of the texture the window fills may be sampled: 640 / 1024 = 0.625 across
        // and 1136 / 2048, about 0.555, up. Flipping swaps the vertical ends, so the top vertex
        // reads 0 while its position stays the same.
        EXPECT_FLOAT_EQ(640.0f / 1024, tex[0]) << flipped;
        EXPECT_FLOAT_EQ(flipped ? 0.0f : 1136.0f / 2048, tex[1]) << flipped;
        expectVertex(grid->vertex(ccp(4, 8)), 640, 1136, 0);
    }
}

TEST_F(Grids, TiledGridKeepsFourCornersPerTile)
{
    CCTiledGrid3D* grid = CCTiledGrid3D::create(CCSize(2, 4));
    ASSERT_NE(nullptr, grid);
    // Two columns and four rows on 128 points make tiles of 64 x 32, so tile (1, 2) starts at (64,
    // 64) and ends at (128, 96).
    ccQuad3 q = grid->tile(ccp(1, 2));
    expectVertex(q.bl, 64, 64, 0);
    expectVertex(q.br, 128, 64, 0);
    expectVertex(q.tl, 64, 96, 0);
    expectVertex(q.tr, 128, 96, 0);
    // Tile (1, 2) is the seventh (1 * 4 + 2 = 6): its indices start at 36.
    const GLushort expected[6] = {24, 25, 26, 25, 26, 27};
    // Tiles share no vertices, so the six tiles before this one use up 6 * 4 = 24 of them, and its
    // own run from 24 to 27 as bl, br, tl, tr.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(expected[i], grid->indices()[36 + i]) << i;
    // A tile takes eight floats here, two for each of its four corners.
    const GLfloat* tex = grid->texCoordinates() + 6 * 8;
    const GLfloat expectedTex[8] = {0.5f, 0.5f, 1, 0.5f, 0.5f, 0.75f, 1, 0.75f};
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(expectedTex[i], tex[i]) << i;
}

TEST_F(Grids, FlippingTwiceRebuildsOnlyOnAChange)
{
    CCGrid3D* grid = CCGrid3D::create(CCSize(2, 2));
    ASSERT_NE(nullptr, grid);
    const ccVertex3F moved = {1, 2, 3};
    grid->setVertex(ccp(1, 1), moved);
    grid->setTextureFlipped(false);  // the stored value: nothing recomputed
    expectVertex(grid->vertex(ccp(1, 1)), 1, 2, 3);
    grid->setTextureFlipped(true);  // a change: the mesh is rebuilt
    // The rebuild discards the moved vertex: (1, 1) is back at the centre of the 2 x 2 grid.
    expectVertex(grid->vertex(ccp(1, 1)), 64, 64, 0);
    EXPECT_TRUE(grid->isTextureFlipped());
}

TEST_F(Grids, ReuseKeepsTheDeformedMeshAsTheOriginal)
{
    struct Case {
        int count;
        int countAfter;
        bool copied;
    };
    // With a count of 0, reuse() does nothing and the original vertex stays at 0. With any of the
    // positive counts here it copies the current mesh into the original and takes one off the
    // count, so 2 leaves 1 for another round.
    const Case cases[] = {{0, 0, false}, {1, 0, true}, {2, 1, true}};
    for (const Case& c : cases) {
        CCGrid3D* grid = CCGrid3D::create(CCSize(1, 1));
        CCTiledGrid3D* tiled = CCTiledGrid3D::create(CCSize(1, 1));
        ASSERT_TRUE(grid && tiled);
        grid->setVertex(ccp(0, 0), ccVertex3F{5, 6, 7});
        ccQuad3 q = tiled->tile(ccp(0, 0));
        q.bl.z = 9;
        tiled->setTile(ccp(0, 0), q);
        grid->setReuseGrid(c.count);
        tiled->setReuseGrid(c.count);
        grid->reuse();
        tiled->reuse();
        EXPECT_EQ(c.countAfter, grid->getReuseGrid()) << c.count;
        EXPECT_EQ(c.countAfter, tiled->getReuseGrid()) << c.count;
        EXPECT_FLOAT_EQ(c.copied ? 5.0f : 0.0f, grid->originalVertex(ccp(0, 0)).x) << c.count;
        EXPECT_FLOAT_EQ(c.copied ? 9.0f : 0.0f, tiled->originalTile(ccp(0, 0)).bl.z) << c.count;
    }
}

TEST_F(Grids, InactiveGridLeavesTheNodeDrawingNormally)
{
    CCTexture2D* tex = newPlainTexture(8, 8, Rgba{255, 0, 0, 255});
    CCSprite* sprite = CCSprite::createWithTexture(tex);
    // The sprite keeps the texture alive from here on, so the test can drop its own reference.
    tex->release();
    sprite->setPosition(ccp(64, 64));
    // A new grid starts inactive, and this test leaves it so.
    CCGrid3D* grid = CCGrid3D::create(CCSize(2, 2));
    sprite->setGrid(grid);
    clearTo(Rgba{0, 0, 0, 255});
    talvotest::drawNode(sprite);
    EXPECT_EQ((Rgba{255, 0, 0, 255}), pixelAt(64, 64));
    sprite->setGrid(nullptr);
}

// A node drawn after a grid node draws under the projection it would
// have had without the grid: the grid's flat projection (depth -1 to 1)
// ends with the grid, so a sprite lifted to z = 10 and drawn next is
// still on screen.
TEST_F(Grids, NodesDrawnAfterAGridKeepTheProjection)
{
    struct Case {
        const char* name;
        bool tiled;
    };
    const Case cases[] = {{"shared vertices", false}, {"tiles", true}};
    for (const Case& c : cases) {
        CCNode* parent = CCNode::create();
        // The grid covers the stage (a grid draws the window it captured).
        CCTexture2D* red = newPlainTexture(128, 128, Rgba{255, 0, 0, 255});
        CCTexture2D* green = newPlainTexture(8, 8, Rgba{0, 255, 0, 255});
        CCSprite* gridded = CCSprite::createWithTexture(red);
        CCSprite* after = CCSprite::createWithTexture(green);
        red->release();
        green->release();
        gridded->setPosition(ccp(64, 64));
        after->setPosition(ccp(96, 64));
        after->setVertexZ(10);
        // The casts give both arms of the conditional one common type.
        CCGridBase* grid = c.tiled ? static_cast<CCGridBase*>(CCTiledGrid3D::create(CCSize(2, 2)))
                                   : static_cast<CCGridBase*>(CCGrid3D::create(CCSize(2, 2)));
        grid->setActive(true);
        gridded->setGrid(grid);
        // The z orders make the gridded sprite draw first, which the test depends on.
        parent->addChild(gridded, 0);
        parent->addChild(after, 1);
        kmMat4 before;
        kmGLGetMatrix(KM_GL_PROJECTION, &before);
        clearTo(Rgba{0, 0, 0, 255});
        talvotest::drawNode(parent);
        EXPECT_EQ((Rgba{255, 0, 0, 255}), pixelAt(32, 64)) << c.name << ": the grid node itself";
        // The red sprite covers the whole stage, so (96, 64) would stay red if the green one,
        // lifted to z = 10, were clipped by a projection left over from the grid.
        EXPECT_EQ((Rgba{0, 255, 0, 255}), pixelAt(96, 64)) << c.name << ": the node drawn after it";
        kmMat4 now;
        kmGLGetMatrix(KM_GL_PROJECTION, &now);
        // Comparing the matrices themselves also catches a leftover projection that happens to
        // leave both pixels right.
        for (int i = 0; i < 16; i++) EXPECT_FLOAT_EQ(before.mat[i], now.mat[i]) << c.name << " element " << i;
        gridded->setGrid(nullptr);
    }
}

}  // namespace
