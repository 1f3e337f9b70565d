// The 3D and tiled effects, number by number: each effect started on a
// node of the 128 x 128 window, updated at chosen times, its mesh read
// back from the node's grid.

#include "EffectsTestSupport.h"

#include "actions/CCActionGrid3D.h"
#include "actions/CCActionPageTurn3D.h"
#include "actions/CCActionTiledGrid.h"
#include "base_nodes/CCNode.h"
#include "effects/CCGrid.h"
#include "support/CCPointExtension.h"

#include <cmath>
#include <cstdlib>
#include <set>

using namespace talvo2d;
using namespace effectstest;

namespace {

// Fixture for reading an effect's mesh back. An effect is started by hand on a fresh node, so its
// time moves only when the test calls update, and the mesh is then read from the grid that the
// start put on that node.
class Effects : public EffectsTest {
protected:
    // The stage holds the node as its child, so the returned pointer stays good for the rest of
    // the test without a release.
    CCNode* started(CCGridAction* action)
    {
        CCNode* n = CCNode::create();
        stage()->addChild(n);
        action->startWithTarget(n);
        return n;
    }
    // The cast is unchecked: use this one for effects that bend a shared vertex mesh and tiled()
    // for those that move separate tiles. The node must already have been through started().
    static CCGrid3D* grid3D(CCNode* n) { return static_cast<CCGrid3D*>(n->getGrid()); }
    static CCTiledGrid3D* tiled(CCNode* n) { return static_cast<CCTiledGrid3D*>(n->getGrid()); }
    // A tile that is off has all four corners collapsed to the origin. The loop reads the quad as
    // 12 floats in a row (4 corners of x, y, z), which relies on bl being the first member.
    static bool isOff(const ccQuad3& q)
    {
        const float* f = &q.bl.x;
        for (int i = 0; i < 12; ++i) {
            if (f[i] != 0) return false;
        }
        return true;
    }
    // Compares exactly, without a tolerance, so it suits tiles that were left alone or put back,
    // not ones computed anew.
    static bool same(const ccQuad3& a, const ccQuad3& b)
    {
        const float* f = &a.bl.x;
        const float* g = &b.bl.x;
        for (int i = 0; i < 12; ++i) {
            if (f[i] != g[i]) return false;
        }
        return true;
    }
};

TEST_F(Effects, Waves3DBendsInDepthAlreadyAtTheStart)
{
    CCWaves3D* waves = CCWaves3D::create(1, CCSize(4, 4), 2, 0.5f);
    CCNode* n = started(waves);
    for (float t : {0.0f, 1.0f}) {
        waves->update(t);
        // Vertex (1, 2) sits at (32, 64).
        const float expected = sinf(3.1415927f * t * 2 * 2 + (64 + 32) * 0.01f) * 0.5f;
        EXPECT_NEAR(expected, grid3D(n)->vertex(ccp(1, 2)).z, 1e-5) << t;
        // Two waves add a phase of 4 pi at t = 1, which is whole turns, so both times leave only
        // the position's share: sin(0.96) * 0.5, about 0.41. The mesh is therefore not flat at t =
        // 0.
        EXPECT_NEAR(sinf(0.96f) * 0.5f, grid3D(n)->vertex(ccp(1, 2)).z, 1e-5) << t;
    }
}

TEST_F(Effects, RippleFadesToNothingAtItsRadius)
{
    // Centre at vertex (2, 2) = (64, 64); vertex (4, 2) is exactly 64 away.
    CCRipple3D* ripple = CCRipple3D::create(1, CCSize(4, 4), ccp(64, 64), 64, 1, 1);
    CCNode* n = started(ripple);
    ripple->update(0.1f);
    EXPECT_FLOAT_EQ(0, grid3D(n)->vertex(ccp(4, 2)).z);
    // The centre is the full 64 inside the radius, so nothing is faded there and the bare sine
    // remains: sin(0.628 + 6.4), about 0.68.
    const float centre = sinf(0.1f * 3.1415927f * 2 + 64 * 0.1f);
    EXPECT_NEAR(centre, grid3D(n)->vertex(ccp(2, 2)).z, 1e-5);
}

TEST_F(Effects, ShakyRangeOneMovesByMinusOneOrZero)
{
    // The last argument keeps z out of the shaking, which is why a vertex costs two draws and not
    // three.
    CCShaky3D* shaky = CCShaky3D::create(1, CCSize(3, 3), 1, false);
    CCNode* n = started(shaky);
    // Seeded after the start, so that only the draws made by update count.
    std::srand(7);
    shaky->update(0.5f);
    // The next number shows how far update moved the generator. Replaying 32 draws from the same
    // seed must lead to the same number; one draw more or less inside the effect would shift it.
    const int afterShake = std::rand();
    std::srand(7);
    for (int k = 0; k < 16 * 2; ++k) std::rand();  // two draws for each of 16 vertices
    EXPECT_EQ(std::rand(), afterShake);
    // The bounds are inclusive because 3 x 3 tiles have 4 x 4 vertices.
    for (int i = 0; i <= 3; ++i) {
        for (int j = 0; j <= 3; ++j) {
            ccVertex3F v = grid3D(n)->vertex(ccp(i, j));
            ccVertex3F o = grid3D(n)->originalVertex(ccp(i, j));
            EXPECT_TRUE(v.x - o.x == -1 || v.x - o.x == 0);
            EXPECT_TRUE(v.y - o.y == -1 || v.y - o.y == 0);
            EXPECT_EQ(o.z, v.z);
        }
    }
}

TEST_F(Effects, PlaneEffectsLeaveWhatTheirRulesSpare)
{
    // Liquid on a grid without interior vertices changes nothing.
    CCLiquid* liquid = CCLiquid::create(1, CCSize(2, 1), 3, 10);
    CCNode* ln = started(liquid);
    liquid->update(0.3f);
    for (int i = 0; i <= 2; ++i) {
        for (int j = 0; j <= 1; ++j) {
            EXPECT_FLOAT_EQ(grid3D(ln)->originalVertex(ccp(i, j)).x, grid3D(ln)->vertex(ccp(i, j)).x);
        }
    }
    // Waves with neither direction leave the mesh; horizontal alone uses the original x.
    CCWaves* still = CCWaves::create(1, CCSize(2, 2), 1, 10, false, false);
    CCNode* sn = started(still);
    still->update(0.3f);
    EXPECT_FLOAT_EQ(64, grid3D(sn)->vertex(ccp(1, 1)).x);
    EXPECT_FLOAT_EQ(64, grid3D(sn)->vertex(ccp(1, 1)).y);
    CCWaves* across = CCWaves::create(1, CCSize(2, 2), 1, 10, true, false);
    CCNode* an = started(across);
    across->update(0.3f);
    EXPECT_FLOAT_EQ(64, grid3D(an)->vertex(ccp(1, 1)).x);
    // The horizontal wave moves y by a phase taken from x: 0.3 * 2 pi + 64 * 0.01 is about 2.52,
    // which lifts the vertex from 64 to about 69.8.
    EXPECT_NEAR(64 + sinf(0.3f * 3.1415927f * 2 + 0.64f) * 10, grid3D(an)->vertex(ccp(1, 1)).y, 1e-4);
    // Twirl leaves the vertex at the grid's centre in place.
    CCTwirl* twirl = CCTwirl::create(1, CCSize(4, 4), ccp(10, 20), 2, 3);
    CCNode* tn = started(twirl);
    twirl->update(0.4f);
    // The position given above is (10, 20), far from this vertex at (64, 64): the vertex stays
    // because it is the middle of the mesh, not because the twirl was placed on it.
    EXPECT_FLOAT_EQ(64, grid3D(tn)->vertex(ccp(2, 2)).x);
    EXPECT_FLOAT_EQ(64, grid3D(tn)->vertex(ccp(2, 2)).y);
}

TEST_F(Effects, LensIsComputedOncePerPosition)
{
    CCLens3D* lens = CCLens3D::create(1, CCSize(4, 4), ccp(64, 64), 40);
    CCNode* n = started(lens);
    lens->update(0.1f);
    const float first = grid3D(n)->vertex(ccp(2, 2)).z;
    // At the centre the vector has no length: z stays.
    EXPECT_FLOAT_EQ(0, first);
    const float near = grid3D(n)->vertex(ccp(2, 1)).z;  // 32 from the centre
    EXPECT_GT(near, 0);
    // The 99 is a marker that no lens would produce here: it survives for as long as the mesh is
    // not recomputed.
    grid3D(n)->setVertex(ccp(2, 1), ccVertex3F{64, 32, 99});
    // Changing the concave flag alone does not ask for a new mesh; it takes effect with the next
    // change of position.
    lens->setConcave(true);
    lens->update(0.2f);  // not dirty: nothing recomputed
    EXPECT_FLOAT_EQ(99, grid3D(n)->vertex(ccp(2, 1)).z);
    // One point is enough to count as a new position. The vertex is now 33 from the centre, still
    // inside the radius of 40, so it is recomputed, and the concave lens pushes it below zero.
    lens->setPosition(ccp(64, 65));
    lens->update(0.3f);
    EXPECT_LT(grid3D(n)->vertex(ccp(2, 1)).z, 0);
}

TEST_F(Effects, FlipXMirrorsAtTheEnd)
{
    // No grid size is given: the flip works on a single tile, whose opposite corners are vertices
    // (0, 0) and (1, 1).
    CCFlipX3D* flip = CCFlipX3D::create(1);
    CCNode* n = started(flip);
    flip->update(0);
    EXPECT_FLOAT_EQ(0, grid3D(n)->vertex(ccp(0, 0)).x);
    EXPECT_FLOAT_EQ(128, grid3D(n)->vertex(ccp(1, 1)).x);
    flip->update(1);
    EXPECT_NEAR(128, grid3D(n)->vertex(ccp(0, 0)).x, 1e-3);
    EXPECT_NEAR(0, grid3D(n)->vertex(ccp(1, 1)).x, 1e-3);
}

TEST_F(Effects, PageTurnStartsFlatAndEndsOnItsSpine)
{
    CCPageTurn3D* turn = CCPageTurn3D::create(1, CCSize(4, 4));
    CCNode* n = started(turn);
    turn->update(0);
    ccVertex3F v = grid3D(n)->vertex(ccp(3, 1));
    EXPECT_NEAR(96, v.x, 1e-3);
    EXPECT_NEAR(32, v.y, 1e-3);
    // Even the flat page lies at z = 0.5, not at 0, and it ends at that depth too.
    EXPECT_FLOAT_EQ(0.5f, v.z);
    turn->update(1);
    for (int i = 0; i <= 4; ++i) {
        for (int j = 0; j <= 4; ++j) {
            ccVertex3F e = grid3D(n)->vertex(ccp(i, j));
            // This is the only check on y at the end, where its value is left open but must be a
            // real number.
            EXPECT_TRUE(std::isfinite(e.x) && std::isfinite(e.y) && std::isfinite(e.z)) << i << "," << j;
            EXPECT_FLOAT_EQ(0, e.x);
            EXPECT_FLOAT_EQ(0.5f, e.z);
        }
    }
}

TEST_F(Effects, TurnOffTilesRepeatsItsOrderAndReseeds)
{
    std::set<int> offFirst;
    int nextDraw[2] = {0, 0};
    for (int run = 0; run < 2; ++run) {
        CCTurnOffTiles* off = CCTurnOffTiles::create(1, CCSize(5, 2));
        CCNode* n = started(off);
        // Taken right after the start, this shows the generator's state. The two runs can agree
        // only if the start reseeds it, since the first run has already moved it on.
        nextDraw[run] = std::rand();
        // 0.35 * 10 tiles is 3.5, cut down to 3.
        off->update(0.35f);  // 3 of the 10 tiles are off
        int count = 0;
        for (int i = 0; i < 5; ++i) {
            for (int j = 0; j < 2; ++j) {
                if (isOff(tiled(n)->tile(ccp(i, j)))) {
                    ++count;
                    if (run == 0) {
                        // With two rows, i * 2 + j gives each tile its own number from 0 to 9.
                        // Three tiles off in both runs, with the second run's all found in the
                        // first's set, means the same three.
                        offFirst.insert(i * 2 + j);
                    } else {
                        EXPECT_EQ(1u, offFirst.count(i * 2 + j));
                    }
                }
            }
        }
        EXPECT_EQ(3, count);
        // Going back in time turns tiles on again, so update depends on the time it is given and
        // not on earlier calls.
        off->update(0);
        EXPECT_FALSE(isOff(tiled(n)->tile(ccp(0, 0))));
        off->update(1);
        EXPECT_TRUE(isOff(tiled(n)->tile(ccp(4, 1))));
    }
    EXPECT_EQ(nextDraw[0], nextDraw[1]);
}

TEST_F(Effects, ShuffleMovesWholeTiles)
{
    // A 1 x 1 grid draws one number and stays.
    std::srand(3);
    // With this seed the start must leave the generator alone: the number drawn afterwards has to
    // be the second one after srand(3).
    CCShuffleTiles* one = CCShuffleTiles::create(1, CCSize(1, 1), 0xFFFFFFFFu);
    CCNode* on = started(one);
    const int afterOne = std::rand();
    std::srand(3);
    std::rand();
    EXPECT_EQ(std::rand(), afterOne);
    one->update(1);
    EXPECT_TRUE(same(tiled(on)->tile(ccp(0, 0)), tiled(on)->originalTile(ccp(0, 0))));

    CCShuffleTiles* shuffle = CCShuffleTiles::create(1, CCSize(4, 4), 5);
    CCNode* n = started(shuffle);
    shuffle->update(1);
    // Two tiles on one place would merge into a single entry, so 16 entries from 16 tiles mean
    // that none overlap.
    std::set<std::pair<float, float>> places;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            ccQuad3 q = tiled(n)->tile(ccp(i, j));
            EXPECT_EQ(0.0f, std::fmod(q.bl.x, 32.0f));
            EXPECT_EQ(0.0f, std::fmod(q.bl.y, 32.0f));
            places.insert({q.bl.x, q.bl.y});
        }
    }
    EXPECT_EQ(16u, places.size());  // a permutation of the places
    // Half way, a tile is half way to its place (truncated to points).
    shuffle->update(0.5f);
    CCSize delta = shuffle->getDelta(CCSize(1, 2));
    ccQuad3 half = tiled(n)->tile(ccp(1, 2));
    // The delta counts tiles, not points. Tile (1, 2) starts at x = 32, so a delta of 1 would put
    // it at 32 + 16 = 48 half way.
    EXPECT_FLOAT_EQ(32 + std::trunc(delta.width * 0.5f * 32), half.bl.x);
}

