#ifndef TALVO2D_SCRIPT_SUPPORT_CCSCRIPTENGINEMANAGER_H
#define TALVO2D_SCRIPT_SUPPORT_CCSCRIPTENGINEMANAGER_H

#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

class CCScriptEngineProtocol;

// Holds the one installed script engine (and owns it).
class CC_DLL CCScriptEngineManager {
public:
    ~CCScriptEngineManager();

    CCScriptEngineProtocol* getScriptEngine() { return m_pScriptEngine; }
    // The engine being removed, while its destructor runs (its
    // interpreter's close): objects that die then still have their script
    // handles cut through it, and are told nothing else.
    CCScriptEngineProtocol* getLeavingScriptEngine() { return m_pLeavingEngine; }
    void setScriptEngine(CCScriptEngineProtocol* pScriptEngine);
    void removeScriptEngine();

    static CCScriptEngineManager* sharedManager();
    static void purgeSharedManager();

private:
    CCScriptEngineManager() : m_pScriptEngine(nullptr), m_pLeavingEngine(nullptr) {}

    CCScriptEngineProtocol* m_pScriptEngine;
    CCScriptEngineProtocol* m_pLeavingEngine;
};

NS_CC_END

#endif
