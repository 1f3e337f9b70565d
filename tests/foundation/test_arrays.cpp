// Plain growable arrays and the object array.
#include "test_support.h"

#include "cocoa/CCArray.h"
#include "cocoa/CCInteger.h"
#include "cocoa/CCString.h"

USING_NS_CC;

using ArrayTest = FoundationTest;

TEST_F(ArrayTest, PlainArrayGrowthAndShrink) {
    // A requested capacity of 0 is raised to 1, so that doubling it later gives room.
    ccArray* arr = ccArrayNew(0);
    EXPECT_EQ(1u, arr->max);
    CCObject o;
    ccArrayAppendObjectWithResize(arr, &o);
    ccArrayAppendObjectWithResize(arr, &o);  // full capacity 1 -> 2
    EXPECT_EQ(2u, arr->max);
    ccArrayAppendObjectWithResize(arr, &o);
    ccArrayAppendObjectWithResize(arr, &o);
    EXPECT_EQ(4u, arr->max);
    ccArrayAppendObjectWithResize(arr, &o);  // fifth into capacity 4 -> 8
    EXPECT_EQ(8u, arr->max);
    // One reference is the object's own and five belong to the array, one for each entry, although
    // all entries are the same object.
    EXPECT_EQ(6u, o.retainCount());
    ccArrayRemoveObjectAtIndex(arr, 4);
    ccArrayRemoveObjectAtIndex(arr, 3);
    ccArrayShrink(arr);  // 3 elements, capacity 8 -> 3
    EXPECT_EQ(3u, arr->max);
    // Emptying keeps the capacity of 3, which the two doublings then take to 6 and 12.
    ccArrayRemoveAllObjects(arr);
    ccArrayDoubleCapacity(arr);
    ccArrayDoubleCapacity(arr);
    EXPECT_EQ(12u, arr->max);
    ccArrayShrink(arr);  // empty -> capacity 1
    EXPECT_EQ(1u, arr->max);
    ccArrayShrink(arr);
    EXPECT_EQ(1u, arr->max);
    EXPECT_EQ(1u, o.retainCount());
    // Free also sets the caller's pointer to null, as the next line checks.
    ccArrayFree(arr);
    EXPECT_EQ(nullptr, arr);
}

TEST_F(ArrayTest, PlainArrayRemovals) {
    // These objects live on the stack, so the arrays must give back their references before the
    // test ends; the counts of 1 at the end confirm it.
    CCObject a, b, c;
    ccArray* arr = ccArrayNew(4);
    ccArrayAppendObjectWithResize(arr, &a);
    ccArrayAppendObjectWithResize(arr, &b);
    ccArrayAppendObjectWithResize(arr, &a);
    ccArrayAppendObjectWithResize(arr, &c);
    EXPECT_EQ(3u, a.retainCount());
    ccArrayRemoveObject(arr, &a);  // first occurrence only
    EXPECT_EQ(2u, a.retainCount());
    EXPECT_EQ(&b, arr->arr[0]);
    EXPECT_EQ(CC_INVALID_INDEX, ccArrayGetIndexOfObject(arr, nullptr));
    // The address of a local variable stands in for an object that is not there. It is no
    // CCObject, so the search may compare the pointer but must not follow it. Not found is the
    // largest 32-bit unsigned value.
    EXPECT_EQ(4294967295u, ccArrayGetIndexOfObject(arr, reinterpret_cast<CCObject*>(&arr)));
    ccArrayAppendObjectWithResize(arr, &a);  // b a c a
    ccArray* minus = ccArrayNew(1);
    ccArrayAppendObjectWithResize(minus, &a);
    ccArrayFullRemoveArray(arr, minus);  // all occurrences, order kept
    ASSERT_EQ(2u, arr->num);
    EXPECT_EQ(&b, arr->arr[0]);
    EXPECT_EQ(&c, arr->arr[1]);
    EXPECT_EQ(2u, a.retainCount());  // still held by minus
    ccArrayRemoveObjectAtIndex(arr, 0, false);  // no release
    EXPECT_EQ(2u, b.retainCount());
    // The removal without release left the array's reference behind, so it is dropped by hand
    // here.
    b.release();
    ccArrayInsertObjectAtIndex(arr, &b, arr->num);  // at num appends
    EXPECT_EQ(&b, arr->arr[1]);
    // The fast removal fills the gap with the last element instead of shifting the rest: c b
    // becomes b. Use it where order doesn't matter.
    ccArrayFastRemoveObjectAtIndex(arr, 0);
    EXPECT_EQ(&b, arr->arr[0]);
    EXPECT_EQ(1u, c.retainCount());
    ccArrayFree(arr);
    ccArrayFree(minus);
    EXPECT_EQ(1u, a.retainCount());
    EXPECT_EQ(1u, b.retainCount());
}

