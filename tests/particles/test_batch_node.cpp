// The particle batch node: one draw for all its systems, packed atlas
// ranges through add, reorder and remove, and the children it refuses.

#include "ParticleTestSupport.h"

#include "ccMacros.h"
#include "particle_nodes/CCParticleBatchNode.h"
#include "particle_nodes/CCParticleSystemQuad.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTextureAtlas.h"

#include <vector>

using namespace talvo2d;
using namespace particletest;

namespace {


// Makes a 4 x 4 opaque texture of one colour, so a quad drawn with it shows the particle's colour
// times this one. The caller owns the reference that new gives and must release it.
CCTexture2D* solidTexture(unsigned char r, unsigned char g, unsigned char b)
{
    std::vector<unsigned char> data(4 * 4 * 4);
    for (size_t i = 0; i < data.size(); i += 4) {
        data[i] = r;
        data[i + 1] = g;
        data[i + 2] = b;
        data[i + 3] = 255;
    }
    CCTexture2D* t = new CCTexture2D();
    t->initWithData(data.data(), kCCTexture2DPixelFormat_RGBA8888, 4, 4, CCSize(4, 4));
    return t;
}

// Supplies two textures and a builder for predictable systems. Batches are made with white, and
// other exists to be refused. Each system starts with one long-lived particle whose size and
// colour do not change, so a test can name the exact pixel it will fill and count quads from the
// capacities it asked for.
class BatchNode : public StageTest {
protected:
    void SetUp() override
    {
        StageTest::SetUp();
        white = solidTexture(255, 255, 255);
        other = solidTexture(255, 0, 0);
    }
    void TearDown() override
    {
        white->release();
        other->release();
        StageTest::TearDown();
    }
    // A quad system of n particles in grouped mode with one particle at p
    // of the given colour, never emitting.
    CCParticleSystemQuad* system(unsigned int n, CCPoint p, ccColor4F colour, CCTexture2D* tex = nullptr)
    {
        // n is the capacity, and a batch reserves that many quads however few particles are alive.
        // The settings come before addParticle because a particle takes its values from them when
        // it is born. With an emission rate of 0, no others appear by themselves.
        CCParticleSystemQuad* q = CCParticleSystemQuad::createWithTotalParticles(n);
        q->setPositionType(kCCPositionTypeGrouped);
        q->setTexture(tex ? tex : white);
        q->setEmissionRate(0);
        q->setLife(100);
        q->setStartSize(20);
        q->setEndSize(kCCParticleStartSizeEqualToEndSize);
        q->setStartColor(colour);
        q->setEndColor(colour);
        q->setPosition(p);
        q->addParticle();
        return q;
    }
    // Lists the start of each system's atlas range in the order of the batch's children, which is
    // by z. The cast relies on the batch accepting nothing but particle systems.
    std::vector<unsigned int> atlasIndexes(CCParticleBatchNode* b)
    {
        std::vector<unsigned int> out;
        CCObject* o = nullptr;
        CCARRAY_FOREACH(b->getChildren(), o) { out.push_back(static_cast<CCParticleSystem*>(o)->getAtlasIndex()); }
        return out;
    }
    CCTexture2D* white = nullptr;
    CCTexture2D* other = nullptr;
};

}  // namespace

