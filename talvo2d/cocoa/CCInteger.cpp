/*
 * Boxes an int in an autoreleased object, so a caller must retain what it keeps.
 */
#include "cocoa/CCInteger.h"

#include "cocoa/CCDataVisitor.h"

NS_CC_BEGIN

CCInteger* CCInteger::create(int v) {
    CCInteger* pRet = new CCInteger(v);
    pRet->autorelease();
    return pRet;
}

void CCInteger::acceptVisitor(CCDataVisitor& visitor) { visitor.visit(this); }

NS_CC_END
