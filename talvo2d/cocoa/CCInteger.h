#ifndef TALVO2D_COCOA_CCINTEGER_H
#define TALVO2D_COCOA_CCINTEGER_H

#include "cocoa/CCObject.h"

NS_CC_BEGIN

// A boxed int, so that it can sit in arrays and dictionaries. It cannot
// be copied and compares by identity.
class CC_DLL CCInteger : public CCObject {
public:
    CCInteger(int v) : m_nValue(v) {}
    int getValue() const { return m_nValue; }

    static CCInteger* create(int v);

    void acceptVisitor(CCDataVisitor& visitor) override;

private:
    int m_nValue;
};

NS_CC_END

#endif
