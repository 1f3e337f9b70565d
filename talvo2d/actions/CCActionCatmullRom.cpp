/*
 * Moves a node along a curve through a retained array of control points. The start works out how
 * much of the time each segment gets, update picks the segment and the place in it, and the
 * virtual updatePosition writes the result to the node. That method also remembers what it wrote,
 * which lets the next update tell movement by others from its own. The By classes differ in adding
 * the node's start position and in how they build their reverse. The Catmull-Rom classes only fix
 * the tension.
 */
#include "actions/CCActionCatmullRom.h"

#include <algorithm>

#include "actions/ActionCopy.h"
#include "base_nodes/CCNode.h"
#include "support/InputCheck.h"
#include "support/Saturate.h"

NS_CC_BEGIN

namespace {

// The copy shares the point array with the action copied.
template <class T>
CCObject* copySpline(CCCardinalSplineTo* self, CCZone* pZone, CCPointArray* points, float tension)
{
    CCZone* pNewZone;
    T* pRet = copyTargetOf<T>(pZone, pNewZone);
    // The qualified call matters: a virtual one would land in the override that called this helper
    // and recurse without end.
    self->CCActionInterval::copyWithZone(pZone);
    // Naming the base class reaches the version that takes a tension, which the two-argument
    // versions of the Catmull-Rom classes hide. Without points the copy stays uninitialised.
    if (points) pRet->CCCardinalSplineTo::initWithDuration(self->getDuration(), points, tension);
    CC_SAFE_DELETE(pNewZone);
    return pRet;
}

}  // namespace

CCCardinalSplineTo* CCCardinalSplineTo::create(float duration, CCPointArray* points, float tension)
{
    return createChecked<CCCardinalSplineTo>(
        [&](CCCardinalSplineTo* ret) { return ret->initWithDuration(duration, points, tension); });
}

bool CCCardinalSplineTo::initWithDuration(float duration, CCPointArray* points, float tension)
{
    if (!points || points->count() == 0) {
        refuseInput("Invalid configuration. It must at least have one control point");
        return false;
    }
    if (!CCActionInterval::initWithDuration(duration)) return false;
    // The points are replaced only after the base has accepted the duration, so a refused call
    // leaves the old ones in place.
    setPoints(points);
    m_fTension = tension;
    return true;
}

CCCardinalSplineTo::CCCardinalSplineTo()
    : m_pPoints(nullptr)
    , m_fDeltaT(0.f)
    , m_fTension(0.f)
{
}

CCCardinalSplineTo::~CCCardinalSplineTo()
{
    CC_SAFE_RELEASE(m_pPoints);
}

// Five points make four segments, so m_fDeltaT becomes 0.25. Clearing the accumulated offset lets
// a restarted action forget what moved the node in its last run.
void CCCardinalSplineTo::startWithTarget(CCNode* pTarget)
{
    CCActionInterval::startWithTarget(pTarget);
    unsigned int count = m_pPoints ? m_pPoints->count() : 0;
    // One point has no segment: the action holds the node on it rather
    // than dividing by zero.
    m_fDeltaT = count > 1 ? 1.0f / (count - 1) : 0.0f;
    m_previousPosition = pTarget ? pTarget->getPosition() : CCPointZero;
    m_accumulatedDiff = CCPointZero;
}

CCObject* CCCardinalSplineTo::copyWithZone(CCZone* pZone)
{
    return copySpline<CCCardinalSplineTo>(this, pZone, m_pPoints, m_fTension);
}

void CCCardinalSplineTo::update(float time)
{
    if (!m_pPoints) {
        refuseInput("CCCardinalSplineTo: used before initWithDuration");
        return;
    }
    if (!m_pTarget) return;
    unsigned int count = m_pPoints->count();
    if (count == 0) {
        // A script emptied the shared array under the running action.
        refuseInput("CCCardinalSplineTo: the control points are gone");
        return;
    }
    unsigned int p;
    float lt;
    // The end is handled apart so that the node lands on the last point: p is the last index, and
    // the points after it are clamped to that same one.
    if (time == 1 || m_fDeltaT == 0) {
        p = count - 1;
        lt = 1;
    } else {
        // With five points and time 0.6, p is 2 and lt is (0.6 - 0.5) / 0.25 = 0.4, so the node is
        // 40 percent along the segment from point 2 to point 3.
        p = saturateToUInt32(time / m_fDeltaT);
        lt = (time - m_fDeltaT * static_cast<float>(p)) / m_fDeltaT;
    }
    // The curve needs a neighbour on both sides of a segment, so indices past an end repeat the
    // end point. The sums are done in signed long because p - 1 is -1 in the first segment and
    // would wrap as unsigned.
    auto at = [&](long i) {
        long last = static_cast<long>(count) - 1;
        return m_pPoints->getControlPointAtIndex(static_cast<unsigned int>(std::min(std::max(i, 0L), last)));
    };
    CCPoint pp0 = at(static_cast<long>(p) - 1);
    CCPoint pp1 = at(static_cast<long>(p) + 0);
    CCPoint pp2 = at(static_cast<long>(p) + 1);
    CCPoint pp3 = at(static_cast<long>(p) + 2);
    CCPoint newPos = ccCardinalSplineAt(pp0, pp1, pp2, pp3, m_fTension, lt);

    // What others moved the node by since the last update stays added.
    CCPoint node = m_pTarget->getPosition();
    // If the last step wrote (10, 0) and the node is now at (13, 0), the 3 is added to this step
    // and the later ones. It counts once, since updatePosition then stores the shifted position.
    CCPoint diff = node - m_previousPosition;
    if (diff.x != 0 || diff.y != 0) {
        m_accumulatedDiff = m_accumulatedDiff + diff;
    }
    newPos = newPos + m_accumulatedDiff;
    updatePosition(newPos);
}