TEST_F(Effects, FadingTilesFollowTheirTests)
{
    struct Case {
        const char* name;
        // The common base type lets one table hold all four fading effects. Each row has its own
        // action, and the loop gives it a node of its own.
        CCTiledGrid3DAction* action;
        float t;
        CCPoint tile;
        enum { Whole, Off, Shrunk } expected;
    };
    // TR clears from the origin and Up from row 0, as soon as time leaves 0. BL and Down run the
    // other way and keep the origin or row 0 whole even at t = 1.
    const Case cases[] = {
        {"TR t0", CCFadeOutTRTiles::create(1, CCSize(4, 4)), 0, ccp(0, 0), Case::Whole},
        {"TR t0.1 origin", CCFadeOutTRTiles::create(1, CCSize(4, 4)), 0.1f, ccp(0, 0), Case::Off},
        {"BL origin stays", CCFadeOutBLTiles::create(1, CCSize(4, 4)), 1, ccp(0, 0), Case::Whole},
        {"BL t1 others off", CCFadeOutBLTiles::create(1, CCSize(4, 4)), 1, ccp(2, 1), Case::Off},
        {"Up t0", CCFadeOutUpTiles::create(1, CCSize(4, 4)), 0, ccp(1, 0), Case::Whole},
        {"Up row 0 off", CCFadeOutUpTiles::create(1, CCSize(4, 4)), 0.2f, ccp(1, 0), Case::Off},
        {"Down row 0 stays", CCFadeOutDownTiles::create(1, CCSize(4, 4)), 1, ccp(1, 0), Case::Whole},
        {"Down t1 others off", CCFadeOutDownTiles::create(1, CCSize(4, 4)), 1, ccp(1, 3), Case::Off},
        {"TR part way", CCFadeOutTRTiles::create(1, CCSize(4, 4)), 0.5f, ccp(1, 2), Case::Shrunk},
    };
    for (const Case& c : cases) {
        CCNode* n = started(c.action);
        c.action->update(c.t);
        ccQuad3 q = tiled(n)->tile(c.tile);
        ccQuad3 o = tiled(n)->originalTile(c.tile);
        switch (c.expected) {
        case Case::Whole:
            EXPECT_TRUE(same(q, o)) << c.name;
            break;
        case Case::Off:
            EXPECT_TRUE(isOff(q)) << c.name;
            break;
        case Case::Shrunk:
            // Shrinking is inward: the bottom left corner moves right while the top right corner
            // moves down.
            EXPECT_GT(q.bl.x, o.bl.x) << c.name;
            EXPECT_LT(q.tr.y, o.tr.y) << c.name;
            break;
        }
    }
}

