#ifndef TALVO2D_GESTURE_DISPATCHER_CCGESTUREDELEGATE_H
#define TALVO2D_GESTURE_DISPATCHER_CCGESTUREDELEGATE_H

#include "cocoa/CCGeometry.h"

NS_CC_BEGIN

typedef int ccGestureMSGType;

enum {
    kGestureDown = 1,
    kGestureFling = 2,
    kGestureLongPress = 3,
    kGestureScroll = 4,
    kGestureShowPress = 5,
    kGestureSingleTapUp = 6,
};

// Receiver of recognised gestures. Every class that mixes it in is also
// a CCObject. The lua* forms are the same gestures in the shape scripts
// pass them; the engine itself never calls them.
class CC_DLL CCGestureDelegate {
public:
    virtual bool onDown(CCPoint point) { (void)point; return false; }
    virtual bool onFling(CCPoint point1, CCPoint point2, float velocityX, float velocityY)
    { (void)point1; (void)point2; (void)velocityX; (void)velocityY; return false; }
    virtual void onLongPress(CCPoint point) { (void)point; }
    virtual bool onScroll(CCPoint point1, CCPoint point2, float distanceX, float distanceY)
    { (void)point1; (void)point2; (void)distanceX; (void)distanceY; return false; }
    virtual void onShowPress(CCPoint point) { (void)point; }
    virtual bool onSingleTapUp(CCPoint point) { (void)point; return false; }

    virtual bool luaOnDown(float x, float y) { (void)x; (void)y; return false; }
    virtual bool luaOnFling(float x1, float y1, float x2, float y2, float velocityX, float velocityY)
    { (void)x1; (void)y1; (void)x2; (void)y2; (void)velocityX; (void)velocityY; return false; }
    virtual void luaOnLongPress(float x, float y) { (void)x; (void)y; }
    virtual bool luaOnScroll(CCPoint point1, CCPoint point2, float distanceX, float distanceY)
    { (void)point1; (void)point2; (void)distanceX; (void)distanceY; return false; }
    virtual void luaOnShowPress(float x, float y) { (void)x; (void)y; }
    virtual bool luaOnSingleTapUp(float x, float y) { (void)x; (void)y; return false; }

protected:
    // Not deleted through this interface: the owning CCObject is.
    ~CCGestureDelegate() {}
};

NS_CC_END

#endif
