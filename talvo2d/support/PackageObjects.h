#ifndef TALVO2D_SUPPORT_PACKAGEOBJECTS_H
#define TALVO2D_SUPPORT_PACKAGEOBJECTS_H

// What is left of the engine objects a package made (PackageMemory lists
// them by account), taken back once its stop has given back everything
// else. What a package made is its own, whoever appears to hold it (an
// array that holds itself, a node whose user object holds the node, a
// reference a binding handed out that the script cannot give back): each
// one gives up what it holds, and what nothing else holds goes. The host
// makes what it keeps with no account active (the picture of the last
// frame, its shared caches and pools), so none of that is among them.

#include <string>

namespace talvo2d {

class PackageObjects {
public:
    struct Figures {
        unsigned int released = 0;     // objects that went
        unsigned int unscheduled = 0;  // objects the scheduler let go of
        unsigned int left = 0;         // objects still alive after it: held by something nobody thought of
    };

    // Takes every object of the account off the schedulers, the action
    // managers and the notification centre, then has each one give up
    // what it holds (what its class declares: CCObject::heldObjects), so
    // that reference cycles among them come apart. Call it on the thread
    // that made the objects, outside any scheduler or action update.
    static Figures collect(int account);

    // What the account still holds, for the log's one line: objects and
    // bytes, by class, the largest first; "" when nothing.
    static std::string heldSummary(int account);
};

}  // namespace talvo2d

#endif