TEST_F(BatchNode, ThreeSystemsDrawWithOneCallFromPackedRanges)
{
    CCParticleBatchNode* batch = CCParticleBatchNode::createWithTexture(white);
    ASSERT_NE(batch, nullptr);
    stage()->addChild(batch);
    CCParticleSystemQuad* red = system(3, CCPoint(32, 64), ccc4f(1, 0, 0, 1));
    CCParticleSystemQuad* green = system(5, CCPoint(64, 64), ccc4f(0, 1, 0, 1));
    CCParticleSystemQuad* blue = system(2, CCPoint(96, 64), ccc4f(0, 0, 1, 1));
    // Added out of z order on purpose. Sorted, the children are blue (2 quads), red (3) and green
    // (5), so the ranges start at 0, 2 and 2 + 3 = 5, and the total is 10.
    batch->addChild(red, 1);
    batch->addChild(green, 2);
    batch->addChild(blue, 0);
    EXPECT_EQ(atlasIndexes(batch), (std::vector<unsigned int>{0, 2, 5}));
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 10u);
    EXPECT_EQ(red->getBatchNode(), batch);

    // A step of zero time updates the systems without ageing them, so their quads are written
    // before the draw.
    step(0);
    // The draw counter keeps running across draws, so only the difference counts.
    unsigned int drawsBefore = g_uNumberOfDraws;
    clearTo(kBlack);
    talvotest::drawNode(batch);
    EXPECT_EQ(g_uNumberOfDraws - drawsBefore, 1u);
    // The quads are 20 wide and their centres 32 apart, so none covers another's sample point.
    EXPECT_EQ(pixelAt(32, 64), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(64, 64), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(pixelAt(96, 64), (Rgba{0, 0, 255, 255}));

    // A reorder moves only the moving block; equal z keeps arrival order.
    batch->reorderChild(blue, 2);
    // The order is now red, green, blue: 0, then 3, then 3 + 5 = 8.
    EXPECT_EQ(atlasIndexes(batch), (std::vector<unsigned int>{0, 3, 8}));
    EXPECT_EQ(batch->getChildren()->objectAtIndex(2), blue);

    // Removing closes the gap; the removed system draws by itself again.
    red->retain();
    batch->removeChild(red, false);
    // Green moves down from 3 to 0 and blue from 8 to 5, leaving 5 + 2 = 7 quads.
    EXPECT_EQ(atlasIndexes(batch), (std::vector<unsigned int>{0, 5}));
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 7u);
    EXPECT_EQ(red->getBatchNode(), nullptr);
    stage()->addChild(red);
    red->release();
    red->addParticle();
    step(0);
    clearTo(kBlack);
    talvotest::drawNode(red);
    EXPECT_EQ(pixelAt(32, 64), (Rgba{255, 0, 0, 255}));
}

TEST_F(BatchNode, DeadParticlesLeaveBlankQuadsAndIndexesStayAPermutation)
{
    // The batch starts with room for 2 quads, so a system of 4 forces it to grow.
    CCParticleBatchNode* batch = CCParticleBatchNode::createWithTexture(white, 2);
    stage()->addChild(batch);
    CCParticleSystemQuad* q = system(4, CCPoint(64, 64), ccc4f(1, 1, 1, 1));
    LogCapture log;
    batch->addChild(q);
    EXPECT_TRUE(log.contains("resizing TextureAtlas capacity from [2] to [4]."));
    // With the particle of life 100 from system(), these fill all 4 places. After one second only
    // the particle with life 0.5 has died.
    const float lives[] = {0.5f, 5, 2};
    for (float life : lives) {
        q->setLife(life);
        q->addParticle();
    }
    step(1.0f);
    ASSERT_EQ(q->getParticleCount(), 3u);
    // Four indexes mark four flags, so all are true only if no index is lost or repeated. A
    // repeated one would make two particles write the same quad.
    std::vector<bool> seen(4, false);
    for (unsigned int i = 0; i < 4; ++i) seen[q->getParticles()[i].quadIndex] = true;
    EXPECT_EQ(seen, std::vector<bool>(4, true));
    // The dead particle's quad was blanked.
    const ccV3F_C4B_T2F_Quad& dead = batch->getTextureAtlas()->getQuads()[q->getParticles()[3].quadIndex];
    EXPECT_EQ(dead.tl.vertices.x, 0.0f);
    EXPECT_EQ(dead.br.vertices.y, 0.0f);
}

