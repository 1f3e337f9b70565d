/*
 * Bends a grid's mesh for a family of timed effects. An action's create runs its init, which lets
 * CCGridAction take the duration and grid size before the effect's own numbers are stored. Each
 * update asks grid3D() for the mesh, moves the original vertices by a formula and writes the
 * results through vertexAt; without a grid it does nothing. The formulas start from the original
 * mesh, so frames do not build on each other, though the lens skips its work until it is marked
 * dirty. copyWithZone sets up the copy by running an init again on the stored settings.
 */
#include "actions/CCActionGrid3D.h"

#include "actions/ActionCopy.h"
#include "actions/ActionMath.h"
#include "effects/CCGrid.h"
#include "support/CCPointExtension.h"
#include "support/InputCheck.h"

#include <climits>
#include <cmath>
#include <cstdlib>

NS_CC_BEGIN

// -------------------------------------------------------------- CCWaves3D

CCWaves3D* CCWaves3D::create(float duration, const CCSize& gridSize, unsigned int waves, float amplitude) {
    // The lambda captures the arguments by reference, so createChecked has to run it before this
    // call returns. Its bool carries a refused init back to createChecked.
    return createChecked<CCWaves3D>(
        [&](CCWaves3D* action) { return action->initWithDuration(duration, gridSize, waves, amplitude); });
}

bool CCWaves3D::initWithDuration(float duration, const CCSize& gridSize, unsigned int waves, float amplitude) {
    // The base takes the duration and size first; if it refuses them, the members below keep their
    // old values.
    if (!CCGridAction::initWithDuration(duration, gridSize)) return false;
    m_nWaves = waves;
    m_fAmplitude = amplitude;
    // Each init puts the rate back to full strength, so setAmplitudeRate has to be called after
    // it.
    m_fAmplitudeRate = 1.0f;
    return true;
}

CCObject* CCWaves3D::copyWithZone(CCZone* pZone) {
    // Left unset here: copyTargetOf has to assign it, null included, or the CC_SAFE_DELETE below
    // would act on a stray pointer.
    CCZone* pNewZone;
    CCWaves3D* pCopy = copyTargetOf<CCWaves3D>(pZone, pNewZone);
    CCGridAction::copyWithZone(pZone);
    pCopy->initWithDuration(m_fDuration, m_sGridSize, m_nWaves, m_fAmplitude);
    CC_SAFE_DELETE(pNewZone);
    return pCopy;
}

void CCWaves3D::update(float time) {
    CCGrid3D* grid = grid3D();
    if (!grid) return;
    // The size is held as floats and the casts drop any fraction. A mesh has one more line of
    // vertices than cells each way, hence the inclusive loops: 12 x 8 cells give 13 x 9 = 117
    // vertices.
    const unsigned int W = static_cast<unsigned int>(m_sGridSize.width);
    const unsigned int H = static_cast<unsigned int>(m_sGridSize.height);
    for (unsigned int i = 0; i <= W; ++i) {
        for (unsigned int j = 0; j <= H; ++j) {
            ccVertex3F v = grid->originalVertexAt(i, j);
            // The first term turns the phase through m_nWaves full cycles as time goes from 0 to
            // 1; the second shifts it by 0.01 radian per unit of x + y, so a crest repeats about
            // every 628 units. Where x + y is 157 the shift is 1.57, so at time 0 that vertex
            // already stands at nearly the full amplitude: the effect does not begin from a flat
            // mesh.
            v.z += sinf(kActionPi * time * m_nWaves * 2 + (v.y + v.x) * 0.01f) * m_fAmplitude * m_fAmplitudeRate;
            *grid->vertexAt(i, j) = v;
        }
    }
}

// -------------------------------------------------------------- CCFlipX3D

CCFlipX3D* CCFlipX3D::create(float duration) {
    return createChecked<CCFlipX3D>([&](CCFlipX3D* action) { return action->initWithDuration(duration); });
}

// The size is fixed because update addresses just the four corners, at indices 0 and 1.
bool CCFlipX3D::initWithDuration(float duration) { return CCGridAction::initWithDuration(duration, CCSize(1, 1)); }

bool CCFlipX3D::initWithSize(const CCSize& gridSize, float duration) {
    // With more cells, the vertices past index 1 would be left unmoved while the first cell
    // turned.
    if (gridSize.width != 1 || gridSize.height != 1) {
        refuseInput("Grid size must be (1,1)");
        return false;
    }
    return CCGridAction::initWithDuration(duration, gridSize);
}

