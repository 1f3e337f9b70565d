// Text read through the file utilities. Kept apart from CCString.cpp so
// that code using plain strings does not pull them in.
#include "cocoa/CCString.h"

#include "platform/CCFileUtils.h"

NS_CC_BEGIN

CCString* CCString::createWithContentsOfFile(const char* pszFileName) {
    if (!pszFileName) return nullptr;
    unsigned long size = 0;
    unsigned char* pData = CCFileUtils::sharedFileUtils()->getFileData(pszFileName, "rb", &size);
    if (!pData) return nullptr;
    CCString* pRet = createWithData(pData, size);
    delete[] pData;
    return pRet;
}

NS_CC_END
