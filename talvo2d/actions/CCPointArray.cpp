/*
 * Keeps an ordered list of heap-allocated points and evaluates one segment of a cardinal spline.
 * The vector and its points belong to the array: freePoints releases both, and the destructor, a
 * new initWithCapacity and setControlPoints go through it. Copies and reversed copies build fresh
 * points, hand them over through setControlPoints and so share nothing with their source. The
 * vector may be null after freePoints, so the methods that read it check for that first.
 */
#include "actions/CCPointArray.h"

#include <algorithm>

#include "platform/CCCommon.h"
#include "support/InputCheck.h"

NS_CC_BEGIN

CCPointArray::CCPointArray()
: m_pControlPoints(nullptr)
{
}

CCPointArray::~CCPointArray()
{
    freePoints();
}

void CCPointArray::freePoints()
{
    if (!m_pControlPoints) {
        return;
    }
    for (CCPoint* p : *m_pControlPoints) {
        delete p;
    }
    delete m_pControlPoints;
    m_pControlPoints = nullptr;
}

CCPointArray* CCPointArray::create(unsigned int capacity)
{
    CCPointArray* ret = new CCPointArray();
    if (ret->initWithCapacity(capacity)) {
        ret->autorelease();
        return ret;
    }
    delete ret;
    return nullptr;
}

bool CCPointArray::initWithCapacity(unsigned int capacity)
{
    (void)capacity;
    // Drops the points of an earlier init, so calling this again leaves an empty list. The
    // capacity reserves nothing.
    freePoints();
    m_pControlPoints = new std::vector<CCPoint*>();
    return true;
}

void CCPointArray::addControlPoint(CCPoint controlPoint)
{
    if (!m_pControlPoints) {
        m_pControlPoints = new std::vector<CCPoint*>();
    }
    m_pControlPoints->push_back(new CCPoint(controlPoint.x, controlPoint.y));
}

void CCPointArray::insertControlPoint(CCPoint& controlPoint, unsigned int index)
{
    if (!m_pControlPoints) {
        m_pControlPoints = new std::vector<CCPoint*>();
    }
    // An index equal to the size is accepted and appends. The check has to precede the iterator
    // arithmetic below, which is undefined past the end.
    if (index > m_pControlPoints->size()) {
        refuseInputFormat("CCPointArray: insert at %u beyond the %zu points", index, m_pControlPoints->size());
        return;
    }
    m_pControlPoints->insert(m_pControlPoints->begin() + index, new CCPoint(controlPoint.x, controlPoint.y));
}

void CCPointArray::replaceControlPoint(CCPoint& controlPoint, unsigned int index)
{
    if (!m_pControlPoints || index >= m_pControlPoints->size()) {
        refuseInputFormat("CCPointArray: no point %u to replace (%u points)", index, count());
        return;
    }
    // The point is overwritten in place, so pointers read earlier through getControlPoints stay
    // valid and see the new values.
    CCPoint* p = (*m_pControlPoints)[index];
    p->x = controlPoint.x;
    p->y = controlPoint.y;
}

CCPoint CCPointArray::getControlPointAtIndex(unsigned int index)
{
    if (!m_pControlPoints || m_pControlPoints->empty()) {
        // Nothing to clamp to: an empty list answers the origin instead
        // of reading before its start.
        CCLog("CCPointArray: no control points");
        return CCPointZero;
    }
    // With 3 points, an index of 7 becomes 2. On an empty list the size minus one would wrap
    // round, so the emptiness check must stay above this line.
    index = std::min(static_cast<unsigned int>(m_pControlPoints->size() - 1), index);
    return *((*m_pControlPoints)[index]);
}

void CCPointArray::removeControlPointAtIndex(unsigned int index)
{
    if (!m_pControlPoints || index >= m_pControlPoints->size()) {
        refuseInputFormat("CCPointArray: no point %u to remove (%u points)", index, count());
        return;
    }
    delete (*m_pControlPoints)[index];
    m_pControlPoints->erase(m_pControlPoints->begin() + index);
}

unsigned int CCPointArray::count()
{
    return m_pControlPoints ? static_cast<unsigned int>(m_pControlPoints->size()) : 0;
}

CCPointArray* CCPointArray::reverse()
{
    std::vector<CCPoint*>* newArray = new std::vector<CCPoint*>();
    if (m_pControlPoints) {
        for (auto it = m_pControlPoints->rbegin(); it != m_pControlPoints->rend(); ++it) {
            newArray->push_back(new CCPoint((*it)->x, (*it)->y));
        }
    }
    CCPointArray* config = CCPointArray::create(0);
    // The new list takes over newArray and frees the empty vector that create gave it. The result
    // is autoreleased, so a caller that keeps it must retain it.
    config->setControlPoints(newArray);
    return config;
}

void CCPointArray::reverseInline()
{
    unsigned int l = count();
    // Swaps the coordinates of mirrored pairs and leaves the pointers in their slots. With 5
    // points, i runs over 0 and 1, and the middle point stays put.
    for (unsigned int i = 0; i < l / 2; ++i) {
        CCPoint* p1 = (*m_pControlPoints)[i];
        CCPoint* p2 = (*m_pControlPoints)[l - i - 1];
        std::swap(p1->x, p2->x);
        std::swap(p1->y, p2->y);
    }
}

CCObject* CCPointArray::copyWithZone(CCZone* zone)
{
    (void)zone;
    std::vector<CCPoint*>* newArray = new std::vector<CCPoint*>();
    if (m_pControlPoints) {
        for (CCPoint* p : *m_pControlPoints) {
            newArray->push_back(new CCPoint(p->x, p->y));
        }
    }
    // Unlike the result of reverse, the copy is not autoreleased: the caller owns the reference
    // and has to release it.
    CCPointArray* points = new CCPointArray();
    points->initWithCapacity(10);
    points->setControlPoints(newArray);
    return points;
}

const std::vector<CCPoint*>* CCPointArray::getControlPoints()
{
    return m_pControlPoints;
}

// Takes ownership of the vector and of the points in it, which must come from new because
// freePoints deletes them.
void CCPointArray::setControlPoints(std::vector<CCPoint*>* controlPoints)
{
    if (!controlPoints) {
        refuseInput("control points should not be NULL");
        return;
    }
    // Setting the vector already held must do nothing, since freePoints would delete the very list
    // about to be stored.
    if (controlPoints == m_pControlPoints) {
        return;
    }
    freePoints();
    m_pControlPoints = controlPoints;
}

CCPoint ccCardinalSplineAt(CCPoint& p0, CCPoint& p1, CCPoint& p2, CCPoint& p3, float tension, float t)
{
    float t2 = t * t;
    float t3 = t2 * t;
    // The tension scales the pull of the neighbours p0 and p3: 0 gives s = 0.5, and 1 gives s = 0,
    // where they drop out. The four weights add up to 1. With s = 0.5 and t = 0.5 they are
    // -0.0625, 0.5625, 0.5625 and -0.0625.
    float s = (1 - tension) / 2;
    float b1 = s * ((-t3 + (2 * t2)) - t);
    float b2 = s * (-t3 + t2) + (2 * t3 - 3 * t2 + 1);
    float b3 = s * (t3 - 2 * t2 + t) + (-2 * t3 + 3 * t2);
    float b4 = s * (t3 - t2);
    float x = (p0.x * b1 + p1.x * b2 + p2.x * b3 + p3.x * b4);
    float y = (p0.y * b1 + p1.y * b2 + p2.y * b3 + p3.y * b4);
    return CCPointMake(x, y);
}

NS_CC_END
