#ifndef TALVO2D_SUPPORT_PACKAGEMEMORY_H
#define TALVO2D_SUPPORT_PACKAGEMEMORY_H

// What a package holds in memory, counted against a budget of its own.
// The script layer opens an account per package as it starts. The account
// counts the live blocks of the process's heap made for the package,
// measured at the allocator (sdk/ProcessAllocator/HeapCount.h): every block
// a thread makes while it works for the package (its script calls, its
// frames' update and drawing, the engine's and the movie player's work for
// it, the GL driver's threads while it plays), whatever class asks for
// it, less each such block freed, wherever that happens. The host's and
// the application's own work (their windows, compositors, menus, caches
// made on first use) is not counted. The package's Lua interpreter, which
// has a budget of its own, is left out. Memory outside the heap (a
// hardware driver's copies of textures, buffers and sounds) is charged by
// its holder.
//
// Going over the limit does not refuse the allocation: the account's
// overBudget runs at the next safe point on the main thread (lookAtLimit:
// a script call's end, the interpreter's hook, a frame's start), and the
// package is stopped there. Meanwhile the engine's long loops see the
// heap's watch passed (with their deadline: support/FrameBudget.h, the
// sdk's callDeadlinePassed) and give up their work; the package is stopped
// even if what that work held is freed by the time it is looked at.
//
// The account also lists the engine objects made while it was active on
// the thread (the package's code runs with it active): the package's stop
// finds what is left of them there.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace talvo2d {

class PackageMemory {
public:
    // Where an engine object is listed: a base of every engine object.
    class Listed {
    protected:
        Listed() = default;
        Listed(const Listed&) {}
        Listed& operator=(const Listed&) { return *this; }

    private:
        friend class PackageMemory;
        Listed* m_listPrevious = nullptr;
        Listed* m_listNext = nullptr;
        int m_listAccount = 0;
    };

    // A new account of at most limit bytes, the package that plays from now
    // on (the heap's count starts afresh for it). overBudget runs once, on
    // the main thread at a safe point after the account went past its limit.
    // passedInCall, if given, runs as the allocation that passes the limit
    // is made, on a thread the account is active on: it may only note
    // (set a flag, ask for an interpreter's hook), not allocate or lock.
    static int openAccount(size_t limit, std::function<void()> overBudget,
                           std::function<void()> passedInCall = nullptr);
    // No more calls of overBudget; the heap is no longer counted for it.
    static void closeAccount(int account);
    // Bytes the account holds: the live heap blocks counted for it while it
    // is open, plus what is charged outside the heap (only that once it is
    // closed).
    static size_t used(int account);
    // The most the account held at once so far (0 once it is gone).
    static size_t peak(int account);
    // All accounts together (benches).
    static size_t usedByAll();

    // The account this thread's engine objects are listed under (0: none);
    // returns the one before, to be put back. The thread's heap is counted
    // for it while it is the open account of the package that plays.
    static int setActive(int account);
    // The account active on this thread now (0: none).
    static int active();
    // The open account of the package that plays (0: none).
    static int playing();
    // Whether this thread does the engine's work for the package that
    // plays now (inside a PackageWork, outside the host's work in it).
    static bool workingForPlaying();

    // Runs the overBudget of the newest open account if it went past its
    // limit since (once), whether or not it holds that much still. On the
    // main thread, where nothing is half done.
    static void lookAtLimit();

    // Memory outside the heap that the holder keeps for a package (a
    // hardware driver's copy): sets what it costs, replacing what was
    // charged for it before. A holder is charged to the account active
    // when it was first charged, whichever account is active later;
    // nothing when there was none. 0 gives everything back.
    static void chargeOutsideHeap(const void* holder, size_t bytes);
    static void releaseOutsideHeap(const void* holder);
    // A software rasteriser keeps its copies in the process's heap, where
    // the allocator counts them: the charges above are then not made.
    static void setDriverCopiesInHeap(bool inHeap);

    // calloc, realloc and free of a package's large arrays (a particle
    // system's, an atlas's quads): made once and freed together at its
    // stop. Those from 128 KiB on are mapped for themselves, so that they
    // go back to the system as they are freed and leave no high-water mark
    // in the heap for the next package; they are counted as heap all the
    // same. A block from these goes back through freeBlock only; realloc
    // leaves the block given as it was when it fails.
    static void* callocBlock(size_t count, size_t size);
    static void* reallocBlock(void* block, size_t bytes);
    static void freeBlock(void* block);

    // Whether the account can take bytes more without passing its limit
    // (for holders that refuse their own growth instead of having the
    // package stopped: a playing movie's heap). True with no account.
    static bool hasRoomFor(int account, size_t bytes);

    // An engine object as it is made: listed under the account active on
    // this thread, if any. Taken off the list as it goes.
    static void listObject(Listed* object);
    static void unlistObject(Listed* object) {
        if (object->m_listAccount != 0) unlist(object);
    }

    // The engine objects listed under the account that are still alive,
    // newest first (none once the account is gone).
    static std::vector<const void*> objectsOf(int account);
    // How many of them there are.
    static size_t objectCountOf(int account);
    // The account that lists the engine object (0: none). The object must
    // be alive.
    static int accountOf(const void* object);

    // The engine's work for the package that plays outside its script
    // calls (its frames' update and drawing): the thread's heap is counted
    // for it while one of these lives, as in its calls. Objects made meanwhile
    // are listed as before (a call inside lists its own).
    class PackageWork {
    public:
        PackageWork();
        ~PackageWork();
        PackageWork(const PackageWork&) = delete;
        PackageWork& operator=(const PackageWork&) = delete;

    private:
        bool m_before;
    };

    // The host's own work inside a package's call or frame (a shared cache
    // or pool made on first use, which outlives every package; a frame the
    // application reads back for its page): while one of these lives, this
    // thread lists no object under an account and its heap is not counted.
    class HostWork {
    public:
        HostWork();
        ~HostWork();
        HostWork(const HostWork&) = delete;
        HostWork& operator=(const HostWork&) = delete;

    private:
        int m_before;
        bool m_beforeWork;
    };

private:
    static void unlist(Listed* object);
};

}  // namespace talvo2d

#endif