CCObject* CCFlipX3D::copyWithZone(CCZone* pZone) {
    CCZone* pNewZone;
    CCFlipX3D* pCopy = copyTargetOf<CCFlipX3D>(pZone, pNewZone);
    CCGridAction::copyWithZone(pZone);
    // Goes through initWithSize, so the size is checked again on the copy.
    pCopy->initWithSize(m_sGridSize, m_fDuration);
    CC_SAFE_DELETE(pNewZone);
    return pCopy;
}

// Carries the edge at x = 0 to the far side while the other edge comes back, so the picture ends
// mirrored. With a width of 480, time 0.5 puts the edges at x 140.6 and 339.4, each 120 off its
// original depth in opposite directions; at time 2/3 they meet at 240, and at time 1 they have
// changed places.
void CCFlipX3D::update(float time) {
    CCGrid3D* grid = grid3D();
    if (!grid) return;
    float angle = kActionPi * time;
    const float mz = sinf(angle);
    // Depth uses the whole half turn, so it rises and falls back to about zero. The sideways move
    // uses half that angle, whose cosine falls steadily from 1 to 0.
    angle = angle / 2.0f;
    const float mx = cosf(angle);

    // Opposite corners tell which index lies at the larger x, as the mesh may run either way.
    // Whichever branch is taken, a and b name the corners at the smaller x, c and d those at X.
    const float x0 = grid->originalVertexAt(1, 1).x;
    const float x1 = grid->originalVertexAt(0, 0).x;
    CCPoint a, b, c, d;
    float X;
    if (x0 > x1) {
        a = ccp(0, 0);
        b = ccp(0, 1);
        c = ccp(1, 0);
        d = ccp(1, 1);
        X = x0;
    } else {
        c = ccp(0, 0);
        d = ccp(0, 1);
        a = ccp(1, 0);
        b = ccp(1, 1);
        X = x1;
    }
    const float diffx = X - X * mx;
    // floorf makes the depth move in whole units, up to a quarter of X.
    const float diffz = fabsf(floorf(X * mz / 4.0f));

    // The corners are kept as float points, so they are turned back into unsigned indices for the
    // lookup.
    auto at = [grid](const CCPoint& p) { return grid->vertexAt(unsigned(p.x), unsigned(p.y)); };
    auto orig = [grid](const CCPoint& p) { return grid->originalVertexAt(unsigned(p.x), unsigned(p.y)); };
    for (const CCPoint* p : {&a, &b}) {
        ccVertex3F v = orig(*p);
        // Assigned rather than added, because this edge is taken to start at x = 0. The other pair
        // subtracts from its own x, so both edges travel the same distance towards each other.
        v.x = diffx;
        v.z += diffz;
        *at(*p) = v;
    }
    for (const CCPoint* p : {&c, &d}) {
        ccVertex3F v = orig(*p);
        v.x -= diffx;
        v.z -= diffz;
        *at(*p) = v;
    }
}

// -------------------------------------------------------------- CCFlipY3D

CCFlipY3D* CCFlipY3D::create(float duration) {
    return createChecked<CCFlipY3D>([&](CCFlipY3D* action) { return action->initWithDuration(duration); });
}

CCObject* CCFlipY3D::copyWithZone(CCZone* pZone) {
    CCZone* pNewZone;
    CCFlipY3D* pCopy = copyTargetOf<CCFlipY3D>(pZone, pNewZone);
    // There is no init call in this method: the size and duration reach the copy through the
    // parent class's copyWithZone.
    CCFlipX3D::copyWithZone(pZone);
    CC_SAFE_DELETE(pNewZone);
    return pCopy;
}

