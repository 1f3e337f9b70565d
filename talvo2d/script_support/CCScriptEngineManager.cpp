#include "script_support/CCScriptEngineManager.h"

#include "platform/CCCommon.h"
#include "script_support/CCScriptEngineProtocol.h"

NS_CC_BEGIN

static CCScriptEngineManager* s_pSharedScriptEngineManager = nullptr;

CCScriptEngineManager::~CCScriptEngineManager() {
    CCLog("---------- ~CCScriptEngineManager");
    removeScriptEngine();
}

void CCScriptEngineManager::setScriptEngine(CCScriptEngineProtocol* pScriptEngine) {
    if (pScriptEngine == m_pScriptEngine) return;  // reinstalling the current engine keeps it
    removeScriptEngine();
    m_pScriptEngine = pScriptEngine;
}

void CCScriptEngineManager::removeScriptEngine() {
    CCLog("--- CCScriptEngineManager::removeScriptEngine");
    if (m_pScriptEngine) {
        // Cleared before the engine goes, so objects it frees on the way
        // out do not call back into it.
        CCScriptEngineProtocol* engine = m_pScriptEngine;
        m_pScriptEngine = nullptr;
        delete engine;
    }
}

CCScriptEngineManager* CCScriptEngineManager::sharedManager() {
    if (!s_pSharedScriptEngineManager) s_pSharedScriptEngineManager = new CCScriptEngineManager();
    return s_pSharedScriptEngineManager;
}

void CCScriptEngineManager::purgeSharedManager() {
    // Deleted before the pointer is cleared: objects the engine frees on
    // its way out find this manager, already without an engine, instead
    // of building a new one.
    delete s_pSharedScriptEngineManager;
    s_pSharedScriptEngineManager = nullptr;
}

NS_CC_END
