#include "platform/CCCommon.h"
#include "platform/CCPlatformMacros.h"

#include <cstdlib>

// Until the script-engine slot is built no engine can take the message.
__attribute__((weak)) bool cc_assert_script_compatible(const char*) { return false; }

NS_CC_BEGIN

void CCAssertFailed(const char* message, const char* condition, const char* file, int line) {
    if (!cc_assert_script_compatible(message) && message && *message)
        CCLog("Assert failed: %s", message);
    CCLog("%s:%d: assertion '%s' failed", file, line, condition);
    std::abort();
}

NS_CC_END
