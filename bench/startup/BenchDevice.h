#ifndef BENCH_STARTUP_BENCHDEVICE_H
#define BENCH_STARTUP_BENCHDEVICE_H

// A device of the bench's own in a temporary folder, holding the
// project's packages, for benches that play a wallpaper in the view in
// their own process: plug-in flavour, stepped clock, log discarded.

#include "Foundation/NSLog.h"
#include "Foundation/SDKClock.h"
#include "Foundation/SDKPaths.h"
#include "Foundation/SDKSettings.h"
#include "platform/CCPlatformMacros.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

// The device root, or empty when it could not be made.
inline std::string makeBenchDevice(const std::string& name) {
    std::string pattern = "/tmp/talvo-bench-" + name + "XXXXXX";
    if (!mkdtemp(&pattern[0])) return std::string();
    const std::string root = pattern;
    if (std::system(("mkdir -p '" + root + "/Documents/Talvo' && cp -r '" + TALVO_PACKAGES_DIR + "/.' '" + root +
                     "/Documents/Talvo/'").c_str()) != 0)
        return std::string();
    sdk::setDeviceRoot(root);
    sdk::setLogSink([](const std::string&) {});
    sdk::Settings::reloadShared();
    if (!sdk::Settings::shared().hasKey("AESDecryptKey"))
        sdk::Settings::shared().setStringForKey("KQPLMNBV3CXZ7RT2YHGD5WAE6JN4PKLQ8MZVB", "AESDecryptKey");
    talvo2d::setPluginFlavour(true);
    sdk::Clock::useSteppedClock();
    return root;
}

#endif
