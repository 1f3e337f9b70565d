#ifndef TALVO2D_COCOA_CCDOUBLE_H
#define TALVO2D_COCOA_CCDOUBLE_H

#include "cocoa/CCObject.h"

NS_CC_BEGIN

// A boxed double, so that it can sit in arrays and dictionaries. It cannot
// be copied and compares by identity.
class CC_DLL CCDouble : public CCObject {
public:
    CCDouble(double v) : m_dValue(v) {}
    double getValue() const { return m_dValue; }

    static CCDouble* create(double v);

    void acceptVisitor(CCDataVisitor& visitor) override;

private:
    double m_dValue;
};

NS_CC_END

#endif
