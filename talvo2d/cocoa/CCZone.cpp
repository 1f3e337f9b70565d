/*
 * Stores the pointer to the object that a copy fills.
 */
#include "cocoa/CCZone.h"

NS_CC_BEGIN

CCZone::CCZone(CCObject* pObject) : m_pCopyObject(pObject) {}

NS_CC_END