void CCCardinalSplineTo::updatePosition(CCPoint& newPos)
{
    if (m_pTarget) m_pTarget->setPosition(newPos);
    m_previousPosition = newPos;
}

// The points are absolute, so the same points in the opposite order are enough.
CCActionInterval* CCCardinalSplineTo::reverse()
{
    if (!m_pPoints) {
        refuseInput("CCCardinalSplineTo: used before initWithDuration");
        return nullptr;
    }
    return CCCardinalSplineTo::create(m_fDuration, m_pPoints->reverse(), m_fTension);
}

// CCCardinalSplineBy

CCCardinalSplineBy* CCCardinalSplineBy::create(float duration, CCPointArray* points, float tension)
{
    return createChecked<CCCardinalSplineBy>(
        [&](CCCardinalSplineBy* ret) { return ret->initWithDuration(duration, points, tension); });
}

CCObject* CCCardinalSplineBy::copyWithZone(CCZone* pZone)
{
    return copySpline<CCCardinalSplineBy>(this, pZone, m_pPoints, m_fTension);
}

void CCCardinalSplineBy::updatePosition(CCPoint& newPos)
{
    // The start position must be in the remembered value as well. Otherwise the next update would
    // take it for movement by others and add it again.
    CCPoint p = newPos + m_startPosition;
    if (m_pTarget) m_pTarget->setPosition(p);
    m_previousPosition = p;
}

// The offsets must begin anew at the curve's end. Points (0,0), (10,0), (10,5) become the
// differences (0,0), (10,0), (0,5), and the result is (0,0), (0,-5), (-10,-5).
CCActionInterval* CCCardinalSplineBy::reverse()
{
    if (!m_pPoints || m_pPoints->count() == 0) {
        refuseInput("CCCardinalSplineBy: used before initWithDuration");
        return nullptr;
    }
    // The rewriting is done on a copy because the array may be shared with other actions. The copy
    // is owned here and is released once it has been reversed.
    CCPointArray* copyConfig = static_cast<CCPointArray*>(m_pPoints->copy());
    unsigned int count = copyConfig->count();

    // The points as differences from the one before.
    CCPoint p = copyConfig->getControlPointAtIndex(0);
    for (unsigned int i = 1; i < count; ++i) {
        CCPoint current = copyConfig->getControlPointAtIndex(i);
        CCPoint d = current - p;
        copyConfig->replaceControlPoint(d, i);
        // Keeps the original point, not the difference just stored, as the base for the next
        // subtraction.
        p = current;
    }

    CCPointArray* pReverse = copyConfig->reverse();
    copyConfig->release();

    // Summed back up from the end, negated: retraces the curve from where
    // the forward action ends.
    p = pReverse->getControlPointAtIndex(pReverse->count() - 1);
    pReverse->removeControlPointAtIndex(pReverse->count() - 1);
    p = -p;
    pReverse->insertControlPoint(p, 0);
    for (unsigned int i = 1; i < pReverse->count(); ++i) {
        CCPoint current = pReverse->getControlPointAtIndex(i);
        current = -current;
        CCPoint abs = current + p;
        pReverse->replaceControlPoint(abs, i);
        p = abs;
    }
    return CCCardinalSplineBy::create(m_fDuration, pReverse, m_fTension);
}

void CCCardinalSplineBy::startWithTarget(CCNode* pTarget)
{
    CCCardinalSplineTo::startWithTarget(pTarget);
    // Read anew at each start, so a repeated run continues from wherever the node is by then.
    m_startPosition = pTarget ? pTarget->getPosition() : CCPointZero;
}

// CCCatmullRomTo, CCCatmullRomBy

CCCatmullRomTo* CCCatmullRomTo::create(float dt, CCPointArray* points)
{
    return createChecked<CCCatmullRomTo>([&](CCCatmullRomTo* ret) { return ret->initWithDuration(dt, points); });
}

bool CCCatmullRomTo::initWithDuration(float dt, CCPointArray* points)
{
    // The fixed tension is stored in m_fTension like a chosen one, so copies carry it, and the
    // inherited reverse returns a plain cardinal spline that has it too.
    return CCCardinalSplineTo::initWithDuration(dt, points, 0.5f);
}

CCObject* CCCatmullRomTo::copyWithZone(CCZone* pZone)
{
    return copySpline<CCCatmullRomTo>(this, pZone, m_pPoints, m_fTension);
}

CCCatmullRomBy* CCCatmullRomBy::create(float dt, CCPointArray* points)
{
    return createChecked<CCCatmullRomBy>([&](CCCatmullRomBy* ret) { return ret->initWithDuration(dt, points); });
}

bool CCCatmullRomBy::initWithDuration(float dt, CCPointArray* points)
{
    return CCCardinalSplineTo::initWithDuration(dt, points, 0.5f);
}

CCObject* CCCatmullRomBy::copyWithZone(CCZone* pZone)
{
    return copySpline<CCCatmullRomBy>(this, pZone, m_pPoints, m_fTension);
}

void CCCardinalSplineTo::heldObjects(CCHeldObjects& held)
{
    CCActionInterval::heldObjects(held);
    held.member(m_pPoints);
}

NS_CC_END
