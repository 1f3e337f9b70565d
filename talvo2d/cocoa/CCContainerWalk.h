#ifndef TALVO2D_COCOA_CCCONTAINERWALK_H
#define TALVO2D_COCOA_CCCONTAINERWALK_H

#include "cocoa/CCObject.h"

#include <vector>

NS_CC_BEGIN

// Containers are walked element by element, along every path, when they
// are copied or written out, and actions part by part when they are
// copied or reversed. A script can put an array into itself (directly or
// through other arrays and dictionaries), and such a walk would never
// end; nor would one through a chain nested deeper than the engine's
// nesting limit (support/NestingLimit.h) fit the stack. A part held twice
// by another is walked twice: forty levels of that are a trillion paths
// through 41 objects. So the walk is bounded in visits too: when its
// shared parts would be walked again more than this many times, it is
// refused before it starts.
enum { kCCContainerVisitLimit = 1000000 };

// The one look every such walk is checked with first. Depth first, on a
// stack of its own, each object with parts opened once however often it
// is held. It counts what the walk would visit beyond the first walk
// through each object (an object met again adds every visit below it),
// against the bound above.
enum class CCLookResult { kEnds, kFound, kCircle, kTooDeep, kTooLong, kOutOfTime };
struct CCLook {
    // Lists the parts of object into out (cleared first), and says
    // whether it has parts of its own (a leaf is not opened).
    bool (*partsOf)(const CCObject* object, std::vector<const CCObject*>& out);
    // A path of more objects with parts than this is too deep (0: no
    // bound; the walk then loops where it nests).
    unsigned depthLimit = 0;
    // An object whose meeting ends the look with kFound (null: none).
    const CCObject* wanted = nullptr;
    // More distinct objects with parts than this is too long (0: no bound
    // but the visits').
    unsigned long long openedLimit = 0;
    // Whether the visits a walk would make again count against
    // kCCContainerVisitLimit. A look for wanted alone walks nothing again
    // (what was looked through once holds no wanted), so it is bounded by
    // openedLimit alone.
    bool countsVisitsAgain = true;
};
// Looks below root. Also too long when the script call that asked ran out
// of its time or its package of its memory while it looked (kOutOfTime).
CCLookResult CCLookBelow(const CCObject* root, const CCLook& look);

// Whether walking the container's elements ends in bounded work: false
// (after refusing with a line naming the operation) when it contains
// itself, is nested too deeply, would visit its shared parts again more
// than the bound above, or the script call that asked ran out of time
// while it looked. Only the outermost walk looks; the copies it makes of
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
