#ifndef TALVO2D_GESTURE_DISPATCHER_CCLUAGESTUREDELEGATE_H
#define TALVO2D_GESTURE_DISPATCHER_CCLUAGESTUREDELEGATE_H

#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

// Gestures that scripts recognise themselves and hand to a node as plain
// numbers. Nothing in the engine dispatches them; a node that mixes this
// in answers the script's calls.
class CC_DLL CCLuaGestureDelegate {
public:
    CCLuaGestureDelegate() {}
    virtual ~CCLuaGestureDelegate() {}

    virtual bool luaOnDown(float x, float y) { (void)x; (void)y; return false; }
    virtual bool luaOnFling(float x1, float y1, float x2, float y2, float velocityX, float velocityY)
    { (void)x1; (void)y1; (void)x2; (void)y2; (void)velocityX; (void)velocityY; return false; }
    virtual void luaOnLongPress(float x, float y) { (void)x; (void)y; }
    virtual bool luaOnScroll(float x1, float y1, float x2, float y2, float distanceX, float distanceY)
    { (void)x1; (void)y1; (void)x2; (void)y2; (void)distanceX; (void)distanceY; return false; }
    virtual void luaOnShowPress(float x, float y) { (void)x; (void)y; }
    virtual bool luaOnSingleTapUp(float x, float y) { (void)x; (void)y; return false; }
};

NS_CC_END

#endif
