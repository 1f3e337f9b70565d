#ifndef TALVO2D_COCOA_CCCARRAYSLOTSMOVED_H
#define TALVO2D_COCOA_CCCARRAYSLOTSMOVED_H

#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

// Slots the ccArray functions (cocoa/ccCArray.h) have moved on this
// thread to open or close a gap: an insertion or a removal moves
// everything after its place. The figure tells a walk of removals that
// stays linear from one that grows with the square of the list. For tests
// and benches.
unsigned long long ccArraySlotsMoved();

NS_CC_END

#endif
