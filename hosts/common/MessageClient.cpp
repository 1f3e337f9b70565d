#include "MessageClient.h"
#include "Foundation/PackageContract.h"

#include "AppSupport/CPDistributedMessagingCenter.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/SDKClock.h"
#include "HostLog.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace host {

namespace {

// A scenario's step stands for the application, but it is a test's step: it
// waits for the answer as long as a loaded machine may need to stop one
// package and start the next, not the application's few seconds (the watch
// still ends a host whose main thread never comes back).
constexpr double kScenarioReplySeconds = 120.0;

}  // namespace

void sendChangeWallpaperMessage(const std::string& id) {
    NSRunLoop* loop = NSRunLoop::mainRunLoop();
    CPDistributedMessagingCenter* center = CPDistributedMessagingCenter::centerNamed(sdk::package::kMessageCenterName);
    NSDictionary request, reply;
    request[sdk::package::kMessageKeyWallpaperID] = NSValue(id);
    std::string error;
    bool ok = false;
    std::atomic<bool> done{false};
    std::thread client([&] {
        ok = center->sendMessageAndReceiveReplyName(sdk::package::kMessageChangeWallpaper, request,
                                                    std::max(sdk::package::changeReplySeconds(), kScenarioReplySeconds), &reply, &error);
        done = true;
    });
    while (!done) {
        if (!loop->runModeBeforeDate(NSDefaultRunLoopMode, sdk::Clock::now())) std::this_thread::yield();
    }
    client.join();
    if (!ok) {
        hostLog("message for %s not delivered: %s", id.c_str(), error.c_str());
        return;
    }
    auto status = reply.find("Status");
    hostLog("message for %s answered, Status %ld", id.c_str(),
            status != reply.end() ? long(status->second.integerValue()) : -1L);
}

}  // namespace host
