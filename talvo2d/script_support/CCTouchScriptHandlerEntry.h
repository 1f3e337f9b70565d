/*
 * Declares the script handler entry that also remembers how its touch handler was registered: for
 * single or multiple touches, with what priority, and whether it swallows touches.
 */
#ifndef TALVO2D_SCRIPT_SUPPORT_CCTOUCHSCRIPTHANDLERENTRY_H
#define TALVO2D_SCRIPT_SUPPORT_CCTOUCHSCRIPTHANDLERENTRY_H

#include "script_support/CCScriptHandlerEntry.h"

NS_CC_BEGIN

// A layer's script touch handler with its registration settings.
class CC_DLL CCTouchScriptHandlerEntry : public CCScriptHandlerEntry {
public:
    static CCTouchScriptHandlerEntry* create(int nHandler, bool bIsMultiTouches, int nPriority, bool bSwallowsTouches);
    ~CCTouchScriptHandlerEntry() override;

    bool isMultiTouches() { return m_bIsMultiTouches; }
    int getPriority() { return m_nPriority; }
    bool getSwallowsTouches() { return m_bSwallowsTouches; }

private:
    // The private constructor and init leave create as the way in, so the settings stay fixed
    // afterwards.
    explicit CCTouchScriptHandlerEntry(int nHandler);
    bool init(bool bIsMultiTouches, int nPriority, bool bSwallowsTouches);

    bool m_bIsMultiTouches;
    int m_nPriority;
    bool m_bSwallowsTouches;
};

NS_CC_END

#endif