// The same turn as CCFlipX3D::update with y in place of x, so the pairs are the corners that share
// a row: a with c, b with d. With a height of 320, time 0.5 puts the rows at y 93.7 and 226.3,
// with depths 80 off in opposite directions.
void CCFlipY3D::update(float time) {
    CCGrid3D* grid = grid3D();
    if (!grid) return;
    float angle = kActionPi * time;
    const float mz = sinf(angle);
    angle = angle / 2.0f;
    const float my = cosf(angle);

    const float y0 = grid->originalVertexAt(1, 1).y;
    const float y1 = grid->originalVertexAt(0, 0).y;
    CCPoint a, b, c, d;
    float Y;
    // When y falls as the second index grows, a and c take index 1 so that they still name the row
    // with the smaller y.
    if (y0 > y1) {
        a = ccp(0, 0);
        b = ccp(0, 1);
        c = ccp(1, 0);
        d = ccp(1, 1);
        Y = y0;
    } else {
        b = ccp(0, 0);
        a = ccp(0, 1);
        d = ccp(1, 0);
        c = ccp(1, 1);
        Y = y1;
    }
    const float diffy = Y - Y * my;
    const float diffz = fabsf(floorf(Y * mz / 4.0f));

    auto at = [grid](const CCPoint& p) { return grid->vertexAt(unsigned(p.x), unsigned(p.y)); };
    auto orig = [grid](const CCPoint& p) { return grid->originalVertexAt(unsigned(p.x), unsigned(p.y)); };
    for (const CCPoint* p : {&a, &c}) {
        ccVertex3F v = orig(*p);
        v.y = diffy;
        v.z += diffz;
        *at(*p) = v;
    }
    for (const CCPoint* p : {&b, &d}) {
        ccVertex3F v = orig(*p);
        v.y -= diffy;
        v.z -= diffz;
        *at(*p) = v;
    }
}

// --------------------------------------------------------------- CCLens3D

CCLens3D* CCLens3D::create(float duration, const CCSize& gridSize, const CCPoint& position, float radius) {
    return createChecked<CCLens3D>(
        [&](CCLens3D* action) { return action->initWithDuration(duration, gridSize, position, radius); });
}

bool CCLens3D::initWithDuration(float duration, const CCSize& gridSize, const CCPoint& position, float radius) {
    if (!CCGridAction::initWithDuration(duration, gridSize)) return false;
    // setPosition ignores a point equal to the stored one, so a start value goes in first. If the
    // caller passes (-1, -1) itself, m_position is already right and the flag set below still
    // forces the first computation.
    m_position = ccp(-1, -1);
    setPosition(position);
    m_fRadius = radius;
    m_fLensEffect = 0.7f;
    m_bConcave = false;
    m_bDirty = true;
    return true;
}

CCObject* CCLens3D::copyWithZone(CCZone* pZone) {
    CCZone* pNewZone;
    CCLens3D* pCopy = copyTargetOf<CCLens3D>(pZone, pNewZone);
    CCGridAction::copyWithZone(pZone);
    pCopy->initWithDuration(m_fDuration, m_sGridSize, m_position, m_fRadius);
    CC_SAFE_DELETE(pNewZone);
    return pCopy;
}

void CCLens3D::setPosition(const CCPoint& pos) {
    // Setting the same point again leaves the flag as it is, so it costs no recomputation.
    if (!pos.equals(m_position)) {
        m_position = pos;
        m_bDirty = true;
    }
}

void CCLens3D::update(float time) {
    CC_UNUSED_PARAM(time);
    // The shape does not depend on time, so the vertices written once serve until the lens moves
    // or init runs again.
    if (!m_bDirty) return;
    CCGrid3D* grid = grid3D();
    if (!grid) return;
    const unsigned int W = static_cast<unsigned int>(m_sGridSize.width);
    const unsigned int H = static_cast<unsigned int>(m_sGridSize.height);
    for (unsigned int i = 0; i <= W; ++i) {
        for (unsigned int j = 0; j <= H; ++j) {
            ccVertex3F v = grid->originalVertexAt(i, j);
            CCPoint vect = ccpSub(m_position, ccp(v.x, v.y));
            float r = ccpLength(vect);
            // A radius of 0 or less lets no vertex in, which also keeps the division below from
            // meeting a zero.
            if (r < m_fRadius) {
                r = m_fRadius - r;
                float pre_log = r / m_fRadius;
                // logf(0) is minus infinity, so a ratio that comes out as 0 is lifted to a small
                // value first.
                if (pre_log == 0) pre_log = 0.001f;
                float l = logf(pre_log) * m_fLensEffect;
                // Log, scale and exp together raise the ratio to the power m_fLensEffect. With
                // radius 100, effect 0.7 and a vertex 50 from the centre, the ratio is 0.5, its
                // power about 0.616 and new_r 61.6, so the depth changes by 61.6 * 0.7, about 43.
                float new_r = expf(l) * m_fRadius;
                // A vertex exactly at the centre gives no direction to normalise and keeps its
                // original depth.
                if (ccpLength(vect) > 0) {
                    vect = ccpNormalize(vect);
                    CCPoint new_vect = ccpMult(vect, new_r);
                    // Only the length of new_vect counts here, and that is new_r again; x and y
                    // stay where they were.
                    v.z += (m_bConcave ? -1.0f : 1.0f) * ccpLength(new_vect) * m_fLensEffect;
                }
            }
            *grid->vertexAt(i, j) = v;
        }
    }
    // Cleared after a full pass only: an update that found no grid leaves the flag set, so the
    // next one tries again.
    m_bDirty = false;
}

