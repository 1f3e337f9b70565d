#ifndef SDK_AVFOUNDATION_AVCAPTUREINPUT_H
#define SDK_AVFOUNDATION_AVCAPTUREINPUT_H

#include "Foundation/NSObject.h"

// What a capture session takes pictures from.
class AVCaptureInput : public NSObject {
public:
    const char* className() const override { return "AVCaptureInput"; }
};

#endif