TEST_F(ArrayTest, RawArrayKeepsAFreeSlot) {
    ccCArray* arr = ccCArrayNew(2);
    // The raw array keeps plain pointers without retaining them. These ints are never given a
    // value; they serve as three distinct addresses.
    int x, y, z;
    ccCArrayAppendValue(arr, &x);
    EXPECT_EQ(2u, arr->max);
    ccCArrayAppendValue(arr, &y);  // second value into capacity 2 -> 4
    EXPECT_EQ(4u, arr->max);
    ccCArrayAppendValue(arr, &x);
    ccCArrayAppendValue(arr, &z);
    EXPECT_LT(arr->num, arr->max);
    // x y x z loses its first x, the later one stays.
    ccCArrayRemoveValue(arr, &x);  // y x z
    EXPECT_EQ(&y, arr->arr[0]);
    ccCArrayInsertValueAtIndex(arr, &x, 0);  // x y x z
    ccCArray* minus = ccCArrayNew(1);
    ccCArrayAppendValue(minus, &x);
    ccCArrayFullRemoveArray(arr, minus);
    ASSERT_EQ(2u, arr->num);
    EXPECT_EQ(&y, arr->arr[0]);
    EXPECT_EQ(&z, arr->arr[1]);
    ccCArrayFastRemoveValueAtIndex(arr, 0);
    EXPECT_EQ(&z, arr->arr[0]);
    EXPECT_EQ(CC_INVALID_INDEX, ccCArrayGetIndexOfValue(arr, &y));
    ccCArrayFree(arr);
    ccCArrayFree(minus);
    ccCArrayFree(nullptr);
}

TEST_F(ArrayTest, Creation) {
    CCString* a = CCString::create("a");
    CCString* b = CCString::create("b");
    // A null first argument gives no array at all, not an empty one.
    EXPECT_EQ(nullptr, CCArray::create(nullptr, nullptr));
    // The closing null ends the argument list; without it create would read past the last
    // argument.
    CCArray* arr = CCArray::create(a, b, nullptr);
    ASSERT_EQ(2u, arr->count());
    EXPECT_EQ(a, arr->objectAtIndex(0));
    EXPECT_EQ(b, arr->objectAtIndex(1));
    EXPECT_EQ(1u, CCArray::createWithCapacity(0)->capacity());
    EXPECT_EQ(1u, CCArray::createWithObject(a)->count());
    EXPECT_EQ(nullptr, CCArray::create()->lastObject());
    EXPECT_EQ(nullptr, CCArray::create()->randomObject());
}

TEST_F(ArrayTest, ObjectAtIndexOutOfRangeIsRefused) {
    CCArray* arr = CCArray::create();
    EXPECT_EQ(nullptr, arr->objectAtIndex(0));
    // The array is empty, so both removals have nothing to remove, and the null object must not be
    // added either: the count stays 0.
    arr->removeLastObject();  // refused, not stopped
    arr->removeObjectAtIndex(3);
    arr->addObject(nullptr);
    EXPECT_EQ(0u, arr->count());
}

TEST_F(ArrayTest, ReplaceReleasesTheOldElementWhateverTheFlag) {
    CCObject* a = new CCObject();
    CCObject* x = new CCObject();
    CCArray* arr = CCArray::createWithObject(a);
    // The false flag does not keep the old element's reference: a goes from 2 to 1, its reference
    // from new, while x goes from 1 to 2.
    arr->replaceObjectAtIndex(0, x, false);
    EXPECT_EQ(1u, a->retainCount());
    EXPECT_EQ(2u, x->retainCount());
    EXPECT_EQ(1u, arr->count());
    EXPECT_EQ(x, arr->objectAtIndex(0));
    a->release();
    x->release();
}

TEST_F(ArrayTest, Reverse) {
    std::vector<CCObject*> o;
    CCArray* arr = CCArray::create();
    for (int i = 0; i < 5; ++i) {
        o.push_back(CCInteger::create(i));
        arr->addObject(o.back());
    }
    arr->reverseObjects();
    // Index i now holds what was at 4 - i; the middle element of the five stays in place.
    for (unsigned i = 0; i < 5; ++i) EXPECT_EQ(o[4 - i], arr->objectAtIndex(i));
    CCArray* one = CCArray::createWithObject(o[0]);
    one->reverseObjects();
    EXPECT_EQ(o[0], one->objectAtIndex(0));
}

TEST_F(ArrayTest, IsEqualToArray) {
    CCArray* mine = CCArray::createWithObject(CCString::create("s"));
    CCArray* longer = CCArray::create(CCString::create("s"), CCString::create("more"), nullptr);
    // The comparison runs over the receiver's elements, so an array equals a longer one that
    // starts with the same contents. It is not symmetric, as the next check shows.
    EXPECT_TRUE(mine->isEqualToArray(longer));
    // A shorter other array is not equal (and is never read past its end).
    EXPECT_FALSE(longer->isEqualToArray(mine));
    EXPECT_FALSE(mine->isEqualToArray(CCArray::createWithObject(CCString::create("t"))));
}

