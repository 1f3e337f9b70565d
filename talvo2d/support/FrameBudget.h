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
// the clock is read only every so many asks, and once the answer is yes
// it stays yes until the frame ends. False outside a frame and when no
// budget is set.
bool frameBudgetSpent();

NS_CC_END

#endif
