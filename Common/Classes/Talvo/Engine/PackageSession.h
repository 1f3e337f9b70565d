#ifndef TALVO_ENGINE_PACKAGESESSION_H
#define TALVO_ENGINE_PACKAGESESSION_H

// One package's time on the engine, from its start to its stop, and the
// one place that undoes it. The start takes the engine as the host set it
// (HostEngineState: the director, scheduler, touch dispatcher, GL view
// and the rest; the scene stack) and opens the package's interpreter in
// the package's folders; the stop gives all of it back and takes with it
// what the package opened: its interpreter (its files, the objects it
// held, its finalizers), its scheduled functions, actions, observers,
// sounds and scenes. The running scene's exit and cleanup reach the
// package's own handlers first, under the close's budget, and what the
// close autoreleases goes with it. A request to end the director, by
// popping the last scene or by CCDirector:endToLua, stops the package
// that made it and nothing else.
//
// What the host set is taken once per director: a director that ended
// (by EngineHost::end or directly) is never given another's state.

#include "Foundation/PathPolicy.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sdk {
class GLDrawnMark;
}  // namespace sdk

namespace talvo2d {
class CCArray;
class CCLuaEngine;
class CCNode;
}  // namespace talvo2d

class PackageSession {
public:
    // What a package reads and writes: the path policy's (and the SWF
    // player's) read roots and the one writable folder.
    struct Folders {
        sdk::ReadSet read;
        std::string writable;
        // The folders in force now.
        static Folders current();
        // Makes them the folders in force.
        void use() const;
    };

    // Puts the folders in force back when it goes: a package whose start
    // fails leaves the playing one (or the host) its own folders.
    class FolderScope {
    public:
        FolderScope() : m_saved(Folders::current()) {}
        ~FolderScope() { m_saved.use(); }
        FolderScope(const FolderScope&) = delete;
        FolderScope& operator=(const FolderScope&) = delete;

    private:
        Folders m_saved;
    };

    // What the last stop cost and what it gave back, for the log and the
    // benches.
    struct CloseFigures {
        double ms = 0;            // the whole stop, wall time
        double drawingMs = 0;     // of which the wait for the drawing it queued
        double drawingCpuMs = 0;  // what the driver's threads spent on it meanwhile
        // The driver's time its close waited for at its looks, charged to it
        // there; and what its drawing cost the driver after its last look,
        // drawn in the stop's wait.
        double closeDriverMs = 0;
        double leftDriverMs = 0;
        // How its close kept the main thread from its frame loop past the
        // close's time, when it did ("" when not); and whether its budget's
        // stop had said so already.
        std::string closeAway;
        bool saidStopped = false;
        // The most the package held at once, its close included, each as its
        // limit judged it: its engine memory (lua.engine_memory_limit) and
        // its Lua memory (lua.memory_limit).
        size_t engineBytes = 0;
        size_t luaBytes = 0;
        size_t freeBytes = 0;     // what the allocator kept free once the package's memory went
        bool trimmed = false;     // whether the allocator was asked to give pages back
        unsigned int objectsReleased = 0;     // objects it made that were still held, let go
        unsigned int targetsUnscheduled = 0;  // of its objects, those a scheduler still called
        unsigned int objectsLeft = 0;         // objects it made still alive after the collection
        std::string held;                     // what its account still holds, by class ("" when nothing)
    };

    PackageSession();
    ~PackageSession();
    PackageSession(const PackageSession&) = delete;
    PackageSession& operator=(const PackageSession&) = delete;

    // Starts package id in folders (made the folders in force): takes the
    // host's engine state if this director's is not taken yet, then opens
    // the package's interpreter and installs it as the script engine. The
    // session before must be stopped.
    talvo2d::CCLuaEngine* start(const std::string& id, const Folders& folders);
    // What the screen shows after a stop until something replaces its
    // scene: the package's last frame, held in the frame buffer (nothing
    // drawn over it), or whatever the next scene draws: at a switch the
    // next package replaces the scene before any frame, and after the
    // engine's end none comes.
    enum class AfterStop { LastFrame, Replaced };
    // Stops the package, if one plays; see above. Runs in the package's own
    // folders (what its last events read and save is its own); the folders
    // in force before are put back after.
    void stop(AfterStop after = AfterStop::LastFrame);

