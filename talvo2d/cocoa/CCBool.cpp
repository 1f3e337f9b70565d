/*
 * Boxes a bool as an autoreleased object and hands visitors its own type.
 */
#include "cocoa/CCBool.h"

#include "cocoa/CCDataVisitor.h"

NS_CC_BEGIN

CCBool* CCBool::create(bool v) {
    CCBool* pRet = new CCBool(v);
    pRet->autorelease();
    return pRet;
}

void CCBool::acceptVisitor(CCDataVisitor& visitor) { visitor.visit(this); }

NS_CC_END