// ------------------------------------------------------------- CCRipple3D

CCRipple3D* CCRipple3D::create(float duration, const CCSize& gridSize, const CCPoint& position, float radius,
                               unsigned int waves, float amplitude) {
    return createChecked<CCRipple3D>([&](CCRipple3D* action) {
        return action->initWithDuration(duration, gridSize, position, radius, waves, amplitude);
    });
}

bool CCRipple3D::initWithDuration(float duration, const CCSize& gridSize, const CCPoint& position, float radius,
                                  unsigned int waves, float amplitude) {
    if (!CCGridAction::initWithDuration(duration, gridSize)) return false;
    setPosition(position);
    m_fRadius = radius;
    m_nWaves = waves;
    m_fAmplitude = amplitude;
    m_fAmplitudeRate = 1.0f;
    return true;
}

CCObject* CCRipple3D::copyWithZone(CCZone* pZone) {
    CCZone* pNewZone;
    CCRipple3D* pCopy = copyTargetOf<CCRipple3D>(pZone, pNewZone);
    CCGridAction::copyWithZone(pZone);
    pCopy->initWithDuration(m_fDuration, m_sGridSize, m_position, m_fRadius, m_nWaves, m_fAmplitude);
    CC_SAFE_DELETE(pNewZone);
    return pCopy;
}

void CCRipple3D::update(float time) {
    CCGrid3D* grid = grid3D();
    if (!grid) return;
    const unsigned int W = static_cast<unsigned int>(m_sGridSize.width);
    const unsigned int H = static_cast<unsigned int>(m_sGridSize.height);
    for (unsigned int i = 0; i <= W; ++i) {
        for (unsigned int j = 0; j <= H; ++j) {
            ccVertex3F v = grid->originalVertexAt(i, j);
            float r = ccpLength(ccpSub(m_position, ccp(v.x, v.y)));
            // Vertices on or outside the radius are written back at rest. A radius of 0 lets none
            // in, so the division is not reached.
            if (r < m_fRadius) {
                // From here on r counts inwards from the rim and is largest at the centre.
                r = m_fRadius - r;
                // The square fades the ripple from 1 at the centre to 0 at the rim: halfway out,
                // 0.5 gives 0.25.
                float rate = powf(r / m_fRadius, 2);
                // As r grows inwards, a rising phase carries the crests outwards, about 63 units
                // apart. With radius 100, amplitude 40 and a vertex 50 out, time 0 gives sin(5) *
                // 40 * 0.25, about -9.6.
                v.z += (sinf(time * kActionPi * m_nWaves * 2 + r * 0.1f) * m_fAmplitude * m_fAmplitudeRate * rate);
            }
            *grid->vertexAt(i, j) = v;
        }
    }
}

// -------------------------------------------------------------- CCShaky3D

CCShaky3D* CCShaky3D::create(float duration, const CCSize& gridSize, int range, bool shakeZ) {
    return createChecked<CCShaky3D>(
        [&](CCShaky3D* action) { return action->initWithDuration(duration, gridSize, range, shakeZ); });
}

bool CCShaky3D::initWithDuration(float duration, const CCSize& gridSize, int range, bool shakeZ) {
    // The offsets are drawn modulo twice the range: it must be positive
    // (and twice it must fit an int).
    if (range <= 0 || range > INT_MAX / 2) {
        refuseInputFormat("CCShaky3D: the range %d leaves no offsets to draw; refused", range);
        return false;
    }
    if (!CCGridAction::initWithDuration(duration, gridSize)) return false;
    m_nRandrange = range;
    m_bShakeZ = shakeZ;
    return true;
}

CCObject* CCShaky3D::copyWithZone(CCZone* pZone) {
    CCZone* pNewZone;
    CCShaky3D* pCopy = copyTargetOf<CCShaky3D>(pZone, pNewZone);
    CCGridAction::copyWithZone(pZone);
    pCopy->initWithDuration(m_fDuration, m_sGridSize, m_nRandrange, m_bShakeZ);
    CC_SAFE_DELETE(pNewZone);
    return pCopy;
}

