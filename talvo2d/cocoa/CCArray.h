#ifndef TALVO2D_COCOA_CCARRAY_H
#define TALVO2D_COCOA_CCARRAY_H

#include "cocoa/CCObject.h"
#include "cocoa/ccCArray.h"

#include <string>

// Walks an array from index 0 up. The array expression is evaluated once,
// when the walk starts (it may be an override's answer, which a second
// asking could answer otherwise). The end is fixed then too (elements
// appended meanwhile are not visited) and the walk stops at the first null
// slot or when the array has shrunk below the current index.
#define CCARRAY_FOREACH(__array__, __object__)                                  \
    for (talvo2d::CCArrayWalk __cc_w(__array__);                                \
         __cc_w.more() && ((__object__) = __cc_w.at()) != nullptr; __cc_w.step())

// The same walk from the last element down to index 0.
#define CCARRAY_FOREACH_REVERSE(__array__, __object__)                          \
    for (talvo2d::CCArrayWalkBack __cc_w(__array__);                            \
         __cc_w.more() && ((__object__) = __cc_w.at()) != nullptr;)

NS_CC_BEGIN

// Ordered container of objects; retains what it holds.
class CC_DLL CCArray : public CCObject {
public:
    CCArray();
    explicit CCArray(unsigned int capacity);
    ~CCArray() override;

    static CCArray* create();
    static CCArray* create(CCObject* pObject, ...);
    static CCArray* createWithObject(CCObject* pObject);
    static CCArray* createWithCapacity(unsigned int capacity);
    static CCArray* createWithArray(CCArray* otherArray);
    // Property-list arrays through the file utilities; defined apart
    // (CCArrayFile.cpp) so that users of plain arrays do not need them.
    static CCArray* createWithContentsOfFile(const char* pFileName);
    static CCArray* createWithContentsOfFileThreadSafe(const char* pFileName);

    bool init();
    bool initWithObject(CCObject* pObject);
    bool initWithObjects(CCObject* pObject, ...);
    bool initWithCapacity(unsigned int capacity);
    bool initWithArray(CCArray* otherArray);

    unsigned int count() const;
    unsigned int capacity() const;
    unsigned int indexOfObject(CCObject* object) const;
    CCObject* objectAtIndex(unsigned int index);
    CCObject* lastObject();
    CCObject* randomObject();
    bool containsObject(CCObject* object) const;
    bool isEqualToArray(CCArray* pOtherArray);

    void addObject(CCObject* object);
    void addObjectsFromArray(CCArray* otherArray);
    void insertObject(CCObject* object, unsigned int index);
    // Makes room for extra more objects, so that adding them asks the
    // allocator nothing: a caller that must not be left halfway (a child
    // given a parent and then not held) makes its room before it changes
    // anything. False, with the array as it was and nothing said, when the
    // allocator refuses it; the caller refuses its call.
    bool roomFor(unsigned int extra);

    void removeLastObject(bool bReleaseObj = true);
    void removeObject(CCObject* object, bool bReleaseObj = true);
    void removeObjectAtIndex(unsigned int index, bool bReleaseObj = true);
    void removeObjectsInArray(CCArray* otherArray);
    void removeAllObjects();
    void fastRemoveObject(CCObject* object);
    void fastRemoveObjectAtIndex(unsigned int index);

    void exchangeObject(CCObject* object1, CCObject* object2);
    void exchangeObjectAtIndex(unsigned int index1, unsigned int index2);
    void replaceObjectAtIndex(unsigned int uIndex, CCObject* pObject, bool bReleaseObject = true);
    void reverseObjects();
    void reduceMemoryFootprint();

    CCObject* copyWithZone(CCZone* pZone) override;
    void acceptVisitor(CCDataVisitor& visitor) override;
    void heldObjects(CCHeldObjects& held) override;

    ccArray* data;

private:
    bool initWithObjectsValist(CCObject* pObject, va_list args);
};

// The walks' state: the array as it was named once, the index and the end.
class CCArrayWalk {
public:
    explicit CCArrayWalk(const CCArray* array) : m_array(array), m_end(array ? array->data->num : 0) {}
    bool more() const { return m_i < m_end && m_i < m_array->data->num; }
    CCObject* at() const { return m_array->data->arr[m_i]; }
    void step() { ++m_i; }

private:
    const CCArray* m_array;
    unsigned int m_i = 0;
    unsigned int m_end;
};

class CCArrayWalkBack {
public:
    explicit CCArrayWalkBack(const CCArray* array) : m_array(array), m_i(array ? array->data->num : 0) {}
    // Steps down before the element is read, as the walk's condition.
    bool more() { return m_i-- > 0 && m_i < m_array->data->num; }
    CCObject* at() const { return m_array->data->arr[m_i]; }

private:
    const CCArray* m_array;
    unsigned int m_i;
};

NS_CC_END

#endif
