#ifndef TALVO2D_COCOA_CCCONTAINERWALK_H
#define TALVO2D_COCOA_CCCONTAINERWALK_H

#include "cocoa/CCObject.h"

NS_CC_BEGIN

// Containers are walked element by element when they are copied or
// written out. A script can put an array into itself (directly or through
// other arrays and dictionaries), and such a walk would never end; so
// would one through a chain nested deeper than this.
enum { kCCContainerDepthLimit = 256 };

// Whether walking the container's elements ends: false (after refusing
// with a line naming the operation) when it contains itself or is nested
// too deeply. Only the outermost walk looks; the copies it makes of
// nested containers are already known to end.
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
