// Property-list dictionaries read and written through the file utilities.
// Kept apart from CCDictionary.cpp so that code using plain dictionaries
// does not pull them in.
#include "cocoa/CCDictionary.h"
#include "cocoa/CCContainerWalk.h"

#include "platform/CCFileUtils.h"

NS_CC_BEGIN

CCDictionary* CCDictionary::createWithContentsOfFile(const char* pFileName) {
    CCDictionary* pRet = createWithContentsOfFileThreadSafe(pFileName);
    if (pRet) pRet->autorelease();
    return pRet;
}

CCDictionary* CCDictionary::createWithContentsOfFileThreadSafe(const char* pFileName) {
    if (!pFileName) return nullptr;
    return CCFileUtils::sharedFileUtils()->createCCDictionaryWithContentsOfFile(pFileName);
}

bool CCDictionary::writeToFile(const char* fullPath) {
    if (!fullPath) return false;
    if (!CCContainerWalkEnds(this, "writeToFile")) return false;
    return CCFileUtils::sharedFileUtils()->writeToFile(this, fullPath);
}

NS_CC_END
