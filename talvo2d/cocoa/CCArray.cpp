/*
 * Wraps a ccArray buffer of object pointers, held in data, in a reference-counted object. The
 * static creators build an array, run an initialiser where one is needed and return the result
 * autoreleased. The other methods check null arguments and indexes and then leave the work to the
 * ccArray functions, reporting bad input through refuseInput and failed growth through
 * refuseOutOfMemory. The remove methods also keep the array itself alive while they run.
 */
#include "cocoa/CCArray.h"
#include "cocoa/CCContainerWalk.h"

#include "cocoa/CCDataVisitor.h"
#include "support/CheckedAllocation.h"
#include "support/InputCheck.h"

#include <cstdarg>
#include <cstdlib>

NS_CC_BEGIN

CCArray::CCArray() : data(nullptr) { init(); }

// data has to be null before the initialiser runs, because that hands the old buffer to
// ccArrayFree before allocating a new one.
CCArray::CCArray(unsigned int capacity) : data(nullptr) { initWithCapacity(capacity); }

CCArray::~CCArray() { ccArrayFree(data); }

CCArray* CCArray::create() {
    CCArray* pArray = new CCArray();
    pArray->autorelease();
    return pArray;
}

CCArray* CCArray::createWithObject(CCObject* pObject) {
    CCArray* pArray = new CCArray();
    // On failure the array has not been autoreleased yet, so it is deleted directly.
    if (!pArray->initWithObject(pObject)) {
        delete pArray;
        return nullptr;
    }
    pArray->autorelease();
    return pArray;
}

CCArray* CCArray::create(CCObject* pObject, ...) {
    va_list args;
    va_start(args, pObject);
    CCArray* pArray = new CCArray();
    bool ok = pArray->initWithObjectsValist(pObject, args);
    va_end(args);
    if (!ok) {
        delete pArray;
        return nullptr;
    }
    pArray->autorelease();
    return pArray;
}

CCArray* CCArray::createWithCapacity(unsigned int capacity) {
    CCArray* pArray = new CCArray(capacity);
    pArray->autorelease();
    return pArray;
}

// Goes through copyWithZone, so the elements are copied where they can be, whereas initWithArray
// adds the source's elements through ccArrayAppendArrayWithResize. A refused copy comes back as
// null.
CCArray* CCArray::createWithArray(CCArray* otherArray) {
    if (!otherArray) return nullptr;
    CCObject* copy = otherArray->copy();
    if (copy) copy->autorelease();
    return static_cast<CCArray*>(copy);
}

bool CCArray::init() { return initWithCapacity(1); }

bool CCArray::initWithObject(CCObject* pObject) {
    ccArrayFree(data);
    // Allocated before the null check, so that a failed initialiser still leaves an empty array
    // with a buffer; count() and most other methods read data without testing it.
    data = ccArrayNew(1);
    if (!pObject) {
        refuseInput("Invalid parameter!");
        return false;
    }
    addObject(pObject);
    return true;
}

bool CCArray::initWithObjectsValist(CCObject* pObject, va_list args) {
    ccArrayFree(data);
    data = ccArrayNew(1);
    if (!pObject) return false;
    // Reads until the first null, so the caller must end the list with one; otherwise va_arg runs
    // past the arguments.
    for (CCObject* i = pObject; i; i = va_arg(args, CCObject*)) addObject(i);
    return true;
}

bool CCArray::initWithObjects(CCObject* pObject, ...) {
    va_list args;
    va_start(args, pObject);
    bool ok = initWithObjectsValist(pObject, args);
    va_end(args);
    return ok;
}

bool CCArray::initWithCapacity(unsigned int capacity) {
    ccArrayFree(data);
    data = ccArrayNew(capacity);
    return true;
}

bool CCArray::initWithArray(CCArray* otherArray) {
    if (otherArray == this) return true;  // freeing first would lose the source
    ccArrayFree(data);
    // A null source is accepted: the array ends up empty and the result is still true.
    unsigned int n = otherArray ? otherArray->count() : 0;
    data = ccArrayNew(n);
    if (otherArray) addObjectsFromArray(otherArray);
    return true;
}

unsigned int CCArray::count() const { return data->num; }

unsigned int CCArray::capacity() const { return data->max; }

unsigned int CCArray::indexOfObject(CCObject* object) const { return ccArrayGetIndexOfObject(data, object); }

