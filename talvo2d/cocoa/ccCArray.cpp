#include "cocoa/ccCArray.h"
#include "cocoa/ccCArraySlotsMoved.h"

#include <cstdlib>
#include <cstring>

NS_CC_BEGIN

// ---- ccArray ----

// A capacity is a hint (the array grows as it fills), and scripts pass
// any number: more than this is reserved only by growing.
static const unsigned int kInitialCapacityLimit = 1u << 16;

ccArray* ccArrayNew(unsigned int capacity) {
    if (capacity == 0) capacity = 1;
    if (capacity > kInitialCapacityLimit) capacity = kInitialCapacityLimit;
    ccArray* arr = static_cast<ccArray*>(std::malloc(sizeof(ccArray)));
    arr->num = 0;
    arr->arr = static_cast<CCObject**>(std::calloc(capacity, sizeof(CCObject*)));
    arr->max = capacity;
    return arr;
}

void ccArrayFree(ccArray*& arr) {
    if (!arr) return;
    ccArrayRemoveAllObjects(arr);
    std::free(arr->arr);
    std::free(arr);
    arr = nullptr;
}

void ccArrayDoubleCapacity(ccArray* arr) {
    arr->max *= 2;
    CCObject** newArr = static_cast<CCObject**>(std::realloc(arr->arr, arr->max * sizeof(CCObject*)));
    CCAssert(newArr, "ccArrayDoubleCapacity failed. Not enough memory");
    arr->arr = newArr;
}

void ccArrayEnsureExtraCapacity(ccArray* arr, unsigned int extra) {
    while (arr->max < arr->num + extra) ccArrayDoubleCapacity(arr);
}

void ccArrayShrink(ccArray* arr) {
    if (arr->max <= arr->num || (arr->num == 0 && arr->max == 1)) return;
    arr->max = arr->num ? arr->num : 1;
    CCObject** newArr = static_cast<CCObject**>(std::realloc(arr->arr, arr->max * sizeof(CCObject*)));
    CCAssert(newArr, "could not reallocate the memory");
    arr->arr = newArr;
}

unsigned int ccArrayGetIndexOfObject(ccArray* arr, CCObject* object) {
    for (unsigned int i = 0; i < arr->num; ++i)
        if (arr->arr[i] == object) return i;
    return CC_INVALID_INDEX;
}

bool ccArrayContainsObject(ccArray* arr, CCObject* object) {
    return ccArrayGetIndexOfObject(arr, object) != CC_INVALID_INDEX;
}

void ccArrayAppendObject(ccArray* arr, CCObject* object) {
    CCAssert(object, "Invalid parameter!");
    object->retain();
    arr->arr[arr->num] = object;
    arr->num++;
}

void ccArrayAppendObjectWithResize(ccArray* arr, CCObject* object) {
    ccArrayEnsureExtraCapacity(arr, 1);
    ccArrayAppendObject(arr, object);
}

void ccArrayAppendArray(ccArray* arr, ccArray* plusArr) {
    // The count is read once, so appending an array to itself copies
    // what it held at the start and stops.
    unsigned int n = plusArr->num;
    for (unsigned int i = 0; i < n; ++i) ccArrayAppendObject(arr, plusArr->arr[i]);
}

void ccArrayAppendArrayWithResize(ccArray* arr, ccArray* plusArr) {
    ccArrayEnsureExtraCapacity(arr, plusArr->num);
    ccArrayAppendArray(arr, plusArr);
}

namespace {
thread_local unsigned long long t_slotsMoved = 0;
}

unsigned long long ccArraySlotsMoved() { return t_slotsMoved; }

void ccArrayInsertObjectAtIndex(ccArray* arr, CCObject* object, unsigned int index) {
    CCAssert(index <= arr->num, "Invalid index. Out of bounds");
    CCAssert(object, "Invalid parameter!");
    ccArrayEnsureExtraCapacity(arr, 1);
    unsigned int remaining = arr->num - index;
    if (remaining > 0)
        std::memmove(&arr->arr[index + 1], &arr->arr[index], sizeof(CCObject*) * remaining);
    t_slotsMoved += remaining;
    object->retain();
    arr->arr[index] = object;
    arr->num++;
}

