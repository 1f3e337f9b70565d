/*
 * Boxes a double in an autoreleased object, so a caller must retain what it keeps.
 */
#include "cocoa/CCDouble.h"

#include "cocoa/CCDataVisitor.h"

NS_CC_BEGIN

CCDouble* CCDouble::create(double v) {
    CCDouble* pRet = new CCDouble(v);
    pRet->autorelease();
    return pRet;
}

void CCDouble::acceptVisitor(CCDataVisitor& visitor) { visitor.visit(this); }

NS_CC_END