TEST_F(Effects, FadingTileShrinksByTheStepAndDistance)
{
    // Step (32, 32) on a 4 x 4 grid of the 128 x 128 window; d = 0.5.
    CCFadeOutTRTiles* tr = CCFadeOutTRTiles::create(1, CCSize(4, 4));
    CCNode* n = started(tr);
    // Called directly, without update, so the distance is chosen here and not worked out from the
    // time.
    tr->transformTile(ccp(1, 1), 0.5f);
    ccQuad3 q = tiled(n)->tile(ccp(1, 1));
    // Each side moves in by half a step times what is left of the distance: 16 * (1 - 0.5) = 8, so
    // the tile spans 40 to 56 instead of 32 to 64.
    EXPECT_FLOAT_EQ(32 + 8, q.bl.x);
    EXPECT_FLOAT_EQ(64 - 8, q.tr.x);
    EXPECT_FLOAT_EQ(64 - 8, q.tr.y);
    CCFadeOutUpTiles* up = CCFadeOutUpTiles::create(1, CCSize(4, 4));
    CCNode* un = started(up);
    up->transformTile(ccp(1, 1), 0.5f);
    ccQuad3 u = tiled(un)->tile(ccp(1, 1));
    // The Up variant squeezes the height only: x keeps its 32 while y goes to 40 and 56.
    EXPECT_FLOAT_EQ(32, u.bl.x);
    EXPECT_FLOAT_EQ(32 + 8, u.bl.y);
    EXPECT_FLOAT_EQ(64 - 8, u.tl.y);
}

