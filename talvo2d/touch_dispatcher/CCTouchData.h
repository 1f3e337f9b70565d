#ifndef TALVO2D_TOUCH_DISPATCHER_CCTOUCHDATA_H
#define TALVO2D_TOUCH_DISPATCHER_CCTOUCHDATA_H

#include "cocoa/CCObject.h"

NS_CC_BEGIN

enum TouchType {
    kTouchTypeBegin = 0,
    kTouchTypeMove = 1,
    kTouchTypeEnd = 2,
    kTouchTypeCancel = 3,
};

// One platform touch report waiting for the next frame. The record owns
// copies of the caller's arrays, so the caller's may be temporary.
class CC_DLL CCTouchData : public CCObject {
public:
    CCTouchData(TouchType type, int count, const int* ids, const float* xs, const float* ys);
    virtual ~CCTouchData();

    TouchType type;
    int count;
    int* ids;
    float* xs;
    float* ys;

private:
    CCTouchData(const CCTouchData&) = delete;
    CCTouchData& operator=(const CCTouchData&) = delete;
};

NS_CC_END

#endif
