// The messaging centre's decoder: a message body as a server receives it
// from the socket, to its name and user info.
#include "AppSupport/CPDistributedMessagingCenter.h"
#include "Foundation/NSLog.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sdk::setLogSink([](const std::string&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > CPDistributedMessagingCenter::kMaxMessageBytes) return 0;  // refused before decoding
    std::string name;
    NSDictionary userInfo;
    CPDistributedMessagingCenter::decodeMessage(std::string(reinterpret_cast<const char*>(data), size), &name,
                                                &userInfo);
    return 0;
}
