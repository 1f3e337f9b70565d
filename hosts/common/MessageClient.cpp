#include "MessageClient.h"
#include "Foundation/PackageContract.h"

#include "AppSupport/CPDistributedMessagingCenter.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/SDKClock.h"
#include "HostLog.h"

#include <atomic>
#include <thread>

namespace host {

void sendChangeWallpaperMessage(const std::string& id) {
    NSRunLoop* loop = NSRunLoop::mainRunLoop();
    CPDistributedMessagingCenter* center = CPDistributedMessagingCenter::centerNamed(sdk::package::kMessageCenterName);
    NSDictionary request, reply;
    request[sdk::package::kMessageKeyWallpaperID] = NSValue(id);
    std::string error;
    bool ok = false;
    std::atomic<bool> done{false};
    std::thread client([&] {
        ok = center->sendMessageAndReceiveReplyName(sdk::package::kMessageChangeWallpaper, request, sdk::package::changeReplySeconds(), &reply, &error);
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
