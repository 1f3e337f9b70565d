#ifndef TALVO2D_SUPPORT_PACKAGEMEMORY_H
#define TALVO2D_SUPPORT_PACKAGEMEMORY_H

// What a package makes through the engine, counted against a budget of
// its own. The script layer opens an account per package and makes it the
// active one on the main thread while the package's code runs; the engine
// charges what it allocates then (objects, string contents, texture
// pixels) to the object that holds it, and the charge is given back when
// that object goes, whichever package is running by then. Objects made
// with no account active (the engine's own, the loader thread's) are not
// counted.

#include <cstddef>
#include <functional>
#include <vector>

namespace talvo2d {

class PackageMemory {
public:
    // What one engine object costs beyond its contents when the size of the
    // object it is part of is not known (one not made by new: a member, a
    // local).
    static const size_t kObjectBytes = 128;

    // A new account of at most limit bytes. overBudget runs once, on the
    // thread that charged past the limit, outside any lock.
    static int openAccount(size_t limit, std::function<void()> overBudget);
    // No more calls of overBudget; what the account still holds stays
    // counted until it is given back.
    static void closeAccount(int account);
    // Bytes charged to the account and not yet given back (0 once it is
    // closed and empty).
    static size_t used(int account);
    // The most the account held at once so far (0 once it is gone).
    static size_t peak(int account);
    // All accounts together (benches).
    static size_t usedByAll();

    // The account charges on this thread go to (0: none); returns the one
    // before, to be put back.
    static int setActive(int account);
    // The account charges on this thread go to now (0: none).
    static int active();

    // Adds bytes to what the holder costs the active account (nothing
    // when none is active on this thread).
    static void charge(const void* holder, size_t bytes);
    // Gives back everything charged for the holder (it is going).
    static void release(const void* holder);

    // charge() for an engine object as it is made, of its size (the whole
    // allocation of the class it is part of): the account also lists it
    // among the objects its package made, which the package's stop looks
    // at (objectsOf). Nothing when no account is active on this thread.
    static void chargeObject(const void* object, size_t bytes = kObjectBytes);

    // A block the engine allocates for a package's object and frees with it
    // (a particle system's arrays, a decoded picture's pixels, a movie's
    // bitmaps): charged to the active account by the block's own address
    // as it is allocated, given back as it is freed, whichever package runs
    // then. Nothing when no account is active on this thread, or for null.
    static void chargeBlock(const void* block, size_t bytes) { charge(block, bytes); }
    static void releaseBlock(const void* block) { if (block) release(block); }
    // calloc, realloc and free of such blocks (null when there is no memory,
    // the block given to realloc left as it was). A block from these goes
    // back through freeBlock only: large ones are mapped for themselves, so
    // that what a stopped package held goes back to the system.
    static void* callocBlock(size_t count, size_t size);
    static void* reallocBlock(void* block, size_t bytes);
    static void freeBlock(void* block);
    // The engine objects made while the account was active that are still
    // alive, in no particular order (none once the account is gone).
    static std::vector<const void*> objectsOf(int account);
    // How many of them there are.
    static size_t objectCountOf(int account);
    // The account that lists the object among the objects its package
    // made (0: none). The object is only looked up, never read: any
    // address may be asked about.
    static int accountOf(const void* object);

    // The account's engine objects still alive, each with what it costs
    // (its object and what was charged to it since), in no particular order.
    struct Held {
        const void* object;
        size_t bytes;
    };
    static std::vector<Held> heldBy(int account);

    // What the host makes for itself while a package's code runs (a shared
    // cache or pool made on first use, which outlives every package) is no
    // package's: while one of these lives, this thread charges no account.
    class Unaccounted {
    public:
        Unaccounted() : m_before(setActive(0)) {}
        ~Unaccounted() { setActive(m_before); }
        Unaccounted(const Unaccounted&) = delete;
        Unaccounted& operator=(const Unaccounted&) = delete;

    private:
        int m_before;
    };

    // Sets what the holder costs the account, more or less than before,
    // whichever account is active: for holders whose contents grow and
    // shrink (a playing movie's heap) and that refuse their own growth
    // instead of having the package stopped. False, with nothing changed,
    // when a rise would take the account past its limit or the account is
    // closed; 0 gives everything back.
    static bool setCharge(int account, const void* holder, size_t bytes);

private:
    static void chargeAs(const void* holder, size_t bytes, bool object);
};

}  // namespace talvo2d

#endif
