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
// nest a call per element. So a sequence or spawn calls its parts
// directly, as their code in CCActionInterval.cpp reads, while few of
// them are stepping on the stack; past that it hands its step to a loop
// that keeps the nested sequences and spawns on a list of its own and
// makes the same calls, in the same order, with the same times. Copying
// and reversing go down such a list always.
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

    // What CCSequence's and CCSpawn's update, stop and (a spawn's)
    // startWithTarget do, by the loop.
    static void updateDeep(CCActionInterval* composite, float t);
    static void stopDeep(CCActionInterval* composite);
    static void startDeep(CCActionInterval* spawn, CCNode* target);

    // A sequence's or spawn's copyWithZone and reverse, refused (null) as
    // actionWalkEnds refuses (ActionLoops.h).
    static CCObject* copy(CCActionInterval* composite, CCZone* zone, const char* operation);
    static CCActionInterval* reverse(CCActionInterval* composite, const char* operation);

private:
    static int s_direct;
};

NS_CC_END

#endif
