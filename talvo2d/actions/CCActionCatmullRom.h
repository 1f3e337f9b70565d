/*
 * Declares the actions that lead a node along a spline, either through absolute points or through
 * offsets from its start. The relative variants reuse the whole stepping code and replace mainly
 * the last stage, updatePosition. Instances may share one point array, so a change to it shows in
 * all of them.
 */
#ifndef TALVO2D_ACTIONS_CCACTIONCATMULLROM_H
#define TALVO2D_ACTIONS_CCACTIONCATMULLROM_H

#include "actions/CCActionInterval.h"
#include "actions/CCPointArray.h"

NS_CC_BEGIN

// Moves a node along a cardinal spline through the control points. What
// others move the node meanwhile stays as an offset on top of the curve.
class CC_DLL CCCardinalSplineTo : public CCActionInterval
{
public:
    void heldObjects(CCHeldObjects& held) override;
    CCCardinalSplineTo();
    virtual ~CCCardinalSplineTo();

    static CCCardinalSplineTo* create(float duration, CCPointArray* points, float tension);
    bool initWithDuration(float duration, CCPointArray* points, float tension);

    virtual CCObject* copyWithZone(CCZone* pZone) override;
    virtual void update(float time) override;
    virtual void startWithTarget(CCNode* pTarget) override;
    virtual CCActionInterval* reverse() override;
    // Called by update with the finished curve point. An override must set m_previousPosition to
    // exactly what it gives the node, or the next update sees a false offset.
    virtual void updatePosition(CCPoint& newPos);

    inline CCPointArray* getPoints() { return m_pPoints; }
    inline void setPoints(CCPointArray* points)
    {
        // Retaining first keeps the array alive when the one already held is passed in again.
        CC_SAFE_RETAIN(points);
        CC_SAFE_RELEASE(m_pPoints);
        m_pPoints = points;
    }

protected:
    CCPointArray* m_pPoints;
    // The share of the total time one segment takes, or 0 when there is a single point.
    float m_fDeltaT;
    float m_fTension;
    CCPoint m_previousPosition;
    // The sum of the moves others made during this run.
    CCPoint m_accumulatedDiff;
};

// The same with the points taken as offsets from where the node starts.
class CC_DLL CCCardinalSplineBy : public CCCardinalSplineTo
{
public:
    static CCCardinalSplineBy* create(float duration, CCPointArray* points, float tension);

    virtual CCObject* copyWithZone(CCZone* pZone) override;
    virtual void startWithTarget(CCNode* pTarget) override;
    virtual CCActionInterval* reverse() override;
    virtual void updatePosition(CCPoint& newPos) override;

protected:
    CCPoint m_startPosition;
};

// Inherits stepping and reverse unchanged, so reverse() gives a CCCardinalSplineTo.
class CC_DLL CCCatmullRomTo : public CCCardinalSplineTo
{
public:
    static CCCatmullRomTo* create(float dt, CCPointArray* points);
    bool initWithDuration(float dt, CCPointArray* points);
    virtual CCObject* copyWithZone(CCZone* pZone) override;
};

class CC_DLL CCCatmullRomBy : public CCCardinalSplineBy
{
public:
    static CCCatmullRomBy* create(float dt, CCPointArray* points);
    bool initWithDuration(float dt, CCPointArray* points);
    virtual CCObject* copyWithZone(CCZone* pZone) override;
};

NS_CC_END

#endif
