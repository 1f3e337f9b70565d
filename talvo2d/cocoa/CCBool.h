#ifndef TALVO2D_COCOA_CCBOOL_H
#define TALVO2D_COCOA_CCBOOL_H

#include "cocoa/CCObject.h"

NS_CC_BEGIN

// A boxed bool, so that it can sit in arrays and dictionaries. It cannot
// be copied and compares by identity.
class CC_DLL CCBool : public CCObject {
public:
    CCBool(bool v) : m_bValue(v) {}
    bool getValue() const { return m_bValue; }

    static CCBool* create(bool v);

    void acceptVisitor(CCDataVisitor& visitor) override;

private:
    bool m_bValue;
};

NS_CC_END

#endif
