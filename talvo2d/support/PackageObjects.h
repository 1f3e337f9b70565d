#ifndef TALVO2D_SUPPORT_PACKAGEOBJECTS_H
#define TALVO2D_SUPPORT_PACKAGEOBJECTS_H

// What is left of the engine objects a package made (PackageMemory lists
// them by account), taken back once its stop has given back everything
// else. What holds one of them then is either the package's own leftovers
// (an array that holds itself, a node whose user object holds the node, a
// scheduler entry of a node no scene shows) or something the host keeps
// (the picture still on screen until the next package's replaces it).
// The first kind lets go; the second is left alone.

namespace talvo2d {

class PackageObjects {
public:
    struct Figures {
        unsigned int released = 0;     // objects that went
        unsigned int unscheduled = 0;  // objects the scheduler let go of
        unsigned int left = 0;         // objects still held by what the host keeps
    };

    // Takes every object of the account off the schedulers and the action
    // managers, then has each one that nothing outside the account's
    // objects holds give up what it holds, so that reference cycles among
    // them come apart. What an object holds is what its class declares
    // (CCObject::heldObjects), every reference one engine object counts on
    // another. An object the host holds is kept with everything it
    // reaches. Call it on the thread that made the objects, outside any
    // scheduler or action update.
    static Figures collect(int account);
};

}  // namespace talvo2d

#endif
