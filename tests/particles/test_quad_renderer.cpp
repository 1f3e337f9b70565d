// The quad renderer: particles drawn as coloured, textured squares from
// the system's own buffer, the rotated path, texture rectangles, growth,
// invisibility and the refusals of a missing texture.

#include "ParticleTestSupport.h"

#include "ccMacros.h"
#include "particle_nodes/CCParticleSystemQuad.h"
#include "support/CCNotificationCenter.h"
#include "textures/CCTexture2D.h"

#include <vector>

using namespace talvo2d;
using namespace particletest;

namespace {


class QuadRenderer : public StageTest {
protected:
    void SetUp() override
    {
        StageTest::SetUp();
        // Left half red, right half green, 8 x 8, opaque.
        std::vector<unsigned char> data(8 * 8 * 4);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                unsigned char* p = &data[(y * 8 + x) * 4];
                p[0] = x < 4 ? 255 : 0;
                p[1] = x < 4 ? 0 : 255;
                p[2] = 0;
                p[3] = 255;
            }
        }
        tex = new CCTexture2D();
        tex->initWithData(data.data(), kCCTexture2DPixelFormat_RGBA8888, 8, 8, CCSize(8, 8));
    }
    void TearDown() override
    {
        tex->release();
        StageTest::TearDown();
    }
    // A system at the origin in grouped mode whose particles are placed by
    // hand: emission off, no variance.
    CCParticleSystemQuad* handPlaced(unsigned int total)
    {
        CCParticleSystemQuad* q = CCParticleSystemQuad::createWithTotalParticles(total);
        q->setPositionType(kCCPositionTypeGrouped);
        q->setEmissionRate(0);
        q->setLife(100);
        q->setStartColor(ccc4f(1, 1, 1, 1));
        q->setEndColor(ccc4f(1, 1, 1, 1));
        q->setEndSize(kCCParticleStartSizeEqualToEndSize);
        q->setTexture(tex);
        stage()->addChild(q);
        return q;
    }
    // Adds a particle at p of the given size, spin and colour.
    void place(CCParticleSystemQuad* q, CCPoint p, float size, float spin, ccColor4F colour)
    {
        q->setSourcePosition(p);
        q->setStartSize(size);
        q->setStartSpin(spin);
        q->setEndSpin(spin);
        q->setStartColor(colour);
        q->setEndColor(colour);
        ASSERT_TRUE(q->addParticle());
    }
    void frame(CCParticleSystemQuad* q)
    {
        q->update(0);
        clearTo(kBlack);
        talvotest::drawNode(q);
    }
    CCTexture2D* tex = nullptr;
};

}  // namespace

TEST_F(QuadRenderer, ParticlesDrawAsTexturedTintedSquaresInOneCall)
{
    CCParticleSystemQuad* q = handPlaced(4);
    place(q, CCPoint(32, 32), 32, 0, ccc4f(1, 1, 1, 1));
    place(q, CCPoint(96, 32), 32, 0, ccc4f(1, 1, 1, 0.5f));
    place(q, CCPoint(32, 96), 40, 45, ccc4f(1, 1, 1, 1));
    place(q, CCPoint(96, 96), 20, 0, ccc4f(0, 1, 1, 1));
    unsigned int drawsBefore = g_uNumberOfDraws;
    frame(q);
    EXPECT_EQ(g_uNumberOfDraws - drawsBefore, 1u);
    // Rasterisation of the rotated square and the filtered texture edge
    // differ by a little between drivers: channels within 8, and up to 40
    // pixels (the edges) off by more.
    talvotest::Tolerance t;
    t.channel = 8;
    t.pixels = 40;
    EXPECT_TRUE(talvotest::matchesGolden(readFrame(), talvotest::goldenPath("quad-particles.png"), t));
}

TEST_F(QuadRenderer, RotationTurnsTheSquareAboutItsCentre)
{
    struct Case {
        float spin;
        // Inside at (centre + 13, centre) only when turned; inside at
        // (centre + 8, centre + 8) only when upright.
        bool onAxisLit;
        bool diagonalLit;
    };
    const Case cases[] = {{0, false, true}, {45, true, false}, {-45, true, false}, {90, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spin);
        CCParticleSystemQuad* q = handPlaced(1);
        place(q, CCPoint(64, 64), 20, c.spin, ccc4f(1, 1, 1, 1));
        frame(q);
        EXPECT_EQ(pixelAt(64 + 13, 64) != kBlack, c.onAxisLit);
        EXPECT_EQ(pixelAt(64 + 8, 64 + 8) != kBlack, c.diagonalLit);
        EXPECT_NE(pixelAt(64, 64), kBlack);
        q->removeFromParentAndCleanup(true);
    }
}

TEST_F(QuadRenderer, TextureRectangleAndGrowth)
{
    CCParticleSystemQuad* q = handPlaced(2);
    // The right half of the texture only: green.
    q->setTextureWithRect(tex, CCRect(4, 0, 4, 8));
    place(q, CCPoint(64, 64), 40, 0, ccc4f(1, 1, 1, 1));
    frame(q);
    EXPECT_EQ(pixelAt(50, 64), (Rgba{0, 255, 0, 255}));

    // Growing loses every live particle and keeps the rectangle.
    q->setTotalParticles(64);
    EXPECT_EQ(q->getTotalParticles(), 64u);
    EXPECT_EQ(q->getParticleCount(), 0u);
    place(q, CCPoint(64, 64), 40, 0, ccc4f(1, 1, 1, 1));
    frame(q);
    EXPECT_EQ(pixelAt(50, 64), (Rgba{0, 255, 0, 255}));

    // A smaller total keeps the arrays and resets the system.
    q->setTotalParticles(8);
    q->update(0);
    EXPECT_EQ(q->getParticleCount(), 0u);
}

TEST_F(QuadRenderer, InvisibleOrTexturelessSystemsDrawNothing)
{
    CCParticleSystemQuad* q = handPlaced(2);
    place(q, CCPoint(64, 64), 40, 0, ccc4f(1, 1, 1, 1));
    q->setVisible(false);
    q->update(0);
    q->setVisible(true);
    clearTo(kBlack);
    talvotest::drawNode(q);
    EXPECT_EQ(pixelAt(64, 64), kBlack);

    LogCapture log;
    q->setTexture(nullptr);
    EXPECT_TRUE(log.contains("CCParticleSystemQuad: a quad system needs a texture"));
    EXPECT_EQ(q->getTexture(), tex);

    CCParticleSystemQuad* bare = CCParticleSystemQuad::create();
    stage()->addChild(bare);
    EXPECT_EQ(bare->getTotalParticles(), 150u);
    bare->setStartSize(40);
    bare->setLife(10);
    bare->setSourcePosition(CCPoint(64, 64));
    bare->addParticle();
    frame(bare);
    EXPECT_EQ(pixelAt(64, 64), kBlack);
}

TEST_F(QuadRenderer, ComingToForegroundRebuildsTheBuffers)
{
    CCParticleSystemQuad* q = handPlaced(2);
    place(q, CCPoint(64, 64), 40, 0, ccc4f(1, 1, 1, 1));
    CCNotificationCenter::sharedNotificationCenter()->postNotification("event_come_to_foreground");
    frame(q);
    EXPECT_EQ(pixelAt(70, 64), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(pixelAt(58, 64), (Rgba{255, 0, 0, 255}));
}
