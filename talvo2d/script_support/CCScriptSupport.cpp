#include "script_support/CCScriptSupport.h"
#include "support/DyingWork.h"

USING_NS_CC;

// Offers a failed assertion's message to the installed engine first;
// true when the engine took it over. The engine being removed is asked
// too: its interpreter's close (the package's last finalizers) runs while
// it goes, and a refusal there is that package's script error.
bool cc_assert_script_compatible(const char* msg) {
    // A destructor's work is no script's: the script error would be thrown
    // through the destructor (support/DyingWork.h).
    if (dyingWorkRuns()) return false;
    CCScriptEngineManager* manager = CCScriptEngineManager::sharedManager();
    CCScriptEngineProtocol* engine = manager->getScriptEngine();
    if (!engine) engine = manager->getLeavingScriptEngine();
    return engine && engine->handleAssert(msg);
}
