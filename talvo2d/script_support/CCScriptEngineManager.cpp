#include "script_support/CCScriptEngineManager.h"

#include <atomic>

#include "platform/CCCommon.h"
#include "script_support/CCScriptEngineProtocol.h"

NS_CC_BEGIN

// Objects are also released on the texture loader thread, and their
// destructors look up the manager: the first lookup may race with the main
// thread's, so the pointer is published with one compare-and-swap.
static std::atomic<CCScriptEngineManager*> s_pSharedScriptEngineManager{nullptr};

CCScriptEngineManager::~CCScriptEngineManager() {
    CCLogTrace("---------- ~CCScriptEngineManager");
    removeScriptEngine();
}

void CCScriptEngineManager::setScriptEngine(CCScriptEngineProtocol* pScriptEngine) {
    if (pScriptEngine == m_pScriptEngine) return;  // reinstalling the current engine keeps it
    removeScriptEngine();
    m_pScriptEngine = pScriptEngine;
}

void CCScriptEngineManager::removeScriptEngine() {
    CCLogTrace("--- CCScriptEngineManager::removeScriptEngine");
    if (m_pScriptEngine) {
        // Cleared before the engine goes, so objects it frees on the way
        // out do not call back into it.
        CCScriptEngineProtocol* engine = m_pScriptEngine;
        m_pScriptEngine = nullptr;
        CCScriptEngineProtocol* outer = m_pLeavingEngine;
        m_pLeavingEngine = engine;
        delete engine;
        m_pLeavingEngine = outer;
    }
}

CCScriptEngineManager* CCScriptEngineManager::sharedManager() {
    CCScriptEngineManager* current = s_pSharedScriptEngineManager.load(std::memory_order_acquire);
    if (current) return current;
    CCScriptEngineManager* fresh = new CCScriptEngineManager();
    if (s_pSharedScriptEngineManager.compare_exchange_strong(current, fresh, std::memory_order_acq_rel)) {
        return fresh;
    }
    delete fresh;  // another thread published its manager first
    return current;
}

void CCScriptEngineManager::purgeSharedManager() {
    // Deleted before the pointer is cleared: objects the engine frees on
    // its way out find this manager, already without an engine, instead
    // of building a new one.
    delete s_pSharedScriptEngineManager.load(std::memory_order_acquire);
    s_pSharedScriptEngineManager.store(nullptr, std::memory_order_release);
}

NS_CC_END