void CCShaky3D::update(float time) {
    CC_UNUSED_PARAM(time);
    CCGrid3D* grid = grid3D();
    // The range is tested again because the inherited initWithDuration(duration, size) can set up
    // an action without one, leaving the constructor's 0.
    if (!grid || m_nRandrange <= 0) return;
    const unsigned int W = static_cast<unsigned int>(m_sGridSize.width);
    const unsigned int H = static_cast<unsigned int>(m_sGridSize.height);
    for (unsigned int i = 0; i <= W; ++i) {
        for (unsigned int j = 0; j <= H; ++j) {
            ccVertex3F v = grid->originalVertexAt(i, j);
            // Each axis gets a draw of its own, added to the original vertex, so the shaking stays
            // around the resting mesh instead of drifting away.
            v.x += randomGridOffset(m_nRandrange);
            v.y += randomGridOffset(m_nRandrange);
            if (m_bShakeZ) v.z += randomGridOffset(m_nRandrange);
            *grid->vertexAt(i, j) = v;
        }
    }
}

// --------------------------------------------------------------- CCLiquid

CCLiquid* CCLiquid::create(float duration, const CCSize& gridSize, unsigned int waves, float amplitude) {
    return createChecked<CCLiquid>(
        [&](CCLiquid* action) { return action->initWithDuration(duration, gridSize, waves, amplitude); });
}

bool CCLiquid::initWithDuration(float duration, const CCSize& gridSize, unsigned int waves, float amplitude) {
    if (!CCGridAction::initWithDuration(duration, gridSize)) return false;
    m_nWaves = waves;
    m_fAmplitude = amplitude;
    m_fAmplitudeRate = 1.0f;
    return true;
}

CCObject* CCLiquid::copyWithZone(CCZone* pZone) {
    CCZone* pNewZone;
    CCLiquid* pCopy = copyTargetOf<CCLiquid>(pZone, pNewZone);
    CCGridAction::copyWithZone(pZone);
    pCopy->initWithDuration(m_fDuration, m_sGridSize, m_nWaves, m_fAmplitude);
    CC_SAFE_DELETE(pNewZone);
    return pCopy;
}

void CCLiquid::update(float time) {
    CCGrid3D* grid = grid3D();
    if (!grid) return;
    const unsigned int W = static_cast<unsigned int>(m_sGridSize.width);
    const unsigned int H = static_cast<unsigned int>(m_sGridSize.height);
    // Starting at 1 and stopping short of W and H leaves the border unwritten. A 12 x 8 grid moves
    // 11 x 7 = 77 of its vertices; a grid one cell wide or high moves none.
    for (unsigned int i = 1; i < W; ++i) {
        for (unsigned int j = 1; j < H; ++j) {
            ccVertex3F v = grid->originalVertexAt(i, j);
            const float ox = v.x;
            const float oy = v.y;
            // Each axis sways by a sine of its own coordinate, both on the same clock.
            // Neighbouring columns shift by slightly different amounts, which stretches and
            // squeezes the cells between them.
            v.x = ox + (sinf(time * kActionPi * m_nWaves * 2 + ox * .01f) * m_fAmplitude * m_fAmplitudeRate);
            v.y = oy + (sinf(time * kActionPi * m_nWaves * 2 + oy * .01f) * m_fAmplitude * m_fAmplitudeRate);
            *grid->vertexAt(i, j) = v;
        }
    }
}

// ---------------------------------------------------------------- CCWaves

CCWaves* CCWaves::create(float duration, const CCSize& gridSize, unsigned int waves, float amplitude, bool horizontal,
                         bool vertical) {
    return createChecked<CCWaves>([&](CCWaves* action) {
        return action->initWithDuration(duration, gridSize, waves, amplitude, horizontal, vertical);
    });
}

// The two bools sit side by side, so swapped arguments would still compile; horizontal comes
// first.
bool CCWaves::initWithDuration(float duration, const CCSize& gridSize, unsigned int waves, float amplitude,
                               bool horizontal, bool vertical) {
    if (!CCGridAction::initWithDuration(duration, gridSize)) return false;
    m_nWaves = waves;
    m_fAmplitude = amplitude;
    m_fAmplitudeRate = 1.0f;
    m_bHorizontal = horizontal;
    m_bVertical = vertical;
    return true;
}

