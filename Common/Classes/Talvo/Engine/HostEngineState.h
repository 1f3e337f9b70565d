#ifndef TALVO_ENGINE_HOSTENGINESTATE_H
#define TALVO_ENGINE_HOSTENGINESTATE_H

// The engine state a package's scripts can change and the host set before
// any package ran: everything a script reaches on a shared object or a
// class static.
// - the director: pause, statistics, projection, depth test, content
//   scale, animation interval, notification node; the display link's
//   frame interval (the application's animation interval);
// - its scheduler's time scale and targets (updates, priorities, pauses);
// - the touch dispatcher's switch and handlers; what a request to end the
//   director does;
// - the GL view: touch delegate, frame and design sizes (and with them the
//   window size and viewport), scissor box;
// - class statics: the textures' default alpha pixel format and the PVR
//   premultiplied flag, the font menu items' font name and size, the
//   scene reader's resolution scale, the movies' script handler; the
//   primitives' colour and point size and the GL matrix stacks;
// - the audio engine's music and effects volumes (as a new engine has
//   them when the host had not started one);
// - the file utilities: search paths, resolution order, filename lookup
//   dictionary, popup notify, and the lookups cached from them.
// Kept once per director, before its first package, and put back each
// time a package stops, so that the next starts as the host set things
// and not as the last package left them.

#include <functional>

namespace talvo2d {
class CCNode;
}  // namespace talvo2d

class HostEngineState {
public:
    // Takes the state from the shared objects and class statics, unless it
    // was already taken for this director.
    static void keepOnce();
    // The director ended: the next one is kept afresh.
    static void forget();
    // Puts the kept state back (nothing when none is kept), and leaves the
    // caller's GL context current. A notification node the package set is
    // handed to letGo, then released.
    static void restore(const std::function<void(talvo2d::CCNode*)>& letGo);
};

#endif
