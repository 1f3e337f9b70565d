/*
 * Creates a touch handler entry together with its registration settings and hands the handler id
 * back to the installed engine when the entry dies. The base constructor stores the id, and init
 * fills in the settings before create returns the entry.
 */
#include "script_support/CCTouchScriptHandlerEntry.h"

#include "script_support/CCScriptEngineManager.h"
#include "script_support/CCScriptEngineProtocol.h"

NS_CC_BEGIN

CCTouchScriptHandlerEntry::CCTouchScriptHandlerEntry(int nHandler)
    : CCScriptHandlerEntry(nHandler), m_bIsMultiTouches(false), m_nPriority(0), m_bSwallowsTouches(false) {}

CCTouchScriptHandlerEntry* CCTouchScriptHandlerEntry::create(int nHandler, bool bIsMultiTouches, int nPriority,
                                                             bool bSwallowsTouches) {
    CCTouchScriptHandlerEntry* entry = new CCTouchScriptHandlerEntry(nHandler);
    entry->init(bIsMultiTouches, nPriority, bSwallowsTouches);
    entry->autorelease();
    return entry;
}

CCTouchScriptHandlerEntry::~CCTouchScriptHandlerEntry() {
    // The plain entry's destructor gives the id back a second time; the
    // engine treats that as a no-op.
    CCScriptEngineProtocol* engine = CCScriptEngineManager::sharedManager()->getScriptEngine();
    // Id 0 means no handler, and at teardown the engine may be gone already; nothing is handed
    // back in either case.
    if (engine && m_nHandler) engine->removeScriptHandler(m_nHandler);
}

bool CCTouchScriptHandlerEntry::init(bool bIsMultiTouches, int nPriority, bool bSwallowsTouches) {
    m_bIsMultiTouches = bIsMultiTouches;
    m_nPriority = nPriority;
    m_bSwallowsTouches = bSwallowsTouches;
    return true;
}

NS_CC_END
