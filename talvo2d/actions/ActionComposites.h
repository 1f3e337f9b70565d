#ifndef TALVO2D_ACTIONS_ACTIONCOMPOSITES_H
#define TALVO2D_ACTIONS_ACTIONCOMPOSITES_H

#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

class CCAction;
class CCActionInterval;
class CCNode;
class CCObject;
class CCZone;

// Sequences and spawns hold sequences and spawns: a list chained from the
// left is one inside the next once per element, and a script may chain
// them any way it likes, as deep as it likes (the nesting rule counts no
// level for them, see ActionLoops.h). Stepped by calls, a long list would
// nest a call per element. So a sequence's or spawn's update, stop and a
// spawn's start go one of two roads. While few sequences and spawns are
// stepping on the stack, the direct road: CCSequence's and CCSpawn's own
// methods call their parts as straight code does. Past that, the deep
// road: a loop here keeps the nested sequences and spawns on a list of its
// own, running what each call does written out as stages. Both make the
// same calls in the same order, with the same times, and ask the frame's
// budget at the same places (tests/actions/test_composite_roads.cpp plays
// trees both ways):
// - a sequence's or spawn's update asks before it calls any part, and
//   once it has begun it calls them all, so what it keeps (the part a
//   sequence stepped last) matches what ran;
// - a spawn's start asks before it starts any part; cut there, it starts
//   none, and its first update that is not cut starts them, so a start is
//   never cut halfway and no part is updated that its spawn did not start;
// - a stop asks nothing: it stops what its composite started.
// Copying and reversing go down such a list always.
//
// Down a list chained from the left, each step passes its time through
// every sequence above the running part, each of which hands it on to the
// part it stepped last. The deep road follows those levels in one tight
// loop, reading each sequence where it stands (no call, no entry on its
// list per level), and asks and computes at each what the sequence's own
// update would. It cannot skip them: a part's time is its parents' 32-bit
// times divided level by level, and a time worked out for the running part
// in one go lands some frames in its neighbour.
//
// Actions run on the main thread only.
class CompositeSteps {
public:
    // Sequences and spawns stepping directly at once, past which the next
    // one steps by the loop.
    enum { kDirectDepth = 48 };
    static bool goDeep() { return s_direct.count >= kDirectDepth; }
    // Counts one sequence or spawn stepping directly for its lifetime, and
    // puts it on the record of what is being stepped (ActionSteps.h).
    // Made only while goDeep() is false: one that is past the direct
    // road's depth takes the deep road instead.
    class Direct {
    public:
        explicit Direct(CCAction* stepping = nullptr)
        {
            s_direct.stepping[s_direct.count] = stepping;
            ++s_direct.count;
        }
        ~Direct() { --s_direct.count; }
        Direct(const Direct&) = delete;
        Direct& operator=(const Direct&) = delete;
    };
    // The sequences and spawns stepping directly, outermost first.
    static int directCount() { return static_cast<int>(s_direct.count); }
    static CCAction* directStep(int index) { return s_direct.stepping[index]; }

    // The deep road: CCSequence's and CCSpawn's update and stop, and a
    // spawn's startWithTarget, by the loop.
    static void updateDeep(CCActionInterval* composite, float t);
    static void stopDeep(CCActionInterval* composite);
    static void startDeep(CCActionInterval* spawn, CCNode* target);

    // A sequence's or spawn's copyWithZone and reverse, refused (null) as
    // actionWalkEnds refuses (ActionLoops.h).
    static CCObject* copy(CCActionInterval* composite, CCZone* zone, const char* operation);
    static CCActionInterval* reverse(CCActionInterval* composite, const char* operation);

private:
    // One object, so that the count and the list are reached from one
    // address.
    struct DirectSteps {
        long count;
        CCAction* stepping[kDirectDepth];
    };
    static DirectSteps s_direct;
};

NS_CC_END

#endif
