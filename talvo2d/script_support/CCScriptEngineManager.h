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
    void setScriptEngine(CCScriptEngineProtocol* pScriptEngine);
    void removeScriptEngine();

    static CCScriptEngineManager* sharedManager();
    static void purgeSharedManager();

private:
    CCScriptEngineManager() : m_pScriptEngine(nullptr) {}

    CCScriptEngineProtocol* m_pScriptEngine;
};

NS_CC_END

#endif
