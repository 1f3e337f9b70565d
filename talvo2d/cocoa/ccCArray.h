#ifndef TALVO2D_COCOA_CCCARRAY_H
#define TALVO2D_COCOA_CCCARRAY_H

#include "cocoa/CCObject.h"

#include <climits>

NS_CC_BEGIN

// The index that means "not found".
#define CC_INVALID_INDEX 0xffffffffu

// Growable array of object pointers; holds one reference per element.
typedef struct _ccArray {
    unsigned int num, max;
    CCObject** arr;
} ccArray;

ccArray* ccArrayNew(unsigned int capacity);
void ccArrayFree(ccArray*& arr);
// The functions that grow an array answer false when the allocator
// refuses the room: the array is then as it was, and the caller refuses
// its call (support/CheckedAllocation.h).
bool ccArrayDoubleCapacity(ccArray* arr);
bool ccArrayEnsureExtraCapacity(ccArray* arr, unsigned int extra);
void ccArrayShrink(ccArray* arr);
unsigned int ccArrayGetIndexOfObject(ccArray* arr, CCObject* object);
bool ccArrayContainsObject(ccArray* arr, CCObject* object);
void ccArrayAppendObject(ccArray* arr, CCObject* object);
bool ccArrayAppendObjectWithResize(ccArray* arr, CCObject* object);
void ccArrayAppendArray(ccArray* arr, ccArray* plusArr);
bool ccArrayAppendArrayWithResize(ccArray* arr, ccArray* plusArr);
bool ccArrayInsertObjectAtIndex(ccArray* arr, CCObject* object, unsigned int index);
void ccArraySwapObjectsAtIndexes(ccArray* arr, unsigned int index1, unsigned int index2);
void ccArrayRemoveAllObjects(ccArray* arr);
void ccArrayRemoveObjectAtIndex(ccArray* arr, unsigned int index, bool bReleaseObj = true);
void ccArrayFastRemoveObjectAtIndex(ccArray* arr, unsigned int index);
void ccArrayFastRemoveObject(ccArray* arr, CCObject* object);
void ccArrayRemoveObject(ccArray* arr, CCObject* object, bool bReleaseObj = true);
void ccArrayRemoveArray(ccArray* arr, ccArray* minusArr);
void ccArrayFullRemoveArray(ccArray* arr, ccArray* minusArr);

// Growable array of raw pointers; no reference counting. After each
// append through its own functions at least one slot stays free; an
// append makes that room first, and answers false (nothing appended)
// without it.
typedef struct _ccCArray {
    unsigned int num, max;
    void** arr;
} ccCArray;

ccCArray* ccCArrayNew(unsigned int capacity);
void ccCArrayFree(ccCArray* arr);
bool ccCArrayDoubleCapacity(ccCArray* arr);
bool ccCArrayEnsureExtraCapacity(ccCArray* arr, unsigned int extra);
unsigned int ccCArrayGetIndexOfValue(ccCArray* arr, void* value);
bool ccCArrayContainsValue(ccCArray* arr, void* value);
bool ccCArrayInsertValueAtIndex(ccCArray* arr, void* value, unsigned int index);
bool ccCArrayAppendValue(ccCArray* arr, void* value);
bool ccCArrayAppendValueWithResize(ccCArray* arr, void* value);
void ccCArrayAppendArray(ccCArray* arr, ccCArray* plusArr);
bool ccCArrayAppendArrayWithResize(ccCArray* arr, ccCArray* plusArr);
void ccCArrayRemoveAllValues(ccCArray* arr);
void ccCArrayRemoveValueAtIndex(ccCArray* arr, unsigned int index);
void ccCArrayFastRemoveValueAtIndex(ccCArray* arr, unsigned int index);
void ccCArrayRemoveValue(ccCArray* arr, void* value);
void ccCArrayRemoveArray(ccCArray* arr, ccCArray* minusArr);
void ccCArrayFullRemoveArray(ccCArray* arr, ccCArray* minusArr);

NS_CC_END

#endif
