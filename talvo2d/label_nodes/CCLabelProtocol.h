#ifndef TALVO2D_LABEL_NODES_CCLABELPROTOCOL_H
#define TALVO2D_LABEL_NODES_CCLABELPROTOCOL_H

#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

// The text interface every label implements: setString replaces the shown
// text (the label's content size follows it), getString returns it.
class CC_DLL CCLabelProtocol {
public:
    virtual void setString(const char* label) = 0;
    virtual const char* getString(void) = 0;

protected:
    ~CCLabelProtocol() {}
};

NS_CC_END

#endif
