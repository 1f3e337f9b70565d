#ifndef TALVO2D_SCRIPT_SUPPORT_CCSCRIPTHANDLERENTRY_H
#define TALVO2D_SCRIPT_SUPPORT_CCSCRIPTHANDLERENTRY_H

#include "cocoa/CCObject.h"

NS_CC_BEGIN

// Keeps a script handler id and gives it back to the engine when it dies.
class CC_DLL CCScriptHandlerEntry : public CCObject {
public:
    static CCScriptHandlerEntry* create(int nHandler);
    ~CCScriptHandlerEntry() override;

    int getHandler() { return m_nHandler; }
    int getEntryId() { return m_nEntryId; }

protected:
    explicit CCScriptHandlerEntry(int nHandler);

    int m_nHandler;
    int m_nEntryId;
};

NS_CC_END

#endif
