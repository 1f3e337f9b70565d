/*
 * Makes autoreleased ratio and offset records that start with no child; the caller links one
 * afterwards through setChild.
 */
#include "misc_nodes/CCPointObject.h"

NS_CC_BEGIN

CCPointObject* CCPointObject::pointWithCCPoint(CCPoint ratio, CCPoint offset) {
    CCPointObject* pRet = new CCPointObject();
    pRet->initWithCCPoint(ratio, offset);
    pRet->autorelease();
    return pRet;
}

bool CCPointObject::initWithCCPoint(CCPoint ratio, CCPoint offset) {
    m_tRatio = ratio;
    m_tOffset = offset;
    m_pChild = nullptr;
    return true;
}

NS_CC_END
