#ifndef TALVO_ENGINE_HOSTENGINESTATE_H
#define TALVO_ENGINE_HOSTENGINESTATE_H

// The engine state a package's scripts can change and the host set before
// any package ran: the director's pause, statistics, projection, content
// scale and notification node, its scheduler's time scale and the action
// manager's update, the touch dispatcher's switch and the GL view's
// touch delegate, frame and design sizes (and with them the viewport).
// Kept once per director, before its first package, and put back each
// time a package stops, so that the next starts as the host set things
// and not as the last package left them.

#include "cocoa/CCGeometry.h"
#include "platform/CCEGLViewProtocol.h"

#include <functional>

namespace talvo2d {
class CCNode;
class EGLTouchDelegate;
}  // namespace talvo2d

class HostEngineState {
public:
    // Takes the state from the shared director and GL view, unless it was
    // already taken for this director.
    static void keepOnce();
    // The director ended: the next one is kept afresh.
    static void forget();
    // Puts the kept state back (nothing when none is kept). A notification
    // node the package set is handed to letGo, then released.
    static void restore(const std::function<void(talvo2d::CCNode*)>& letGo);
};

#endif
