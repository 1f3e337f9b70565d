#ifndef TALVO2D_COCOA_CCWALKHOLD_H
#define TALVO2D_COCOA_CCWALKHOLD_H

#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

class CCObject;

// Nothing a walk can reach is freed before the walk ends.
//
// The engine's walks (a node's visit and draw, a batch node's transform
// walk, a render texture's visit and draw, the director's walks, a
// scheduler's or an action manager's pass, a dispatch of touches, keys,
// gestures, notifications or the accelerometer) call script overrides and
// callbacks, and hold what they walk by plain pointers: the node being
// drawn, its parent's list, the timer being fired, the manager itself. A
// callback may drop the last reference to any of them. While a hold is
// open on this thread (a walk, or a call into script), an object whose
// last reference goes is finished there: its script handle is cut, so
// the script sees it gone at once, and its count stays at zero
// (CCObject::isFinished), the mark that stops the engine calling anything
// more of it (a script class's forward after a failed override, the
// director's look at the nodes' rates). Its memory, and its destructor,
// wait for the outermost hold to close, as the frame's autorelease pool
// keeps what a script drops until the frame ends. What a walk is walking
// (the node it visits, the scheduler in its pass) it also holds by a
// reference for its length (NodeEventHold, CCObjectKeptAlive), so that
// the walk ends as it would for an object a script still holds.
//
// A finished object that the engine takes back before then (retain, as
// a list's add does: a child whose finished parent a script reached
// through it, added somewhere else) is no longer finished: it is held
// again, by whoever took it, and is not freed at the close.
//
// Each walk opens one for its length:
//
//     CCWalkHold hold;
//
// Opening and closing costs a counter of the thread's; only the close of
// the outermost hold, and only when something was finished meanwhile,
// does more. Holds are per thread: what another thread (the texture
// loader) releases is freed there as before. A package's stop runs
// outside every hold, so that what it lets go is gone before its
// account is read.
namespace walkhold_detail {
struct Walks {
    unsigned int open;  // holds open on this thread
    unsigned int kept;  // slots of finished objects, for the outermost close
};
// The thread's own, a plain value, so that opening is an increment where
// it is made. (Not the initial-exec model: the wallpaper bundle is loaded
// by dlopen, where the static block may have no room left.)
extern __thread Walks t_walks;
void freeKept();
}  // namespace walkhold_detail

class CC_DLL CCWalkHold {
public:
    CCWalkHold() { ++walkhold_detail::t_walks.open; }
    ~CCWalkHold() {
        walkhold_detail::Walks& walks = walkhold_detail::t_walks;
        if (--walks.open == 0 && walks.kept != 0) walkhold_detail::freeKept();
    }
    CCWalkHold(const CCWalkHold&) = delete;
    CCWalkHold& operator=(const CCWalkHold&) = delete;

    // Whether a hold is open on this thread: a last release now finishes
    // the object and keeps it.
    static bool isOpen() { return walkhold_detail::t_walks.open != 0; }
    // Finished objects waiting for the outermost hold to close (tests).
    static unsigned int keptCount();
};

NS_CC_END

#endif
