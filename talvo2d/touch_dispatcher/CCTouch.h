#ifndef TALVO2D_TOUCH_DISPATCHER_CCTOUCH_H
#define TALVO2D_TOUCH_DISPATCHER_CCTOUCH_H

#include "cocoa/CCObject.h"
#include "cocoa/CCGeometry.h"

NS_CC_BEGIN

// The six values a slide source reports for a scroll of the home screen.
// The engine never interprets them; whoever handles the slide reads them.
struct SlideScreen {
    float m_offsetX = 0.0f;
    float m_offsetY = 0.0f;
    float m_stepX = 0.0f;
    float m_stepY = 0.0f;
    float m_pixelX = 0.0f;
    float m_pixelY = 0.0f;
};

// One finger on the screen. Points are kept in view coordinates; the
// getters without "InView" convert them through the director.
class CC_DLL CCTouch : public CCObject {
public:
    CCTouch();
    virtual ~CCTouch();

    void setTouchInfo(int id, float x, float y);
    int getID() const { return m_nId; }

    CCPoint getLocationInView() const { return m_point; }
    CCPoint getPreviousLocationInView() const { return m_prevPoint; }
    CCPoint getStartLocationInView() const { return m_startPoint; }

    CCPoint getLocation() const;
    CCPoint getPreviousLocation() const;
    CCPoint getStartLocation() const;
    CCPoint getDelta() const;

    void setSlideScreenInfo(float offsetX, float offsetY, float stepX, float stepY,
                            float pixelX, float pixelY);
    SlideScreen getSlideScreenInfo() const { return m_slideInfo; }

private:
    int m_nId;
    bool m_startPointCaptured;
    CCPoint m_startPoint;
    CCPoint m_point;
    CCPoint m_prevPoint;
    // Zero until a slide sets it: only touches delivered as slides are read.
    SlideScreen m_slideInfo;
};

NS_CC_END

#endif