TEST_F(BatchNode, ChildrenItCannotDrawAreRefused)
{
    CCParticleBatchNode* batch = CCParticleBatchNode::createWithTexture(white);
    stage()->addChild(batch);
    CCParticleSystemQuad* first = system(2, CCPoint(0, 0), ccc4f(1, 1, 1, 1));
    // This accepted system sets the state that every refusal must leave alone: one child and 2
    // quads. Its blending is the default, which the additive system then differs from.
    batch->addChild(first);

    CCParticleSystemQuad* additive = system(2, CCPoint(0, 0), ccc4f(1, 1, 1, 1));
    additive->setBlendAdditive(true);
    CCNode* plain = CCNode::create();
    struct Case {
        const char* what;
        CCNode* child;
        const char* refusal;
    };
    const Case cases[] = {
        {"null", nullptr, "Argument must be non-NULL"},
        {"plain node", plain, "CCParticleBatchNode only supports CCQuadParticleSystems as children"},
        {"other texture", system(2, CCPoint(0, 0), ccc4f(1, 1, 1, 1), other),
         "CCParticleSystem is not using the same texture id"},
        {"other blending", additive, "Can't add a PaticleSystem that uses a different blending function"},
        {"already added", first, "child already added. It can't be added again"},
        {"too many quads", system(16384, CCPoint(0, 0), ccc4f(1, 1, 1, 1)), "more than a batch holds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh capture for each case, so a message from an earlier refusal cannot satisfy a
        // later check.
        LogCapture log;
        batch->addChild(c.child, 0, 0);
        EXPECT_TRUE(log.contains(c.refusal)) << log.all();
        EXPECT_EQ(batch->getChildrenCount(), 1u);
        EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 2u);
    }
    for (const Case& c : cases) {
        CCParticleSystem* s = dynamic_cast<CCParticleSystem*>(c.child);
        // No parent will clean up the refused systems, so their scheduled updates are stopped
        // here. The cast gives null for the null and plain-node cases, and first is left out
        // because it still belongs to the batch.
        if (s && s != first) s->cleanup();
    }

    // What a script can reach on a batched system is checked against the
    // batch's atlas.
    LogCapture log;
    // The capacity is fixed while batched because the neighbouring ranges are packed against it.
    // This call and those after it must leave the system at 2 particles and index 0, and the atlas
    // at 2 quads.
    first->setTotalParticles(3);
    EXPECT_EQ(first->getTotalParticles(), 2u);
    first->setAtlasIndex(600);
    EXPECT_EQ(first->getAtlasIndex(), 0u);
    batch->disableParticle(100000);
    batch->insertChild(first, 7);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 2u);
    batch->removeChild(nullptr, true);
    EXPECT_TRUE(log.contains("the particle count of a batched system cannot change"));
    EXPECT_TRUE(log.contains("atlas index 600 outside the batch's atlas"));
    EXPECT_TRUE(log.contains("particle index 100000 outside the atlas"));
    EXPECT_TRUE(log.contains("atlas index 7 outside the used quads (2)"));
    // A batched system is drawn by its batch, so a direct draw is only reported.
    first->draw();
    EXPECT_TRUE(log.contains("draw should not be called when added to a particleBatchNode"));
}

TEST_F(BatchNode, RemovingEveryChildGivesThemTheirOwnBuffersBack)
{
    CCParticleBatchNode* batch = CCParticleBatchNode::createWithTexture(white);
    stage()->addChild(batch);
    CCParticleSystemQuad* a = system(2, CCPoint(40, 64), ccc4f(1, 0, 0, 1));
    CCParticleSystemQuad* b = system(2, CCPoint(88, 64), ccc4f(0, 1, 0, 1));
    batch->addChild(a);
    batch->addChild(b);
    // Only a is kept, to show that it can draw alone after the batch has let it go.
    a->retain();
    batch->removeAllChildrenWithCleanup(false);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 0u);
    EXPECT_EQ(a->getBatchNode(), nullptr);
    stage()->addChild(a);
    a->release();
    a->addParticle();
    // Updates this one system directly, with no time passing, so the new particle's quad is ready
    // for the draw.
    a->update(0);
    clearTo(kBlack);
    talvotest::drawNode(a);
    EXPECT_EQ(pixelAt(40, 64), (Rgba{255, 0, 0, 255}));
}
