#ifndef TALVO2D_SUPPORT_NESTINGLIMIT_H
#define TALVO2D_SUPPORT_NESTINGLIMIT_H

#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

// How deep a package may nest what the engine later walks on the stack:
// children in nodes (with the scenes a transition draws and the sprite a
// render texture draws, levels as children are), actions inside actions,
// containers inside containers. Each kind is checked where its nesting is made (or, for
// containers, which have no link to what holds them, before each walk)
// and refused past this many levels, so that every walk that recurses
// fits the stack the host always has, the sanitizers' larger frames
// included. The packages we ship and the example nest fewer than 20
// levels; a thousand leaves them fifty times that, while the deepest
// walk (drawing a chain of nodes) stays well inside a main thread's stack.
enum { kNestingDepthLimit = 1000 };

NS_CC_END

#endif
