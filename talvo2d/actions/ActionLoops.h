#ifndef TALVO2D_ACTIONS_ACTIONLOOPS_H
#define TALVO2D_ACTIONS_ACTIONLOOPS_H

#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

class CCAction;

// Actions that run other actions (sequences, spawns, repeats, eases,
// speed, reversed time, targeted actions, amplitude wrappers) can be
// given their parts again by a script. A part that already runs the
// action it is given to closes a loop: every start and step would run
// itself again without end. This says whether candidate is self or runs
// it at any depth, and refuses (a script error inside a script call, a
// log line elsewhere) when it does; who names the caller. Only an action
// some other action holds can be reached from a part, so the parts of
// one nothing holds are not looked through: building a chain link by
// link looks at nothing. Otherwise the look opens each action once,
// however often it is held (a part held twice at every level is one
// action to look through, not one per path), and is bounded (the bound of
// cocoa/CCContainerWalk.h on the distinct actions it opens, and the script
// call's deadline); a look that reaches its bound refuses: it never
// answers "no loop" for what it did not see.
bool closesActionLoop(CCAction* candidate, CCAction* self, const char* who);
// Whether root is part or holds it at any depth, by the same bounded look:
// true also when the look reached its bound or the script call's deadline
// (not known to be apart). Refuses nothing.
bool actionRunsPart(CCAction* root, CCAction* part);
// Actions nest on the stack when they run, are copied or reversed: the
// parts one and two (two may be null) given to self must keep self within
// the engine's nesting limit (support/NestingLimit.h). Refuses, naming the
// limit, when they would not, or when self is already a part of another
// action and the new parts would make it deeper than it was (what holds
// it counted its depth then, and cannot be told); otherwise records
// self's depth and marks the parts as held. who names the caller.
//
// A level is what costs the stack: every action that runs another counts
// one, except a sequence or spawn held by a sequence or spawn. Those are
// stepped, copied and reversed by a loop once they nest deeply (see
// ActionComposites.h), so that a list chained from the left, which nests
// once per element, is as deep as its deepest element and a list of any
// length plays as it was chained.
bool nestingRefused(CCAction* self, CCAction* one, CCAction* two, const char* who);
// A copy or a reversal makes one new action per path through the parts:
// an action held twice is copied twice, and forty levels of that are a
// trillion copies of 41 actions. Whether copying or reversing root ends in
// bounded work: false (after refusing with a line naming the operation)
// when its parts run it, when its shared parts would be walked again
// more times over than the bound of container walks, with the same look
// (cocoa/CCContainerWalk.h), or when the script call that asked ran out
// of time while it looked. The look opens each action once, however
// often it is held. Inside an
// ActionWalkScope it says yes at once: the outermost copy or reversal has
// looked at everything below it.
bool actionWalkEnds(CCAction* root, const char* operation);
class ActionWalkScope {
public:
    ActionWalkScope();
    ~ActionWalkScope();
    ActionWalkScope(const ActionWalkScope&) = delete;
    ActionWalkScope& operator=(const ActionWalkScope&) = delete;
};
// Actions the check has looked at since the process started: a count
// the tests read to see that building a long chain does not walk it
// again at every link.
unsigned long long actionLoopVisits();

NS_CC_END

#endif
