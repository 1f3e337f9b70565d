#include "script_support/CCScriptHandlerEntry.h"

#include "script_support/CCScriptEngineManager.h"
#include "script_support/CCScriptEngineProtocol.h"

NS_CC_BEGIN

CCScriptHandlerEntry::CCScriptHandlerEntry(int nHandler) : m_nHandler(nHandler) {
    // One counter for all three kinds; ids start at 1 and are never reused.
    static int newEntryId = 0;
    newEntryId++;
    m_nEntryId = newEntryId;
}

CCScriptHandlerEntry* CCScriptHandlerEntry::create(int nHandler) {
    CCScriptHandlerEntry* entry = new CCScriptHandlerEntry(nHandler);
    entry->autorelease();
    return entry;
}

CCScriptHandlerEntry::~CCScriptHandlerEntry() {
    // Only when an engine is installed: holders may outlive it at teardown.
    CCScriptEngineProtocol* engine = CCScriptEngineManager::sharedManager()->getScriptEngine();
    if (engine && m_nHandler) engine->removeScriptHandler(m_nHandler);
}

NS_CC_END
