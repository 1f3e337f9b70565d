// talvo-msg: sends the change-wallpaper message to the running wallpaper,
// as the catalogue application does when a live wallpaper is confirmed,
// and prints the reply.
#include "AppSupport/CPDistributedMessagingCenter.h"
#include "Foundation/PackageContract.h"
#include "Foundation/SDKPaths.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    std::string id;
    double timeout = 5;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--device-root" && i + 1 < argc) {
            sdk::setDeviceRoot(argv[++i]);
        } else if (a == "--timeout" && i + 1 < argc) {
            timeout = std::atof(argv[++i]);
        } else if (id.empty() && !a.empty() && a[0] != '-') {
            id = a;
        } else {
            id.clear();
            break;
        }
    }
    if (id.empty() || !(timeout > 0)) {
        std::fprintf(stderr,
                     "usage: talvo-msg [--device-root DIR] [--timeout SECONDS] WALLPAPER_ID\n"
                     "  asks the running wallpaper to show the package WALLPAPER_ID\n");
        return 2;
    }
    NSDictionary request;
    request[sdk::package::kMessageKeyWallpaperID] = NSValue(id);
    NSDictionary reply;
    std::string error;
    const bool sent = CPDistributedMessagingCenter::centerNamed(sdk::package::kMessageCenterName)
                          ->sendMessageAndReceiveReplyName(sdk::package::kMessageChangeWallpaper, request, timeout, &reply, &error);
    // The centre is kept in a process-wide registry; it goes before exit.
    CPDistributedMessagingCenter::purgeCenters();
    if (!sent) {
        std::fprintf(stderr, "talvo-msg: %s\n", error.c_str());
        return 1;
    }
    auto status = reply.find("Status");
    const long value = status != reply.end() ? long(status->second.integerValue()) : -1;
    std::printf("Status %ld\n", value);
    return value == 1 ? 0 : 1;
}
