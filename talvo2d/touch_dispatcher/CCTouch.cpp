/*
 * Tracks one touch's start, previous and current points in view coordinates and converts them
 * through the shared director on request. Each setTouchInfo call moves the points one step on.
 */
#include "touch_dispatcher/CCTouch.h"

#include "CCDirector.h"
#include "support/CCPointExtension.h"

NS_CC_BEGIN

CCTouch::CCTouch()
: m_nId(0)
, m_startPointCaptured(false)
, m_startPoint(0.0f, 0.0f)
, m_point(0.0f, 0.0f)
, m_prevPoint(0.0f, 0.0f)
{
}

CCTouch::~CCTouch()
{
}

void CCTouch::setTouchInfo(int id, float x, float y)
{
    m_nId = id;
    // The old point must be saved before it is overwritten. Reports of (10, 20) and then (15, 18)
    // leave previous and start at (10, 20).
    m_prevPoint = m_point;
    m_point.x = x;
    m_point.y = y;
    if (!m_startPointCaptured) {
        m_startPoint = m_point;
        m_startPointCaptured = true;
    }
}

CCPoint CCTouch::getLocation() const
{
    return CCDirector::sharedDirector()->convertToGL(m_point);
}

CCPoint CCTouch::getPreviousLocation() const
{
    return CCDirector::sharedDirector()->convertToGL(m_prevPoint);
}

CCPoint CCTouch::getStartLocation() const
{
    return CCDirector::sharedDirector()->convertToGL(m_startPoint);
}

CCPoint CCTouch::getDelta() const
{
    // Both ends are converted first, so the difference is in the director's GL coordinates.
    return ccpSub(getLocation(), getPreviousLocation());
}

void CCTouch::setSlideScreenInfo(float offsetX, float offsetY, float stepX, float stepY,
                                 float pixelX, float pixelY)
{
    m_slideInfo.m_offsetX = offsetX;
    m_slideInfo.m_offsetY = offsetY;
    m_slideInfo.m_stepX = stepX;
    m_slideInfo.m_stepY = stepY;
    m_slideInfo.m_pixelX = pixelX;
    m_slideInfo.m_pixelY = pixelY;
}

NS_CC_END