bool CCArray::containsObject(CCObject* object) const { return ccArrayContainsObject(data, object); }

CCObject* CCArray::objectAtIndex(unsigned int index) {
    // The index is unsigned, so a caller's -1 arrives as a huge number and is refused here too.
    if (index >= data->num) {
        refuseInput("index out of range in objectAtIndex()");
        return nullptr;
    }
    return data->arr[index];
}

CCObject* CCArray::lastObject() { return data->num > 0 ? data->arr[data->num - 1] : nullptr; }

CCObject* CCArray::randomObject() {
    if (data->num == 0) return nullptr;
    // rand() over its largest value, in single precision, as the engine
    // always did; an r of exactly 1 would index past the end.
    float r = static_cast<float>(std::rand()) / static_cast<float>(RAND_MAX);
    if (r >= 1.0f) r = 0.0f;
    // Truncation picks the slot: with four elements, an r of 0.6 gives 2.4 and so index 2.
    unsigned int index = static_cast<unsigned int>(static_cast<float>(data->num) * r);
    // Counts above 16777216 can round up when turned into float, so the product may still reach
    // num even with r below 1.
    if (index >= data->num) index = 0;
    return data->arr[index];
}

bool CCArray::isEqualToArray(CCArray* pOtherArray) {
    if (!pOtherArray) return false;
    unsigned int n = count();
    // A shorter other array is simply not equal (never read past its end).
    if (pOtherArray->count() < n) return false;
    for (unsigned int i = 0; i < n; ++i) {
        if (!data->arr[i]->isEqual(pOtherArray->data->arr[i])) return false;
    }
    return true;
}

void CCArray::addObject(CCObject* object) {
    if (!object) {
        refuseInput("Invalid parameter!");
        return;
    }
    if (!ccArrayAppendObjectWithResize(data, object)) refuseOutOfMemory("CCArray:addObject");
}

// Failure shows only in the result, unlike in addObject, which reports it; a caller has to check
// before relying on the room.
bool CCArray::roomFor(unsigned int extra) { return ccArrayEnsureExtraCapacity(data, extra); }

void CCArray::addObjectsFromArray(CCArray* otherArray) {
    if (!otherArray) return;
    // ccArrayAppendArray snapshots the source count, so adding an array
    // to itself doubles it and stops.
    if (!ccArrayAppendArrayWithResize(data, otherArray->data)) refuseOutOfMemory("CCArray:addObjectsFromArray");
}

void CCArray::insertObject(CCObject* object, unsigned int index) {
    if (!object) {
        refuseInput("Invalid parameter!");
        return;
    }
    // An index equal to the count is allowed and appends at the end.
    if (index > data->num) {
        refuseInput("Invalid index. Out of bounds");
        return;
    }
    if (!ccArrayInsertObjectAtIndex(data, object, index)) refuseOutOfMemory("CCArray:insertObject");
}

void CCArray::removeLastObject(bool bReleaseObj) {
    // Releasing an element can run its destructor, and that may drop the last outside reference to
    // this array. kept comes first and lasts until the method returns, so the array is not
    // destroyed halfway through; the other remove methods rely on the same guard.
    const CCObjectKeptAlive kept(this);
    // Without this test num - 1 would wrap round to the largest unsigned value.
    if (data->num == 0) {
        refuseInput("no objects added");
        return;
    }
    ccArrayRemoveObjectAtIndex(data, data->num - 1, bReleaseObj);
}

void CCArray::removeObject(CCObject* object, bool bReleaseObj) {
    const CCObjectKeptAlive kept(this);
    ccArrayRemoveObject(data, object, bReleaseObj);
}

void CCArray::removeObjectAtIndex(unsigned int index, bool bReleaseObj) {
    const CCObjectKeptAlive kept(this);
    if (index >= data->num) {
        refuseInput("Invalid index. Out of bounds");
        return;
    }
    ccArrayRemoveObjectAtIndex(data, index, bReleaseObj);
}

void CCArray::removeObjectsInArray(CCArray* otherArray) {
    const CCObjectKeptAlive kept(this);
    if (!otherArray) return;
    // Taking an array out of itself would change the list while it is being read, so this case
    // empties it in one go.
    if (otherArray == this) {
        removeAllObjects();
        return;
    }
    ccArrayRemoveArray(data, otherArray->data);
}

