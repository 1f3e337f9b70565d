#include "script_support/CCScriptSupport.h"

USING_NS_CC;

// Offers a failed assertion's message to the installed engine first;
// true when the engine took it over.
bool cc_assert_script_compatible(const char* msg) {
    CCScriptEngineProtocol* engine = CCScriptEngineManager::sharedManager()->getScriptEngine();
    return engine && engine->handleAssert(msg);
}
