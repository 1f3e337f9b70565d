// What scripts and files can reach and the effects refuse: each case
// logs a refusal and the process goes on (the scene draws afterwards).

#include "EffectsTestSupport.h"

#include "actions/CCActionGrid.h"
#include "actions/CCActionGrid3D.h"
#include "actions/CCActionProgressTimer.h"
#include "actions/CCActionTiledGrid.h"
#include "base_nodes/CCNode.h"
#include "effects/CCGrid.h"
#include "misc_nodes/CCMotionStreak.h"
#include "misc_nodes/CCProgressTimer.h"
#include "misc_nodes/CCRenderTexture.h"
#include "sprite_nodes/CCSprite.h"
#include "support/CCPointExtension.h"
#include "textures/CCTexture2D.h"

#include <cmath>
#include <functional>
#include <limits>

using namespace talvo2d;
using namespace effectstest;

namespace {

class Refusals : public EffectsTest {
public:
    // The returned pointer is borrowed: create() hands back an autoreleased node and the stage
    // holds it as its parent, so a case must not release it.
    CCNode* node()
    {
        CCNode* n = CCNode::create();
        stage()->addChild(n);
        return n;
    }
};

// A row passes on two counts, its own check and at least one logged line, so a refusal that stays
// silent fails here even when the result is right.
TEST_F(Refusals, EachCaseIsRefusedAndLogged)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        // True when the engine kept to the refusal (null, false, no change).
        std::function<bool(Refusals*)> run;
    };
    // The sizes sit close to the limits where they can: 256 x 256 cells have 257 x 257 = 66,049
    // corners, just over 65,536, and 129 x 128 = 16,512 tiles, just over 16,384. The large render
    // texture asks for 60000 x 60000 = 3.6 billion pixels, more than a signed 32-bit int can hold,
    // so the check must not multiply in int.
    const Case cases[] = {
        {"grid over 65536 vertices", [](Refusals*) { return CCGrid3D::create(CCSize(256, 256)) == nullptr; }},
        {"tiled grid over 16384 tiles", [](Refusals*) { return CCTiledGrid3D::create(CCSize(129, 128)) == nullptr; }},
        {"grid of zero cells", [](Refusals*) { return CCGrid3D::create(CCSize(0, 4)) == nullptr; }},
        {"fractional grid action", [](Refusals*) { return CCWaves3D::create(1, CCSize(2.5f, 2), 1, 1) == nullptr; }},
        {"NaN grid action", [nan](Refusals*) { return CCTwirl::create(1, CCSize(nan, 2), ccp(0, 0), 1, 1) == nullptr; }},
        {"split rows of none", [](Refusals*) { return CCSplitRows::create(1, 0) == nullptr; }},
        {"vertex at a half position",
         [](Refusals*) {
             CCGrid3D* g = CCGrid3D::create(CCSize(2, 2));
             // Position 0.5 lies between the vertices 0 and 1. The refused read gives a zero
             // vertex.
             return g->vertex(ccp(0.5f, 0)).x == 0;
         }},
        {"vertex outside the grid",
         [](Refusals*) {
             CCGrid3D* g = CCGrid3D::create(CCSize(2, 2));
             // Two cells on an axis have vertices 0 to 2, so column 3 is one past the end for the
             // write and column -1 one before the start for the read.
             g->setVertex(ccp(3, 0), ccVertex3F{1, 1, 1});
             return g->vertex(ccp(-1, 0)).x == 0;
         }},
        {"tile outside the grid",
         [](Refusals*) {
             CCTiledGrid3D* g = CCTiledGrid3D::create(CCSize(2, 2));
             // Tiles are counted by cell, not by corner: a 2 x 2 grid has tiles 0 and 1 on an
             // axis, so index 2, which is valid for a vertex, is already outside.
             return g->tile(ccp(2, 0)).tr.x == 0;
         }},
        {"vertex of a tiled grid",
         [](Refusals* r) {
             CCNode* n = r->node();
             n->setGrid(CCTiledGrid3D::create(CCSize(2, 2)));
             n->getGrid()->setActive(true);
             n->getGrid()->setReuseGrid(1);
             // The size equals that of the node's grid, so the kind of grid is the one thing that
             // doesn't match when the action starts.
             CCWaves3D* waves = CCWaves3D::create(1, CCSize(2, 2), 1, 1);
             waves->startWithTarget(n);  // the reuse asks for the other kind
             waves->update(0.5f);
             // The node must still have its tiled grid: the refused start neither replaces it nor
             // lets the vertex action read tiles as vertices.
             return waves->vertex(ccp(0, 0)).x == 0 && n->getGrid()->isTiled();
         }},
        {"tile operation before start",
         [](Refusals*) {
             CCFadeOutTRTiles* fade = CCFadeOutTRTiles::create(1, CCSize(2, 2));
             // Neither action has been started, so there is no target whose grid could supply
             // tiles, and the shuffle has no tile order to take a delta from. The calls must cope
             // with that and the delta comes back as zero.
             fade->turnOffTile(ccp(0, 0));
             CCShuffleTiles* shuffle = CCShuffleTiles::create(1, CCSize(2, 2), 1);
             Tile t = {};
             shuffle->placeTile(ccp(0, 0), &t);
             return shuffle->getDelta(CCSize(0, 0)).width == 0;
         }},
        {"shaky range 0", [](Refusals*) { return CCShaky3D::create(1, CCSize(2, 2), 0, false) == nullptr; }},
        {"shaky tiles range -3",
         [](Refusals*) { return CCShakyTiles3D::create(1, CCSize(2, 2), -3, true) == nullptr; }},
        {"shattered range 0",
         [](Refusals*) { return CCShatteredTiles3D::create(1, CCSize(2, 2), 0, true) == nullptr; }},
        {"flip with a larger grid",
         [](Refusals*) {
             // Built with new so that the result of initWithSize can be seen directly; the object
             // is therefore owned here and released by hand, after the result is stored. The 2 x 1
             // grid has two cells where the flip accepts one.
             CCFlipX3D* flip = new CCFlipX3D();
             bool refused = !flip->initWithSize(CCSize(2, 1), 1);
             flip->release();
             return refused;
         }},
        {"null wrapped action", [](Refusals*) { return CCAccelAmplitude::create(nullptr, 1) == nullptr; }},
        {"instant wrapped", [](Refusals*) { return CCDeccelAmplitude::create(CCStopGrid::create(), 1) == nullptr; }},
        {"plain grid action started",
         [](Refusals* r) {
             CCNode* n = r->node();
             // The base action is started itself, without an effect class that would supply a
             // grid, so the fresh node must end up with none.
             CCGridAction::create(1, CCSize(2, 2))->startWithTarget(n);
             return n->getGrid() == nullptr;
         }},
        {"progress on a plain node",
         [](Refusals* r) {
             CCProgressTo* to = CCProgressTo::create(1, 50);
             to->startWithTarget(r->node());
             to->update(0.5f);
             // There is no state to compare on a plain node: reaching this line without a crash is
             // the result, and the runner's check for a logged line does the rest.
             return true;
         }},
        {"setSprite(null)",
         [](Refusals*) {
             CCTexture2D* tex = newPlainTexture(4, 4, Rgba{1, 2, 3, 255});
             CCSprite* sprite = CCSprite::createWithTexture(tex);
             // The sprite holds its own reference to the texture, so the one from newPlainTexture
             // can be dropped at once.
             tex->release();
             CCProgressTimer* timer = CCProgressTimer::create(sprite);
             timer->setSprite(nullptr);
             return timer->getSprite() == sprite;
         }},
        {"streak fade 0",
         [](Refusals*) { return CCMotionStreak::create(0, 1, 1, ccc3(1, 1, 1), (CCTexture2D*)nullptr) == nullptr; }},
        {"streak fade over the cap",
         [](Refusals*) { return CCMotionStreak::create(1e9f, 1, 1, ccc3(1, 1, 1), (CCTexture2D*)nullptr) == nullptr; }},
        {"streak without a file name",
         [](Refusals*) { return CCMotionStreak::create(1, 1, 1, ccc3(1, 1, 1), (const char*)nullptr) == nullptr; }},
        {"render texture of format A8",
         [](Refusals*) { return CCRenderTexture::create(8, 8, kCCTexture2DPixelFormat_A8) == nullptr; }},
        {"render texture of negative size", [](Refusals*) { return CCRenderTexture::create(-8, 8) == nullptr; }},
        {"render texture over the pixel budget",
         [](Refusals*) { return CCRenderTexture::create(60000, 60000) == nullptr; }},
        {"render texture with a bad depth format",
         [](Refusals*) { return CCRenderTexture::create(8, 8, kCCTexture2DPixelFormat_RGBA8888, 0x1234) == nullptr; }},
        {"end without begin",
         [](Refusals*) {
             CCRenderTexture* rt = CCRenderTexture::create(8, 8);
             rt->end();
             return !rt->isBegun();
         }},
        {"begin twice, ends out of order",
         [](Refusals*) {
             CCRenderTexture* outer = CCRenderTexture::create(8, 8);
             CCRenderTexture* inner = CCRenderTexture::create(8, 8);
             outer->begin();
             // The second begin is refused and not counted. If it were, the one valid outer->end()
             // below would leave the texture begun and the last check would fail.
             outer->begin();
             inner->begin();
             outer->end();  // not the innermost
             // Read before the valid ends: the out-of-order end must have changed neither texture.
             bool ok = outer->isBegun() && inner->isBegun();
             inner->end();
             // Accepted now, because inner has ended and outer is the innermost again.
             outer->end();
             return ok && !outer->isBegun() && !inner->isBegun();
         }},
        {"render texture setSprite(null)",
         [](Refusals*) {
             CCRenderTexture* rt = CCRenderTexture::create(8, 8);
             CCSprite* before = rt->getSprite();
             rt->setSprite(nullptr);
             return rt->getSprite() == before;
         }},
    };
    for (const Case& c : cases) {
        // A fresh capture for each row, so lines logged by an earlier case can't satisfy the check
        // of a later one.
        LogCapture log;
        EXPECT_TRUE(c.run(this)) << c.name;
        EXPECT_FALSE(log.lines.empty()) << c.name << ": nothing logged";
    }
    // The process goes on: a picture still draws.
    CCTexture2D* tex = newPlainTexture(4, 4, Rgba{0, 255, 0, 255});
    CCSprite* sprite = CCSprite::createWithTexture(tex);
    tex->release();
    // The 4 x 4 sprite is centred on its position and covers 8 to 12 on both axes, so the pixel
    // read at (10, 10) lies well inside it. The black clear means that green can come from this
    // draw alone.
    sprite->setPosition(ccp(10, 10));
    clearTo(Rgba{0, 0, 0, 255});
    talvotest::drawNode(sprite);
    EXPECT_EQ((Rgba{0, 255, 0, 255}), pixelAt(10, 10));
}

}  // namespace
