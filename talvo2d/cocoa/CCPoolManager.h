#ifndef TALVO2D_COCOA_CCPOOLMANAGER_H
#define TALVO2D_COCOA_CCPOOLMANAGER_H

#include "cocoa/CCObject.h"

#include <functional>

NS_CC_BEGIN

class CCArray;
class CCAutoreleasePool;

// The process-wide stack of autorelease pools. The director pushes the
// bottom pool at start and pops (clears) it after every frame.
class CC_DLL CCPoolManager {
public:
    CCPoolManager();
    ~CCPoolManager();

    static CCPoolManager* sharedPoolManager();
    static void purgePoolManager();

    void push();
    void pop();
    void finalize();

    void addObject(CCObject* pObject);
    void removeObject(CCObject* pObject);

    CCAutoreleasePool* getCurReleasePool();
    // Gives back now every entry any pool holds of an object the test
    // names (a stopped package's, or one that holds such): what a package
    // autoreleased goes with its stop, not with a later frame. Answers how
    // many entries went.
    unsigned int releaseEntries(const std::function<bool(CCObject*)>& which);

private:
    CCArray* m_pReleasePoolStack;
    CCAutoreleasePool* m_pCurReleasePool;
};

NS_CC_END

#endif
