/*
 * Boxes a float in an autoreleased object, so a caller must retain what it keeps.
 */
#include "cocoa/CCFloat.h"

#include "cocoa/CCDataVisitor.h"

NS_CC_BEGIN

CCFloat* CCFloat::create(float v) {
    CCFloat* pRet = new CCFloat(v);
    pRet->autorelease();
    return pRet;
}

void CCFloat::acceptVisitor(CCDataVisitor& visitor) { visitor.visit(this); }

NS_CC_END
