#ifndef TALVO2D_COCOA_CCAUTORELEASEPOOL_H
#define TALVO2D_COCOA_CCAUTORELEASEPOOL_H

#include "cocoa/CCObject.h"

#include <functional>

NS_CC_BEGIN

class CCArray;

// Holds one reference per autorelease of an object until it is cleared.
class CC_DLL CCAutoreleasePool : public CCObject {
public:
    CCAutoreleasePool();
    ~CCAutoreleasePool() override;

    void addObject(CCObject* pObject);
    // Drops up to the object's autorelease count of its entries without
    // releasing them.
    void removeObject(CCObject* pObject);
    void clear();

    // Removes at most maxEntries entries of the object, without releasing,
    // and answers how many went. The pool manager uses it to look for an
    // object's entries in every pool, not only the current one.
    unsigned int removeEntries(CCObject* pObject, unsigned int maxEntries);
    // True while clear() is releasing: the entries still listed have been
    // discounted from their objects' autorelease counts already.
    bool isClearing() const { return m_bClearing; }
    // Gives back now every entry of an object the test names (a stopped
    // package's, or one holding such), releasing each; answers how many went.
    unsigned int releaseEntries(const std::function<bool(CCObject*)>& which);

private:
    CCArray* m_pManagedObjectArray;
    bool m_bClearing;
};

NS_CC_END

#endif
