#ifndef TALVO2D_SUPPORT_TALVO2DVERSION_H
#define TALVO2D_SUPPORT_TALVO2DVERSION_H

#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

// The engine's version text.
const char* talvo2dVersion();

NS_CC_END

#endif