TEST_F(Effects, RowsSplitColumnsJumpTilesWave)
{
    CCSplitRows* rows = CCSplitRows::create(1, 3);
    CCNode* rn = started(rows);
    rows->update(1);
    // At the end each row has slid by the full window width of 128, even rows to the left and odd
    // ones to the right.
    EXPECT_FLOAT_EQ(-128, tiled(rn)->tile(ccp(0, 0)).bl.x);
    EXPECT_FLOAT_EQ(128, tiled(rn)->tile(ccp(0, 1)).bl.x);
    EXPECT_FLOAT_EQ(-128, tiled(rn)->tile(ccp(0, 2)).bl.x);

    CCSplitCols* cols = CCSplitCols::create(1, 2);
    CCNode* cn = started(cols);
    cols->update(0.5f);
    // Half the time gives half the window height, with neighbouring columns going opposite ways.
    EXPECT_FLOAT_EQ(-64, tiled(cn)->tile(ccp(0, 0)).bl.y);
    EXPECT_FLOAT_EQ(64, tiled(cn)->tile(ccp(1, 0)).bl.y);

    CCJumpTiles3D* jump = CCJumpTiles3D::create(1, CCSize(2, 2), 1, 3);
    CCNode* jn = started(jump);
    jump->update(0.25f);
    // With one jump, a quarter of the time is the sine's peak, so this tile is at the full
    // amplitude of 3 while its neighbour, in opposite phase, is at -3.
    EXPECT_NEAR(3, tiled(jn)->tile(ccp(0, 0)).tr.z, 1e-5);
    EXPECT_NEAR(-3, tiled(jn)->tile(ccp(1, 0)).tr.z, 1e-5);

    CCWavesTiles3D* waves = CCWavesTiles3D::create(1, CCSize(2, 2), 1, 2);
    CCNode* wn = started(waves);
    waves->update(0.1f);
    ccQuad3 q = tiled(wn)->tile(ccp(1, 1));
    const float z = sinf(0.1f * 3.1415927f * 2 + (64 + 64) * 0.01f) * 2;
    EXPECT_NEAR(z, q.bl.z, 1e-5);
    // The tile takes one depth, from its bottom left corner at (64, 64), so it moves without
    // tilting.
    EXPECT_EQ(q.bl.z, q.tr.z);
    EXPECT_EQ(q.bl.z, q.tl.z);
}

TEST_F(Effects, ShatteredTilesThrowOnce)
{
    CCShatteredTiles3D* shatter = CCShatteredTiles3D::create(1, CCSize(3, 3), 5, false);
    CCNode* n = started(shatter);
    shatter->update(0.1f);
    ccQuad3 thrown = tiled(n)->tile(ccp(1, 1));
    // The random offsets are drawn at the first update only; a second throw would give the tile
    // other corners.
    shatter->update(0.9f);
    EXPECT_TRUE(same(thrown, tiled(n)->tile(ccp(1, 1))));
    // Run again on a fresh node: its new grid stays whole.
    CCNode* again = started(shatter);
    // Having thrown is remembered by the action, not by the grid, and a new start does not clear
    // it.
    shatter->update(0.5f);
    EXPECT_TRUE(same(tiled(again)->tile(ccp(2, 2)), tiled(again)->originalTile(ccp(2, 2))));
}

}  // namespace
