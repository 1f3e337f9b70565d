#ifndef TALVO2D_COCOA_CCSET_H
#define TALVO2D_COCOA_CCSET_H

#include "cocoa/CCObject.h"

#include <set>

NS_CC_BEGIN

typedef std::set<CCObject*>::iterator CCSetIterator;

// Unordered collection of distinct objects, one reference per member.
// Members are kept in address order.
class CC_DLL CCSet : public CCObject {
public:
    CCSet();
    CCSet(const CCSet& rSetObject);
    ~CCSet() override;

    static CCSet* create();

    // A shallow copy (count 1, not autoreleased) sharing the members.
    CCSet* copy();
    CCSet* mutableCopy();

    int count();
    void addObject(CCObject* pObject);
    void removeObject(CCObject* pObject);
    void removeAllObjects();
    bool containsObject(CCObject* pObject);
    CCSetIterator begin();
    CCSetIterator end();
    CCObject* anyObject();

    void acceptVisitor(CCDataVisitor& visitor) override;
    void heldObjects(CCHeldObjects& held) override;

private:
    std::set<CCObject*>* m_pSet;
};

NS_CC_END

#endif
