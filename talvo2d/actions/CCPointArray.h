#ifndef TALVO2D_ACTIONS_CCPOINTARRAY_H
#define TALVO2D_ACTIONS_CCPOINTARRAY_H

#include <vector>

#include "cocoa/CCGeometry.h"
#include "cocoa/CCObject.h"

NS_CC_BEGIN

// The ordered list of control points that splines are drawn and moved
// through. Each point is allocated on its own and owned by the list.
class CC_DLL CCPointArray : public CCObject {
public:
    CCPointArray();
    virtual ~CCPointArray();

    static CCPointArray* create(unsigned int capacity);
    bool initWithCapacity(unsigned int capacity);

    void addControlPoint(CCPoint controlPoint);
    void insertControlPoint(CCPoint& controlPoint, unsigned int index);
    void replaceControlPoint(CCPoint& controlPoint, unsigned int index);
    // An index past the last point gives the last point; the list must
    // not be empty.
    CCPoint getControlPointAtIndex(unsigned int index);
    void removeControlPointAtIndex(unsigned int index);
    unsigned int count();

    CCPointArray* reverse();
    void reverseInline();

    virtual CCObject* copyWithZone(CCZone* zone) override;

    const std::vector<CCPoint*>* getControlPoints();
    void setControlPoints(std::vector<CCPoint*>* controlPoints);

private:
    void freePoints();

    std::vector<CCPoint*>* m_pControlPoints;
};

// The point at local time t of the cardinal spline segment from p1 (t = 0)
// to p2 (t = 1).
CCPoint CC_DLL ccCardinalSplineAt(CCPoint& p0, CCPoint& p1, CCPoint& p2, CCPoint& p3, float tension, float t);

NS_CC_END

#endif
