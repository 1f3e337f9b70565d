#ifndef TALVO2D_COCOA_CCCONTAINERWALK_H
#define TALVO2D_COCOA_CCCONTAINERWALK_H

#include "cocoa/CCObject.h"

NS_CC_BEGIN

// Containers are walked element by element, along every path, when they
// are copied or written out. A script can put an array into itself
// (directly or through other arrays and dictionaries), and such a walk
// would never end; nor would one through a chain nested deeper than the
// engine's nesting limit (support/NestingLimit.h) fit the stack. A
// container held twice by another is walked twice: forty levels of that
// are a trillion paths through 41 objects. So the walk is bounded in
// visits too: past this many, it is refused before it starts.
enum { kCCContainerVisitLimit = 1000000 };

// Whether walking the container's elements ends in bounded work: false
// (after refusing with a line naming the operation) when it contains
// itself, is nested too deeply, would visit more elements than the bound
// above, or the script call that asked ran out of time while it looked.
// The look visits each container once, however often it is held. Only
// the outermost walk looks; the copies it makes of nested containers are
// already known to end.
bool CCContainerWalkEnds(const CCObject* root, const char* operation);

// Marks a copy in progress on this thread, so that the copies of nested
// containers do not look again.
class CCContainerCopyScope {
public:
    CCContainerCopyScope();
    ~CCContainerCopyScope();
    CCContainerCopyScope(const CCContainerCopyScope&) = delete;
    CCContainerCopyScope& operator=(const CCContainerCopyScope&) = delete;
};

NS_CC_END

#endif
