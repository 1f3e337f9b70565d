#ifndef TALVO_ENGINE_ENGINEHOST_H
#define TALVO_ENGINE_ENGINEHOST_H

// The engine's life in a process, written once: the GL view it draws
// into, the director on that view, the interpreter each package runs in
// and the teardown. The home screen's wallpaper view, the application's
// preview, talvo-run and the tests all start and end the engine here, so
// that each does it in the same order.

#include "Foundation/PathPolicy.h"

#include <cstdint>
#include <string>
#include <vector>

namespace talvo2d {
class CCLuaEngine;
class EAGLView;
}  // namespace talvo2d

class EngineHost {
public:
    // GL_DEPTH24_STENCIL8_OES: SWF masks draw into the stencil buffer and
    // do nothing without one.
    static const unsigned kDepthStencil = 0x88F0;

    // The GL view the engine draws into: the screen's size, RGBA8, with
    // the given depth buffer. Retained for the caller (releaseGLView
    // frees it); null when no view could be made.
    static talvo2d::EAGLView* makeGLView(unsigned depthFormat = kDepthStencil);
    // Frees a view made by makeGLView and clears the pointer. Freeing a
    // GL view may leave no context current: the engine that still runs
    // (another view's) gets its own back.
    static void releaseGLView(talvo2d::EAGLView*& view);

    // The director on the engine's view, at the packages' design size
    // (640 x 960 points, no border).
    static void connectDirector();
    // For programs without a window: the view sized from the platform
    // view, the director on it, and the view laid out once.
    static void connectHeadless(talvo2d::EAGLView* view);

    // Makes the director's owner the given object and marks the engine
    // running; whatever ran before was ended by the caller.
    static void claim(uintptr_t owner);
    // Whether an engine runs (claimed and not ended).
    static bool running();
    // Whether the running engine was claimed by that owner. Asked without
    // building a director when none runs.
    static bool ownedBy(uintptr_t owner);

    // The application's preview: each frame watched with the home
    // screen's bound (talvo.frame_loop_limit_ms), from its start to its
    // end; a frame past it stops the package that plays as the frame
    // ends, and the application goes on (LuaBudget::FrameWatchExpiry).
    // The engine's end stops the watch.
    // Each preview frame ends with its own drawing drawn (the page reads
    // it back as it is presented: the wait is the frame's, in its budget),
    // and a stop's wait for the package's drawing is watched as a frame.
    static void watchPreviewFrames();
    // Undoes what watchPreviewFrames set beside the watch (the view's
    // end stops the watch itself).
    static void unwatchPreviewFrames();
    // Stops the package that plays over a budget, as a script over its
    // budget is stopped: "[LUA BUDGET] package stopped: REASON (package
    // ID)", its problem reported, its session's stop after the frame.
    // False when no package plays.
    static bool stopPlayingPackage(const std::string& reason);

    // Ends the engine, in this order: the director at once (its scenes
    // and caches), then the SWF manager, then the script engine manager
    // with the interpreter.
    static void end();
    // The same without a director: the SWF manager, then the script
    // engine manager with the interpreter.
    static void endScripts();

    // A new interpreter with the engine's Lua packages, each opened once
    // (the interpreter opens the engine's own; the SWF node's and the
    // system's are added here), installed as the script engine in place
    // of the one before. The frames from here on are held to the frame's
    // CPU budget (talvo.frame_cpu_limit_ms): one that goes over it stops
    // the package that plays, as a script over its budget does.
    static talvo2d::CCLuaEngine* openPackageState();

    // What scripts and movies may read from now on: the path policy's
    // read set, whose roots are the SWF player's load roots too.
    static void useReadSet(const sdk::ReadSet& set);
    // Fixes the folders of one package: its read set (sdk::packageReadSet,
    // from its configuration's references) for scripts and movies, and its
    // data folder (made when missing) as the one writable folder. Nothing
    // else of the engine changes: trying the next package's configuration
    // while another plays leaves that one its caches and file lookups.
    static void usePackage(const std::string& packagesRoot, const std::string& id,
                           const std::vector<std::string>& references);
    // Empties every cache keyed by file name (textures, sprite frames,
    // animations, bitmap-font configurations): caches answer by name
    // before any roots check, so a name one package filled would hand the
    // next one that package's picture. The file utilities' lookups (search
    // paths, resolution order, lookup table) and their answers are the
    // host's state, which HostEngineState gives back at the stop.
    static void resetFileCaches();
    // A package's session is over and its last code (exit handlers,
    // finalizers) has run: what it left under a name goes. (The home
    // screen counts it as worked on until the end of its stop:
    // PackageCrashGuard.)
    static void packageClosed();
};

#endif