void CCArray::removeAllObjects() {
    const CCObjectKeptAlive kept(this);
    ccArrayRemoveAllObjects(data);
}

void CCArray::fastRemoveObjectAtIndex(unsigned int index) {
    const CCObjectKeptAlive kept(this);
    if (index >= data->num) {
        refuseInput("Invalid index. Out of bounds");
        return;
    }
    ccArrayFastRemoveObjectAtIndex(data, index);
}

void CCArray::fastRemoveObject(CCObject* object) {
    const CCObjectKeptAlive kept(this);
    ccArrayFastRemoveObject(data, object);
}

void CCArray::exchangeObject(CCObject* object1, CCObject* object2) {
    unsigned int index1 = ccArrayGetIndexOfObject(data, object1);
    // An object that is not in the array makes the call do nothing, with no report, unlike the bad
    // index in exchangeObjectAtIndex.
    if (index1 == CC_INVALID_INDEX) return;
    unsigned int index2 = ccArrayGetIndexOfObject(data, object2);
    if (index2 == CC_INVALID_INDEX) return;
    ccArraySwapObjectsAtIndexes(data, index1, index2);
}

void CCArray::exchangeObjectAtIndex(unsigned int index1, unsigned int index2) {
    if (index1 >= data->num || index2 >= data->num) {
        refuseInput("Invalid index. Out of bounds");
        return;
    }
    ccArraySwapObjectsAtIndexes(data, index1, index2);
}

void CCArray::replaceObjectAtIndex(unsigned int uIndex, CCObject* pObject, bool bReleaseObject) {
    CC_UNUSED_PARAM(bReleaseObject);  // the replaced element is always released
    if (!pObject) {
        refuseInput("Invalid parameter!");
        return;
    }
    if (uIndex >= data->num) {
        refuseInput("Invalid index. Out of bounds");
        return;
    }
    // The new object goes in first and pushes the old one up a slot: replacing index 1 of A, B, C
    // with X gives A, X, B, C, and then index 2 is removed. If the insertion fails, the old
    // element is still in place. The insertion needs room for one more element for a moment, even
    // though the count ends unchanged.
    if (!ccArrayInsertObjectAtIndex(data, pObject, uIndex)) {
        refuseOutOfMemory("CCArray:replaceObjectAtIndex");
        return;
    }
    ccArrayRemoveObjectAtIndex(data, uIndex + 1);
}

void CCArray::reverseObjects() {
    if (data->num > 1) {
        unsigned int half = data->num / 2;
        // Swaps pairs from the outside in; with five elements half is 2, so 0 and 4, then 1 and 3
        // change places and the middle one stays.
        for (unsigned int i = 0; i < half; ++i) ccArraySwapObjectsAtIndexes(data, i, data->num - 1 - i);
    }
}

void CCArray::reduceMemoryFootprint() { ccArrayShrink(data); }

CCObject* CCArray::copyWithZone(CCZone* pZone) {
    CCAssert(pZone == nullptr, "CCArray should not be inherited.");
    // A refusal here returns null before anything is allocated, so users of copy() must allow for
    // null.
    if (!CCContainerWalkEnds(this, "copy")) return nullptr;
    CCContainerCopyScope scope;
    CCArray* pArray = new CCArray(data->num > 0 ? data->num : 1);
    CCObject* pObj = nullptr;
    CCARRAY_FOREACH(this, pObj) {
        // Elements that cannot be copied (number boxes, sets, nodes) are
        // shared rather than dropped: the copy keeps every slot.
        CCObject* pCopy = CCCopyElement(pObj);
        pArray->addObject(pCopy);
        // Gives up the reference that came with pCopy, for shared elements as well as real copies,
        // leaving the new array to hold its own. Without it each element would leak.
        pCopy->release();
    }
    // The caller owns the reference returned; createWithArray passes it to the autorelease pool.
    return pArray;
}

void CCArray::acceptVisitor(CCDataVisitor& visitor) { visitor.visit(this); }

void CCArray::heldObjects(CCHeldObjects& held) {
    // Answers according to the step of the walk: it drops its elements when emptying, reports
    // every slot when listing and otherwise does nothing.
    if (held.step() == CCHeldObjects::kEmptying) {
        removeAllObjects();
    } else if (held.listing() && data) {
        for (unsigned int i = 0; i < data->num; ++i) held.held(data->arr[i]);
    }
}

NS_CC_END
