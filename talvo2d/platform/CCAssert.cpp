#include "platform/CCCommon.h"
#include "platform/CCPlatformMacros.h"

#include <cstdlib>

NS_CC_BEGIN

void CCAssertFailed(const char* message, const char* condition, const char* file, int line) {
    if (!cc_assert_script_compatible(message) && message && *message)
        CCLog("Assert failed: %s", message);
    CCLog("%s:%d: assertion '%s' failed", file, line, condition);
    CCFlushLogLines();
    std::abort();
}

NS_CC_END
