#ifndef TALVO2D_COCOA_CCFLOAT_H
#define TALVO2D_COCOA_CCFLOAT_H

#include "cocoa/CCObject.h"

NS_CC_BEGIN

// A boxed float, so that it can sit in arrays and dictionaries. It cannot
// be copied and compares by identity.
class CC_DLL CCFloat : public CCObject {
public:
    CCFloat(float v) : m_fValue(v) {}
    float getValue() const { return m_fValue; }

    static CCFloat* create(float v);

    void acceptVisitor(CCDataVisitor& visitor) override;

private:
    float m_fValue;
};

NS_CC_END

#endif
