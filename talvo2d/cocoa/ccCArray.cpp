#include "cocoa/ccCArray.h"
#include "cocoa/ccCArraySlotsMoved.h"

#include "support/CheckedAllocation.h"

#include <climits>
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
    ccArray* arr = new ccArray();
    arr->num = 0;
    // Without room for its slots the array is empty with none: the first
    // append asks again.
    arr->arr = static_cast<CCObject**>(ccCalloc(capacity, sizeof(CCObject*)));
    arr->max = arr->arr ? capacity : 0;
    return arr;
}

void ccArrayFree(ccArray*& arr) {
    if (!arr) return;
    ccArrayRemoveAllObjects(arr);
    std::free(arr->arr);
    delete arr;
    arr = nullptr;
}

// The capacity that holds needed slots by doubling from max, or 0 when no
// such capacity's bytes fit in a size_t and an unsigned count.
static unsigned int grownCapacity(unsigned int max, unsigned long long needed, size_t slotBytes) {
    unsigned long long grown = max ? max : 1;
    while (grown < needed) grown *= 2;
    if (grown > UINT_MAX || ccArrayBytes(size_t(grown), slotBytes) == 0) return 0;
    return static_cast<unsigned int>(grown);
}

// Grows slots (of count *max) to hold needed; on a refusal leaves both as
// they were and answers false.
static bool growSlots(void*& slots, unsigned int& max, unsigned long long needed, size_t slotBytes) {
    if (needed <= max) return true;
    const unsigned int grown = grownCapacity(max, needed, slotBytes);
    if (grown == 0) return false;
    void* moved = ccRealloc(slots, size_t(grown) * slotBytes);
    if (!moved) return false;
    slots = moved;
    max = grown;
    return true;
}

// The same for an array's own slot type.
template <typename Slot>
static bool growArray(Slot*& arr, unsigned int& max, unsigned long long needed) {
    void* slots = arr;
    if (!growSlots(slots, max, needed, sizeof(Slot))) return false;
    arr = static_cast<Slot*>(slots);
    return true;
}

bool ccArrayDoubleCapacity(ccArray* arr) { return growArray(arr->arr, arr->max, 2ull * (arr->max ? arr->max : 1)); }

bool ccArrayEnsureExtraCapacity(ccArray* arr, unsigned int extra) {
    return growArray(arr->arr, arr->max, 0ull + arr->num + extra);
}

void ccArrayShrink(ccArray* arr) {
    if (arr->max <= arr->num || (arr->num == 0 && arr->max == 1)) return;
    const unsigned int max = arr->num ? arr->num : 1;
    // Where the allocator cannot move it, the array keeps its larger room.
    CCObject** moved = static_cast<CCObject**>(ccRealloc(arr->arr, max * sizeof(CCObject*)));
    if (!moved) return;
    arr->arr = moved;
    arr->max = max;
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

bool ccArrayAppendObjectWithResize(ccArray* arr, CCObject* object) {
    if (!ccArrayEnsureExtraCapacity(arr, 1)) return false;
    ccArrayAppendObject(arr, object);
    return true;
}

void ccArrayAppendArray(ccArray* arr, ccArray* plusArr) {
    // The count is read once, so appending an array to itself copies
    // what it held at the start and stops.
    unsigned int n = plusArr->num;
    for (unsigned int i = 0; i < n; ++i) ccArrayAppendObject(arr, plusArr->arr[i]);
}

bool ccArrayAppendArrayWithResize(ccArray* arr, ccArray* plusArr) {
    if (!ccArrayEnsureExtraCapacity(arr, plusArr->num)) return false;
    ccArrayAppendArray(arr, plusArr);
    return true;
}

namespace {
thread_local unsigned long long t_slotsMoved = 0;
}

unsigned long long ccArraySlotsMoved() { return t_slotsMoved; }

bool ccArrayInsertObjectAtIndex(ccArray* arr, CCObject* object, unsigned int index) {
    CCAssert(index <= arr->num, "Invalid index. Out of bounds");
    CCAssert(object, "Invalid parameter!");
    if (!ccArrayEnsureExtraCapacity(arr, 1)) return false;
    unsigned int remaining = arr->num - index;
    if (remaining > 0)
        std::memmove(&arr->arr[index + 1], &arr->arr[index], sizeof(CCObject*) * remaining);
    t_slotsMoved += remaining;
    object->retain();
    arr->arr[index] = object;
    arr->num++;
    return true;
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
    ccCArray* arr = new ccCArray();
    arr->num = 0;
    arr->arr = static_cast<void**>(ccCalloc(capacity, sizeof(void*)));
    arr->max = arr->arr ? capacity : 0;
    return arr;
}

void ccCArrayFree(ccCArray* arr) {
    if (!arr) return;
    ccCArrayRemoveAllValues(arr);
    std::free(arr->arr);
    delete arr;
}

bool ccCArrayDoubleCapacity(ccCArray* arr) { return growArray(arr->arr, arr->max, 2ull * (arr->max ? arr->max : 1)); }

bool ccCArrayEnsureExtraCapacity(ccCArray* arr, unsigned int extra) {
    return growArray(arr->arr, arr->max, 0ull + arr->num + extra);
}

unsigned int ccCArrayGetIndexOfValue(ccCArray* arr, void* value) {
    for (unsigned int i = 0; i < arr->num; ++i)
        if (arr->arr[i] == value) return i;
    return CC_INVALID_INDEX;
}

bool ccCArrayContainsValue(ccCArray* arr, void* value) {
    return ccCArrayGetIndexOfValue(arr, value) != CC_INVALID_INDEX;
}

bool ccCArrayInsertValueAtIndex(ccCArray* arr, void* value, unsigned int index) {
    CCAssert(index <= arr->num, "ccCArrayInsertValueAtIndex: invalid index");
    // As an append: room for this value and the free slot.
    if (!ccCArrayEnsureExtraCapacity(arr, 2)) return false;
    unsigned int remaining = arr->num - index;
    if (remaining > 0) std::memmove(&arr->arr[index + 1], &arr->arr[index], sizeof(void*) * remaining);
    arr->num++;
    arr->arr[index] = value;
    return true;
}

bool ccCArrayAppendValue(ccCArray* arr, void* value) {
    // Room first, for this value and one more: the array keeps a free
    // slot, and no value is written past the slots there are.
    if (!ccCArrayEnsureExtraCapacity(arr, 2)) return false;
    arr->arr[arr->num] = value;
    arr->num++;
    return true;
}

bool ccCArrayAppendValueWithResize(ccCArray* arr, void* value) { return ccCArrayAppendValue(arr, value); }

void ccCArrayAppendArray(ccCArray* arr, ccCArray* plusArr) {
    // Only what fits is appended: the caller made the room.
    unsigned int n = plusArr->num;
    for (unsigned int i = 0; i < n && arr->num < arr->max; ++i) arr->arr[arr->num++] = plusArr->arr[i];
}

bool ccCArrayAppendArrayWithResize(ccCArray* arr, ccCArray* plusArr) {
    if (!ccCArrayEnsureExtraCapacity(arr, plusArr->num)) return false;
    ccCArrayAppendArray(arr, plusArr);
    return true;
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