CCObject* CCWaves::copyWithZone(CCZone* pZone) {
    CCZone* pNewZone;
    CCWaves* pCopy = copyTargetOf<CCWaves>(pZone, pNewZone);
    CCGridAction::copyWithZone(pZone);
    pCopy->initWithDuration(m_fDuration, m_sGridSize, m_nWaves, m_fAmplitude, m_bHorizontal, m_bVertical);
    CC_SAFE_DELETE(pNewZone);
    return pCopy;
}

void CCWaves::update(float time) {
    CCGrid3D* grid = grid3D();
    if (!grid) return;
    const unsigned int W = static_cast<unsigned int>(m_sGridSize.width);
    const unsigned int H = static_cast<unsigned int>(m_sGridSize.height);
    for (unsigned int i = 0; i <= W; ++i) {
        for (unsigned int j = 0; j <= H; ++j) {
            ccVertex3F v = grid->originalVertexAt(i, j);
            if (m_bVertical) {
                v.x = (v.x + (sinf(time * kActionPi * m_nWaves * 2 + v.y * .01f) * m_fAmplitude * m_fAmplitudeRate));
            }
            // v.x may already be shifted by the block above, so with both flags on the order of
            // the two blocks shapes the result. With neither on, the original vertex is written
            // back.
            if (m_bHorizontal) {
                v.y = (v.y + (sinf(time * kActionPi * m_nWaves * 2 + v.x * .01f) * m_fAmplitude * m_fAmplitudeRate));
            }
            *grid->vertexAt(i, j) = v;
        }
    }
}

// ---------------------------------------------------------------- CCTwirl

CCTwirl* CCTwirl::create(float duration, const CCSize& gridSize, CCPoint position, unsigned int twirls,
                         float amplitude) {
    return createChecked<CCTwirl>(
        [&](CCTwirl* action) { return action->initWithDuration(duration, gridSize, position, twirls, amplitude); });
}

bool CCTwirl::initWithDuration(float duration, const CCSize& gridSize, CCPoint position, unsigned int twirls,
                               float amplitude) {
    if (!CCGridAction::initWithDuration(duration, gridSize)) return false;
    setPosition(position);
    m_nTwirls = twirls;
    m_fAmplitude = amplitude;
    m_fAmplitudeRate = 1.0f;
    return true;
}

CCObject* CCTwirl::copyWithZone(CCZone* pZone) {
    CCZone* pNewZone;
    CCTwirl* pCopy = copyTargetOf<CCTwirl>(pZone, pNewZone);
    CCGridAction::copyWithZone(pZone);
    pCopy->initWithDuration(m_fDuration, m_sGridSize, m_position, m_nTwirls, m_fAmplitude);
    CC_SAFE_DELETE(pNewZone);
    return pCopy;
}

void CCTwirl::update(float time) {
    CCGrid3D* grid = grid3D();
    if (!grid) return;
    const CCPoint c = m_position;
    const unsigned int W = static_cast<unsigned int>(m_sGridSize.width);
    const unsigned int H = static_cast<unsigned int>(m_sGridSize.height);
    for (unsigned int i = 0; i <= W; ++i) {
        for (unsigned int j = 0; j <= H; ++j) {
            ccVertex3F v = grid->originalVertexAt(i, j);
            // Counted in cells from the middle of the grid, not in vertex units from m_position:
            // in a 12 x 8 grid, vertex (12, 4) gives (6, 0) and r = 6.
            CCPoint avg = ccp(i - (m_sGridSize.width / 2.0f), j - (m_sGridSize.height / 2.0f));
            float r = ccpLength(avg);
            float amp = 0.1f * m_fAmplitude * m_fAmplitudeRate;
            // The quarter turn added to the phase makes the cosine about zero at time 0, and whole
            // turns bring it back there at time 1, so the mesh starts and ends untwisted. With r =
            // 6, one twirl, amplitude 1 and rate 1, time 0.25 gives 6 * -1 * 0.1 = -0.6 radian.
            float a = r * cosf(kActionHalfPi + time * kActionPi * m_nTwirls * 2) * amp;
            // Rotates the offset from c by -a and keeps its length: with a at a quarter turn, (10,
            // 0) becomes (0, -10).
            CCPoint d =
                ccp(sinf(a) * (v.y - c.y) + cosf(a) * (v.x - c.x), cosf(a) * (v.y - c.y) - sinf(a) * (v.x - c.x));
            v.x = c.x + d.x;
            v.y = c.y + d.y;
            *grid->vertexAt(i, j) = v;
        }
    }
}

NS_CC_END
