#include "platform/CCCommon.h"
#include "platform/CCPlatformMacros.h"

#include "platform/ScriptPanic.h"
#include "script_support/CCScriptSupport.h"

#include <cstdlib>
#include <string>

NS_CC_BEGIN

void CCAssertFailed(const char* message, const char* condition, const char* file, int line) {
    if (!cc_assert_script_compatible(message) && message && *message)
        CCLog("Assert failed: %s", message);
    CCLog("%s:%d: assertion '%s' failed", file, line, condition);
    // Met while the engine works for a package, where its work has a
    // landing: the package is stopped and its work ends there, as a
    // panic's does. Elsewhere the assertion is the process's own.
    if (platform::scriptPanicLands()) {
        CCScriptEngineProtocol* engine = CCScriptEngineManager::sharedManager()->getScriptEngine();
        if (engine && engine->stopPackageForAssertion(std::string(message ? message : "") + " (" + condition + ")")) {
            throw platform::UnprotectedScriptError{};
        }
    }
    CCFlushLogLines();
    std::abort();
}

NS_CC_END
