#ifndef TALVO2D_SUPPORT_FRAMEBUDGET_H
#define TALVO2D_SUPPORT_FRAMEBUDGET_H

#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

// What one frame's engine work may cost in CPU time. A package can make
// the engine's own walks (visiting and drawing its nodes, entering and
// leaving, stepping its actions, its transitions) cost any amount of
// time through shapes no depth or cycle check counts: one node drawn
// through many render textures, one action stepped through many
// spawns. No script runs there, so no script budget sees it. Each such
// walk asks frameBudgetSpent() between pieces of work; once it says yes
// the walk does no more of the frame's work and returns, and the package
// is stopped over its budget when the frame ends, as a script over its
// budget is.
//
// Cheap enough to ask for every node visited and every action stepped:
// a monotonic clock is read every few asks, and the thread's CPU clock
// (a system call) only once that wall time alone could have spent the
// budget. Once the answer is yes it stays yes until the frame ends.
// False outside a frame and when no budget is set.
bool frameBudgetSpent();

// The CPU seconds one frame's engine work may take; 0, the default, sets
// no bound. The host sets it from its settings.
void setFrameBudget(double seconds);
double frameBudget();

// The frame's work starts on the calling thread (the director, at the
// start of each frame): the budget is measured from here.
void frameWorkBegins();
// It ends: true when the budget was spent (someone's ask said yes).
bool frameWorkEnds();
// Whether a frame's work is being measured on the calling thread.
bool frameWorkRunning();

// Where the budget reads time: null, the thread's own CPU clock and the
// monotonic clock. Tests set a clock they move themselves (returning the
// same seconds for both), so that whether a frame goes over depends on the
// work and never on the machine.
using FrameBudgetClock = double (*)();
void setFrameBudgetClock(FrameBudgetClock clock);

NS_CC_END

#endif
