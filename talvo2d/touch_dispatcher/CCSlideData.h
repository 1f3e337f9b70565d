#ifndef TALVO2D_TOUCH_DISPATCHER_CCSLIDEDATA_H
#define TALVO2D_TOUCH_DISPATCHER_CCSLIDEDATA_H

#include "cocoa/CCObject.h"

NS_CC_BEGIN

// One reported slide of the home screen, in the order of SlideScreen.
class CC_DLL CCSlideData : public CCObject {
public:
    CCSlideData(float a, float b, float c, float d, float e, float f)
    : offsetX(a), offsetY(b), stepX(c), stepY(d), pixelX(e), pixelY(f) {}
    virtual ~CCSlideData() {}

    float offsetX;
    float offsetY;
    float stepX;
    float stepY;
    float pixelX;
    float pixelY;
};

NS_CC_END

#endif