void ccArraySwapObjectsAtIndexes(ccArray* arr, unsigned int index1, unsigned int index2) {
    CCAssert(index1 < arr->num, "(1) Invalid index. Out of bounds");
    CCAssert(index2 < arr->num, "(2) Invalid index. Out of bounds");
    CCObject* tmp = arr->arr[index1];
    arr->arr[index1] = arr->arr[index2];
    arr->arr[index2] = tmp;
}

void ccArrayRemoveAllObjects(ccArray* arr) {
    while (arr->num > 0) {
        arr->num--;
        CCObject* obj = arr->arr[arr->num];
        if (obj) obj->release();
    }
}

void ccArrayRemoveObjectAtIndex(ccArray* arr, unsigned int index, bool bReleaseObj) {
    CCAssert(arr && arr->num > 0 && index < arr->num, "Invalid index. Out of bounds");
    if (bReleaseObj && arr->arr[index]) {
        // Unlink before the release so a destructor that looks at this
        // array sees it consistent.
        CCObject* obj = arr->arr[index];
        arr->num--;
        unsigned int remaining = arr->num - index;
        if (remaining > 0)
            std::memmove(&arr->arr[index], &arr->arr[index + 1], remaining * sizeof(CCObject*));
        t_slotsMoved += remaining;
        obj->release();
        return;
    }
    arr->num--;
    unsigned int remaining = arr->num - index;
    if (remaining > 0) std::memmove(&arr->arr[index], &arr->arr[index + 1], remaining * sizeof(CCObject*));
    t_slotsMoved += remaining;
}

void ccArrayFastRemoveObjectAtIndex(ccArray* arr, unsigned int index) {
    CCObject* obj = arr->arr[index];
    unsigned int last = --arr->num;
    arr->arr[index] = arr->arr[last];
    if (obj) obj->release();
}

void ccArrayFastRemoveObject(ccArray* arr, CCObject* object) {
    unsigned int index = ccArrayGetIndexOfObject(arr, object);
    if (index != CC_INVALID_INDEX) ccArrayFastRemoveObjectAtIndex(arr, index);
}

void ccArrayRemoveObject(ccArray* arr, CCObject* object, bool bReleaseObj) {
    unsigned int index = ccArrayGetIndexOfObject(arr, object);
    if (index != CC_INVALID_INDEX) ccArrayRemoveObjectAtIndex(arr, index, bReleaseObj);
}

void ccArrayRemoveArray(ccArray* arr, ccArray* minusArr) {
    for (unsigned int i = 0; i < minusArr->num; ++i) ccArrayRemoveObject(arr, minusArr->arr[i]);
}

void ccArrayFullRemoveArray(ccArray* arr, ccArray* minusArr) {
    // One pass from the front: removed elements are released and
    // counted, the others move down over the gap.
    unsigned int back = 0;
    unsigned int n = arr->num;
    for (unsigned int i = 0; i < n; ++i) {
        if (ccArrayContainsObject(minusArr, arr->arr[i])) {
            CCObject* obj = arr->arr[i];
            back++;
            if (obj) obj->release();
        } else {
            arr->arr[i - back] = arr->arr[i];
        }
    }
    arr->num -= back;
}

// ---- ccCArray ----

ccCArray* ccCArrayNew(unsigned int capacity) {
    if (capacity == 0) capacity = 1;
    ccCArray* arr = static_cast<ccCArray*>(std::malloc(sizeof(ccCArray)));
    arr->num = 0;
    arr->arr = static_cast<void**>(std::malloc(capacity * sizeof(void*)));
    arr->max = capacity;
    return arr;
}

