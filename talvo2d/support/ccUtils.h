#ifndef TALVO2D_SUPPORT_CCUTILS_H
#define TALVO2D_SUPPORT_CCUTILS_H

#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

// The smallest power of two not below x, exact for x from 1 to 2^32
// (the bit fold stops at a shift of 16); 0 gives 0.
unsigned long CC_DLL ccNextPOT(unsigned long x);

NS_CC_END

#endif