    bool playing() const { return m_playing; }
    // The id of the package that plays, or "" when none does.
    const std::string& id() const { return m_id; }
    const CloseFigures& lastClose() const { return m_lastClose; }

    // When the allocator keeps more than this free once a stopped package's
    // memory went (the process holds that much more than its live heap),
    // the stop has it give back its free pages beyond kKeptReserve; below it the pages stay for
    // the next package, whose start reuses them instead of faulting them
    // in again. The default package's stops leave 5 to 20 MiB free, a
    // package of 10,000 nodes about 20, one that drew text in 190 fonts 22,
    // one that held 224 MiB about 260 (bench_switch_nodes prints the
    // first ones); 32 MiB leaves those alone and keeps what a stop leaves
    // the next package under the 50 MB the host holds to after any
    // package, whatever its stop frees.
    // Process-wide; the benches set it (0: every stop gives its pages back).
    static void setTrimMargin(size_t bytes);
    static size_t trimMargin();
    static const size_t kDefaultTrimMargin = size_t(32) << 20;
    // What such a stop keeps of the free pages at the heap's top (the rest
    // is given back): a later start of a large package takes them again
    // without faulting them in, and the process still holds well under
    // 50 MB more than a control once a heavy package stopped.
    static const size_t kKeptReserve = size_t(40) << 20;

    // Where the host's watch looks at its frames only (the application's
    // preview), the stop (from its first line: the close, and the wait for
    // the stopping package's drawing) is watched as a frame is: past the watch's bound it is said and charged
    // to that package, at twice the bound the process ends with that
    // package's crash marker. The home screen's watch looks at everything
    // its main thread does, the stop included. Process-wide.
    static void watchDrawingWaits(bool watched);

    // The engine ends (EngineHost::end): the package that plays stops
    // first, as at a switch.
    static void stopPlaying();
    // The engine ended (EngineHost::end): what the host set is taken
    // afresh from the next director.
    static void engineEnded();

private:
    // The host's state (once per director), then the package's interpreter.
    void takeHostState();
    // Lets go of what is left of the objects the account's package made,
    // whoever holds them; adds the figures and what the account still
    // holds after it.
    static void collectObjects(int account, CloseFigures& figures);
    // The stopped package's memory, freed by its collection, given back to
    // the system when the allocator keeps far more free than the process
    // uses, before the next package's marker is set; says so in the
    // figures.
    static void giveBackStoppedPackagesMemory(CloseFigures& figures);
    // Waits for the drawing of the stopping package's frame in flight
    // (counted in that frame's budget), before its close begins: the close
    // is measured from a driver with nothing of its frames left.
    static void finishFrameInFlight(const std::string& id);
    // Finishes the stopped package's GL work: waits for the driver to draw
    // all its close queued, however long, and charges it to the package
    // against its close's budget (closeSeconds; 0: none); takes the
    // package's count of the driver's work, so that nothing of it is the
    // next package's.
    static void finishDrawing(const std::string& id, double closeSeconds, CloseFigures& figures);
    // A wait for its drawing this long is said in the log.
    static constexpr double kLongDrawingWaitMs = 100;
    // The stop's wait for the driver is made in pieces this long, each
    // with a fence of its own: one wait the driver never ends would hide
    // nothing from the watch, but a piece lets the log say it goes on.
    static constexpr double kDrawingWaitPieceSeconds = 5;
    // The walk over what a package registered through a node of a scene:
    // the node, its children and the scenes a transition holds, at any
    // depth, lose their script handlers and updates, and each layer among
    // them its place in every dispatcher (touch, keypad, gesture,
    // accelerometer), whether it still runs or not. It reaches the host's
    // own nodes a package gave handlers or input to, which are of no
    // package's account; what the package made is let go by its account
    // (forgetRegistrationsOf), in a scene or not.
    static void forgetRegistrations(talvo2d::CCNode* node);
    // What the account's objects are registered with that outlives a
    // package (the touch, keypad, gesture and accelerometer dispatchers,
    // the SWF player's stage list) lets go of them, whether they are in a
    // scene or not: the scenes' walk finds only what is in them.
    static void forgetRegistrationsOf(int account);

    bool m_playing = false;
    std::string m_id;
    Folders m_folders;
    CloseFigures m_lastClose;
};

#endif