void ccCArrayFree(ccCArray* arr) {
    if (!arr) return;
    ccCArrayRemoveAllValues(arr);
    std::free(arr->arr);
    std::free(arr);
}

void ccCArrayDoubleCapacity(ccCArray* arr) {
    arr->max *= 2;
    void** newArr = static_cast<void**>(std::realloc(arr->arr, arr->max * sizeof(void*)));
    CCAssert(newArr, "ccArrayDoubleCapacity failed. Not enough memory");
    arr->arr = newArr;
}

void ccCArrayEnsureExtraCapacity(ccCArray* arr, unsigned int extra) {
    while (arr->max < arr->num + extra) ccCArrayDoubleCapacity(arr);
}

unsigned int ccCArrayGetIndexOfValue(ccCArray* arr, void* value) {
    for (unsigned int i = 0; i < arr->num; ++i)
        if (arr->arr[i] == value) return i;
    return CC_INVALID_INDEX;
}

bool ccCArrayContainsValue(ccCArray* arr, void* value) {
    return ccCArrayGetIndexOfValue(arr, value) != CC_INVALID_INDEX;
}

void ccCArrayInsertValueAtIndex(ccCArray* arr, void* value, unsigned int index) {
    CCAssert(index < arr->max, "ccCArrayInsertValueAtIndex: invalid index");
    unsigned int remaining = arr->num - index;
    if (arr->num + 1 == arr->max) ccCArrayDoubleCapacity(arr);
    if (remaining > 0) std::memmove(&arr->arr[index + 1], &arr->arr[index], sizeof(void*) * remaining);
    arr->num++;
    arr->arr[index] = value;
}

void ccCArrayAppendValue(ccCArray* arr, void* value) {
    arr->arr[arr->num] = value;
    arr->num++;
    // Keep a free slot so the next append always has room.
    if (arr->num >= arr->max) ccCArrayDoubleCapacity(arr);
}

void ccCArrayAppendValueWithResize(ccCArray* arr, void* value) {
    ccCArrayEnsureExtraCapacity(arr, 1);
    ccCArrayAppendValue(arr, value);
}

void ccCArrayAppendArray(ccCArray* arr, ccCArray* plusArr) {
    unsigned int n = plusArr->num;
    for (unsigned int i = 0; i < n; ++i) ccCArrayAppendValue(arr, plusArr->arr[i]);
}

void ccCArrayAppendArrayWithResize(ccCArray* arr, ccCArray* plusArr) {
    ccCArrayEnsureExtraCapacity(arr, plusArr->num);
    ccCArrayAppendArray(arr, plusArr);
}

void ccCArrayRemoveAllValues(ccCArray* arr) { arr->num = 0; }

void ccCArrayRemoveValueAtIndex(ccCArray* arr, unsigned int index) {
    for (unsigned int last = --arr->num; index < last; ++index) arr->arr[index] = arr->arr[index + 1];
}

void ccCArrayFastRemoveValueAtIndex(ccCArray* arr, unsigned int index) {
    unsigned int last = --arr->num;
    arr->arr[index] = arr->arr[last];
}

void ccCArrayRemoveValue(ccCArray* arr, void* value) {
    unsigned int index = ccCArrayGetIndexOfValue(arr, value);
    if (index != CC_INVALID_INDEX) ccCArrayRemoveValueAtIndex(arr, index);
}

void ccCArrayRemoveArray(ccCArray* arr, ccCArray* minusArr) {
    for (unsigned int i = 0; i < minusArr->num; ++i) ccCArrayRemoveValue(arr, minusArr->arr[i]);
}

void ccCArrayFullRemoveArray(ccCArray* arr, ccCArray* minusArr) {
    unsigned int back = 0;
    unsigned int n = arr->num;
    for (unsigned int i = 0; i < n; ++i) {
        if (ccCArrayContainsValue(minusArr, arr->arr[i])) back++;
        else arr->arr[i - back] = arr->arr[i];
    }
    arr->num -= back;
}

NS_CC_END