TEST_F(ArrayTest, DeepCopy) {
    CCArray* arr = CCArray::create(CCString::create("a"), CCString::create("b"), nullptr);
    CCArray* copy = CCArray::createWithArray(arr);
    ASSERT_EQ(2u, copy->count());
    for (unsigned i = 0; i < 2; ++i) {
        EXPECT_NE(arr->objectAtIndex(i), copy->objectAtIndex(i));
        EXPECT_TRUE(arr->objectAtIndex(i)->isEqual(copy->objectAtIndex(i)));
        // The copied array is the sole owner of the new strings, so they go when it goes.
        EXPECT_EQ(1u, copy->objectAtIndex(i)->retainCount());
    }
    // Non-copyable elements are shared, never dropped.
    CCInteger* n = CCInteger::create(1);
    CCArray* mixed = CCArray::create(n, CCString::create("x"), nullptr);
    // copy() returns a reference the caller owns, hence the release at the end, while the array
    // from createWithArray above is not released here.
    CCArray* mixedCopy = static_cast<CCArray*>(mixed->copy());
    ASSERT_EQ(2u, mixedCopy->count());
    EXPECT_EQ(n, mixedCopy->objectAtIndex(0));
    mixedCopy->release();
}

TEST_F(ArrayTest, AddingAnArrayToItselfDoublesIt) {
    CCArray* arr = CCArray::create(CCInteger::create(1), CCInteger::create(2), CCInteger::create(3), nullptr);
    // The source grows while it is being read, so the loop has to stop at the starting count of 3
    // or it would never end.
    arr->addObjectsFromArray(arr);
    ASSERT_EQ(6u, arr->count());
    for (unsigned i = 0; i < 3; ++i) EXPECT_EQ(arr->objectAtIndex(i), arr->objectAtIndex(i + 3));
}

TEST_F(ArrayTest, RandomObjectOfOneIsThatOne) {
    CCObject* o = CCInteger::create(1);
    CCArray* arr = CCArray::createWithObject(o);
    // Index 0 is the one valid choice, so a draw that reached the count itself would show up as a
    // different result.
    for (int i = 0; i < 50; ++i) EXPECT_EQ(o, arr->randomObject());
}

TEST_F(ArrayTest, ExchangeAndIndex) {
    CCObject* a = CCInteger::create(1);
    CCObject* b = CCInteger::create(2);
    CCObject* absent = CCInteger::create(3);
    CCArray* arr = CCArray::create(a, b, nullptr);
    // One of the two objects is not in the array, so nothing moves.
    arr->exchangeObject(a, absent);
    EXPECT_EQ(a, arr->objectAtIndex(0));
    arr->exchangeObject(a, b);
    EXPECT_EQ(b, arr->objectAtIndex(0));
    EXPECT_EQ(4294967295u, arr->indexOfObject(absent));
    EXPECT_TRUE(arr->containsObject(a));
    arr->exchangeObjectAtIndex(0, 1);
    EXPECT_EQ(a, arr->objectAtIndex(0));
}

TEST_F(ArrayTest, ForeachStopsAtTheStartCount) {
    CCArray* arr = CCArray::create(CCInteger::create(1), CCInteger::create(2), nullptr);
    int visited = 0;
    CCObject* obj = nullptr;
    // The end of the loop is fixed when it starts: two passes run although the body brings the
    // count to 4.
    CCARRAY_FOREACH(arr, obj) {
        ++visited;
        arr->addObject(CCInteger::create(9));  // grows (and reallocates) the block
    }
    EXPECT_EQ(2, visited);
    EXPECT_EQ(4u, arr->count());
    std::vector<int> rev;
    CCARRAY_FOREACH_REVERSE(arr, obj) rev.push_back(static_cast<CCInteger*>(obj)->getValue());
    EXPECT_EQ((std::vector<int>{9, 9, 2, 1}), rev);
    CCArray* none = nullptr;
    // A null array is allowed and gives no passes.
    CCARRAY_FOREACH(none, obj) ADD_FAILURE();
}

TEST_F(ArrayTest, AnArrayHoldingItselfCanBeEmptied) {
    // Its only reference is its own element: emptying it frees it, after
    // the loop, not in the middle of it.
    CCArray* a = new CCArray();
    a->init();
    a->addObject(CCString::create("x"));
    a->addObject(a);
    // The count was 2, one from new and one from the array's own entry; this leaves the entry as
    // the sole owner.
    a->release();
    EXPECT_EQ(a->retainCount(), 1u);
    // The array is gone after this call, so a must not be used again.
    a->removeAllObjects();
}
