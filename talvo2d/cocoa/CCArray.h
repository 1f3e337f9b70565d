#ifndef TALVO2D_COCOA_CCARRAY_H
#define TALVO2D_COCOA_CCARRAY_H

#include "cocoa/CCObject.h"
#include "cocoa/ccCArray.h"

#include <string>

// Walks an array from index 0 up. The end is fixed when the walk starts
// (elements appended meanwhile are not visited) and the walk stops at the
// first null slot or when the array has shrunk below the current index.
#define CCARRAY_FOREACH(__array__, __object__)                                              \
    for (unsigned int __cc_i = 0,                                                           \
                      __cc_n = talvo2d::ccArrayForeachTarget(__array__) ? (__array__)->data->num : 0; \
         __cc_i < __cc_n && __cc_i < (__array__)->data->num &&                              \
         ((__object__) = (__array__)->data->arr[__cc_i]) != nullptr;                        \
         ++__cc_i)

// The same walk from the last element down to index 0.
#define CCARRAY_FOREACH_REVERSE(__array__, __object__)                                      \
    for (unsigned int __cc_i = talvo2d::ccArrayForeachTarget(__array__) ? (__array__)->data->num : 0; \
         __cc_i-- > 0 && __cc_i < (__array__)->data->num &&                                 \
         ((__object__) = (__array__)->data->arr[__cc_i]) != nullptr;)

NS_CC_BEGIN

// The walks test the array for null through this call, so that a walk
// over `this` inside a member function is not a comparison of `this` with
// null (which the compiler may fold away and warns about).
template <typename T>
inline T* ccArrayForeachTarget(T* array) {
    return array;
}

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

NS_CC_END

#endif
