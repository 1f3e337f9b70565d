#ifndef TALVO2D_ACTIONS_ACTIONLOOPS_H
#define TALVO2D_ACTIONS_ACTIONLOOPS_H

#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

class CCAction;

// Actions that run other actions (sequences, spawns, repeats, eases,
// speed, reversed time, targeted actions, amplitude wrappers) can be
// given their parts again by a script. A part that already runs the
// action it is given to closes a loop: every start and step would run
// itself again until the stack is gone. This says whether candidate is
// self or runs it at any depth, and refuses (a script error inside a
// script call, a log line elsewhere) when it does; who names the caller.
bool closesActionLoop(CCAction* candidate, CCAction* self, const char* who);
// Actions nest on the stack when they run, are copied or reversed: the
// parts one and two (two may be null) given to self must keep self within
// the engine's nesting limit (support/NestingLimit.h). Refuses, naming the
// limit, when they would not, or when self is already a part of another
// action and the new parts would make it deeper than it was (what holds
// it counted its depth then, and cannot be told); otherwise records
// self's depth and marks the parts as held. who names the caller.
bool nestingRefused(CCAction* self, CCAction* one, CCAction* two, const char* who);
// Actions the check has looked at since the process started: a count
// the tests read to see that building a long chain does not walk it
// again at every link.
unsigned long long actionLoopVisits();

NS_CC_END

#endif
