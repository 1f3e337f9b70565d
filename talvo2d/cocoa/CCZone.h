#ifndef TALVO2D_COCOA_CCZONE_H
#define TALVO2D_COCOA_CCZONE_H

#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

class CCObject;

// Carries the instance that a chain of copyWithZone calls fills: each
// class of a copyable family writes its own fields into m_pCopyObject
// and hands the same zone to its base class.
class CC_DLL CCZone {
public:
    CCZone(CCObject* pObject = nullptr);

    CCObject* m_pCopyObject;  // not owned
};

NS_CC_END

#endif
