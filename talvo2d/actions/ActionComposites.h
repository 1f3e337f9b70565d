#ifndef TALVO2D_ACTIONS_ACTIONCOMPOSITES_H
#define TALVO2D_ACTIONS_ACTIONCOMPOSITES_H

#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

class CCActionInterval;
class CCNode;
class CCObject;
class CCZone;

// Sequences and spawns hold sequences and spawns: a list chained from the
// left is one inside the next once per element, and a script may chain
// them any way it likes, as deep as it likes (the nesting rule counts no
// level for them, see ActionLoops.h). Stepped by calls, a long list would
// nest a call per element. So what one call of a sequence or spawn does
// (its update, its stop, a spawn's start) is written once, as a step over
// a record of that call, and two roads run it: while few sequences and
// spawns are stepping on the stack, each makes its parts' calls directly;
// past that, a loop keeps the nested sequences and spawns on a list of its
// own and makes the same calls, in the same order, with the same times,
// asking the frame's budget at the same places. Copying and reversing go
// down such a list always.
//
// Actions run on the main thread only.
class CompositeSteps {
public:
    // Sequences and spawns stepping directly at once, past which the next
    // one steps by the loop.
    enum { kDirectDepth = 48 };
    static bool goDeep() { return s_direct >= kDirectDepth; }
    // Counts one stepping directly for its lifetime.
    class Direct {
    public:
        Direct() { ++s_direct; }
        ~Direct() { --s_direct; }
        Direct(const Direct&) = delete;
        Direct& operator=(const Direct&) = delete;
    };

    // CCSequence's and CCSpawn's update and stop, and a spawn's
    // startWithTarget (a sequence's starts no part), by whichever road.
    static void update(CCActionInterval* composite, float t);
    static void stop(CCActionInterval* composite);
    static void start(CCActionInterval* spawn, CCNode* target);

    // A sequence's or spawn's copyWithZone and reverse, refused (null) as
    // actionWalkEnds refuses (ActionLoops.h).
    static CCObject* copy(CCActionInterval* composite, CCZone* zone, const char* operation);
    static CCActionInterval* reverse(CCActionInterval* composite, const char* operation);

private:
    static int s_direct;
};

NS_CC_END

#endif
