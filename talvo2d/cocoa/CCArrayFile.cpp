// Property-list arrays read through the file utilities. Kept apart from
// CCArray.cpp so that code using plain arrays does not pull them in.
#include "cocoa/CCArray.h"

#include "platform/CCFileUtils.h"

NS_CC_BEGIN

CCArray* CCArray::createWithContentsOfFile(const char* pFileName) {
    CCArray* pRet = createWithContentsOfFileThreadSafe(pFileName);
    if (pRet) pRet->autorelease();
    return pRet;
}

CCArray* CCArray::createWithContentsOfFileThreadSafe(const char* pFileName) {
    if (!pFileName) return new CCArray();
    return CCFileUtils::sharedFileUtils()->createCCArrayWithContentsOfFile(pFileName);
}

NS_CC_END
