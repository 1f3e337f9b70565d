// talvo-msg: sends the change-wallpaper message to the running wallpaper,
// as the catalogue application does when a live wallpaper is confirmed,
// and prints the reply. With --choose it tells the running home screen
// what choosing TalvoPapers as the wallpaper in the phone's Settings
// tells it.
#include "AppSupport/CPDistributedMessagingCenter.h"
#include "Foundation/PackageContract.h"
#include "Foundation/SDKPaths.h"
#include "Foundation/SDKSettings.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void usage(FILE* to) {
    std::fprintf(to,
                 "usage: talvo-msg [--device-root DIR] [--timeout SECONDS] WALLPAPER_ID\n"
                 "       talvo-msg [--device-root DIR] [--timeout SECONDS] --choose\n"
                 "  asks the running wallpaper to show the package WALLPAPER_ID\n"
                 "  --choose           chooses TalvoPapers as the running home screen's wallpaper, as the\n"
                 "                     phone's Settings does: the home screen (one with --hooks) updates its\n"
                 "                     wallpaper, and the hook library starts the wallpaper's services and\n"
                 "                     records that it is on screen, which the application's Set wallpaper\n"
                 "                     asks\n"
                 "  --device-root DIR  the folder that stands for the phone's /var/mobile\n"
                 "  --timeout SECONDS  how long to wait for the reply (default: twice the start's\n"
                 "                     budget, lua.setup_time_limit_ms, which a start may run\n"
                 "                     before it is answered)\n"
                 "Prints \"Status 1\" and exits 0 when the package started; exits 1 when it did not\n"
                 "or nothing answered, 2 on a bad argument.\n");
}

int refuse(const std::string& why) {
    std::fprintf(stderr, "talvo-msg: %s\n", why.c_str());
    usage(stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string id;
    bool choose = false;
    double timeout = 0;  // 0: the message's own wait
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            usage(stdout);
            return 0;
        } else if ((a == "--device-root" || a == "--timeout") && i + 1 >= argc) {
            return refuse(a + " needs a value");
        } else if (a == "--device-root") {
            // An empty name would quietly be the default root.
            if (!*argv[i + 1]) return refuse("--device-root wants a folder, not an empty name");
            sdk::setDeviceRoot(argv[++i]);
        } else if (a == "--timeout") {
            const std::string v = argv[++i];
            char* end = nullptr;
            timeout = std::strtod(v.c_str(), &end);
            if (end == v.c_str() || *end || !(timeout > 0 && timeout <= 3600))
                return refuse("--timeout wants seconds above 0 and at most 3600, not '" + v + "'");
        } else if (a == "--choose") {
            choose = true;
        } else if (!a.empty() && a[0] == '-') {
            return refuse("unknown option '" + a + "'");
        } else if (id.empty()) {
            id = a;
        } else {
            return refuse("one wallpaper id only ('" + a + "' is a second)");
        }
    }
    if (choose && !id.empty()) return refuse("--choose takes no wallpaper id ('" + id + "')");
    if (!choose && id.empty()) return refuse("no wallpaper id given");
    if (sdk::Settings::refuseMissingNamedFiles("talvo-msg")) return 2;
    if (timeout == 0) timeout = sdk::package::changeReplySeconds();
    // Ids end up in file names: the wallpaper would refuse it anyway.
    const std::string problem = choose ? "" : sdk::package::packageIdProblem(id);
    if (!problem.empty()) return refuse("'" + id + "' is not a wallpaper id (" + problem + ")");
    NSDictionary request;
    if (!choose) request[sdk::package::kMessageKeyWallpaperID] = NSValue(id);
    NSDictionary reply;
    std::string error;
    const bool sent =
        CPDistributedMessagingCenter::centerNamed(choose ? sdk::package::kMessageCenterHomeScreen
                                                         : sdk::package::kMessageCenterName)
            ->sendMessageAndReceiveReplyName(choose ? sdk::package::kMessageChooseWallpaper
                                                    : sdk::package::kMessageChangeWallpaper,
                                             request, timeout, &reply, &error);
    // The centre is kept in a process-wide registry; it goes before exit.
    CPDistributedMessagingCenter::purgeCenters();
    if (!sent) {
        // Only a home screen with its hook library serves its own centre.
        std::fprintf(stderr, "talvo-msg: %s%s\n", error.c_str(),
                     choose ? " (--choose is answered by a home screen started with --hooks)" : "");
        return 1;
    }
    auto status = reply.find("Status");
    const long value = status != reply.end() ? long(status->second.integerValue()) : -1;
    std::printf("Status %ld\n", value);
    return value == 1 ? 0 : 1;
}
