/*
 * Builds the target on the first call; later calls return that same object.
 */
#include "TestGL.h"

namespace talvotest {

OffscreenTarget& sharedTarget() {
    static OffscreenTarget* shared = new OffscreenTarget();
    return *shared;
}

}  // namespace talvotest
