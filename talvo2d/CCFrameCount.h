#ifndef TALVO2D_CCFRAMECOUNT_H
#define TALVO2D_CCFRAMECOUNT_H

#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

// Frames drawn by any director in this process, read without making a
// director: what the script budget per frame counts its calls by.
unsigned long long framesDrawn();
// Whether a director is drawing a frame now.
bool drawingFrame();

NS_CC_END

#endif
