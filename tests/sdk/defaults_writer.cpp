// Writes <count> keys "<prefix>N" = N into one defaults domain under the
// given device root; used by the two-process defaults test.
#include "Foundation/NSUserDefaults.h"
#include "Foundation/SDKPaths.h"

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 5) return 2;
    sdk::setDeviceRoot(argv[1]);
    NSUserDefaults* d = (new NSUserDefaults())->initWithSuiteName(argv[2]);
    if (!d) return 3;
    int count = std::atoi(argv[4]);
    int failures = 0;
    for (int i = 0; i < count; ++i)
        if (!d->setIntegerForKey(i, std::string(argv[3]) + std::to_string(i))) ++failures;
    d->release();
    return failures ? 1 : 0;
}
