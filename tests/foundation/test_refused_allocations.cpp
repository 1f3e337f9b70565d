// A call whose memory the allocator refuses is refused: it says so (a
// script error inside a script call, here the recording engine's), and
// the object it was asked of is as it was. The allocator is made to refuse
// every request above a size, as it does at the process's data bound.
#include "test_support.h"

#include "cocoa/CCArray.h"
#include "cocoa/CCDictionary.h"
#include "cocoa/CCString.h"
#include "cocoa/ccCArray.h"
#include "support/CCNotificationCenter.h"
#include "support/CheckedAllocation.h"

#include "ExitCodes/ExitCodes.h"
#include "Foundation/MemoryBound.h"

#include <cstdlib>
#include <string>

USING_NS_CC;

namespace {

// What follows the call's name: the refusal in words, not as a failed check.
const std::string kRefusedForMemory =
    " was refused: there is not enough memory for it; nothing it would have changed was changed";

class RefusedAllocationTest : public FoundationTest {
protected:
    void SetUp() override {
        FoundationTest::SetUp();
        engine = new RecordingEngine();
        engine->takeAsserts = true;
        CCScriptEngineManager::sharedManager()->setScriptEngine(engine);
    }
    void TearDown() override {
        failAllocationsAbove(kNoAllocationFails);
        CCNotificationCenter::purgeNotificationCenter();
        FoundationTest::TearDown();
    }
    // Whether the one thing said is the refusal of call.
    bool refusedOnce(const std::string& call) const {
        return engine->asserts.size() == 1 && engine->asserts[0] == call + kRefusedForMemory;
    }
    static CCArray* filled(unsigned int count) {
        CCArray* array = CCArray::createWithCapacity(count);
        for (unsigned int i = 0; i < count; ++i) array->addObject(CCString::create("x"));
        return array;
    }
    // What a test looks at in an array: its count, its capacity and its
    // first element's references.
    static std::string shape(CCArray* array) {
        return std::to_string(array->count()) + " of " + std::to_string(array->capacity()) + ", first held " +
               std::to_string(array->count() ? array->objectAtIndex(0)->retainCount() : 0);
    }
    RecordingEngine* engine = nullptr;
};

}  // namespace

// Each call grows an array past 64 bytes of slots with the allocator
// refusing anything larger: the call is refused by its name and the array
// keeps its elements, its room and their references.
TEST_F(RefusedAllocationTest, AnArrayThatCannotGrowRefusesTheCall) {
    const struct {
        const char* call;
        void (*grow)(CCArray* array, CCArray* other);
    } rows[] = {
        {"CCArray:addObjectsFromArray", [](CCArray* a, CCArray* b) { a->addObjectsFromArray(b); }},
        {"CCArray:addObjectsFromArray", [](CCArray* a, CCArray*) { a->addObjectsFromArray(a); }},
        {"CCArray:addObject", [](CCArray* a, CCArray* b) { a->addObject(b->objectAtIndex(0)); }},
        {"CCArray:insertObject", [](CCArray* a, CCArray* b) { a->insertObject(b->objectAtIndex(0), 0); }},
        {"CCArray:replaceObjectAtIndex",
         [](CCArray* a, CCArray* b) { a->replaceObjectAtIndex(0, b->objectAtIndex(0)); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.call);
        engine->asserts.clear();
        CCArray* array = filled(8);  // 64 bytes of slots, full
        CCArray* other = filled(64);
        const std::string before = shape(array);
        const unsigned int otherHeld = other->objectAtIndex(0)->retainCount();
        failAllocationsAbove(64);
        row.grow(array, other);
        failAllocationsAbove(kNoAllocationFails);
        EXPECT_TRUE(refusedOnce(row.call)) << (engine->asserts.empty() ? "nothing said" : engine->asserts[0]);
        EXPECT_EQ(before, shape(array));
        EXPECT_EQ(otherHeld, other->objectAtIndex(0)->retainCount());
        // With room again the same call is made.
        engine->asserts.clear();
        row.grow(array, other);
        EXPECT_TRUE(engine->asserts.empty());
    }
}

// Shrinking needs no refusal: where the allocator cannot move the slots
// the array keeps its larger room.
TEST_F(RefusedAllocationTest, AShrinkTheAllocatorRefusesKeepsTheRoom) {
    CCArray* array = filled(100);
    while (array->count() > 10) array->removeLastObject();
    const unsigned int room = array->capacity();
    failAllocationsAbove(0);
    array->reduceMemoryFootprint();
    failAllocationsAbove(kNoAllocationFails);
    EXPECT_EQ(room, array->capacity());
    EXPECT_EQ(10u, array->count());
    array->reduceMemoryFootprint();
    EXPECT_EQ(10u, array->capacity());
    EXPECT_TRUE(engine->asserts.empty());
}

// A key or a name the allocator refuses to copy: the dictionary keeps what
// it held under the key, and the centre adds no observer.
TEST_F(RefusedAllocationTest, AKeyOrANameThatCannotBeCopiedRefusesTheCall) {
    const std::string longKey(4096, 'k');
    CCDictionary* dictionary = CCDictionary::create();
    CCString* kept = CCString::create("kept");
    dictionary->setObject(kept, longKey);
    failAllocationsAbove(1024);
    dictionary->setObject(CCString::create("new"), longKey);
    dictionary->setObject(CCString::create("new"), longKey + "2");
    failAllocationsAbove(kNoAllocationFails);
    EXPECT_EQ(2u, engine->asserts.size());
    EXPECT_TRUE(engine->asserts.size() == 2 && engine->asserts[1] == std::string("CCDictionary:setObject") + kRefusedForMemory);
    EXPECT_EQ(1u, dictionary->count());
    EXPECT_EQ(kept, dictionary->objectForKey(longKey));
    EXPECT_EQ(2u, kept->retainCount());

    engine->asserts.clear();
    CCNotificationCenter* centre = CCNotificationCenter::sharedNotificationCenter();
    CCObject* target = CCString::create("target");
    failAllocationsAbove(1024);
    centre->registerScriptObserver(target, 7, longKey.c_str());
    failAllocationsAbove(kNoAllocationFails);
    EXPECT_TRUE(refusedOnce("CCNotificationCenter:registerScriptObserver"))
        << (engine->asserts.empty() ? "nothing said" : engine->asserts[0]);
    EXPECT_NE(7, centre->getObserverHandlerByName(longKey.c_str()));
    centre->registerScriptObserver(target, 7, longKey.c_str());
    EXPECT_EQ(7, centre->getObserverHandlerByName(longKey.c_str()));
}

// The plain arrays under them answer false and stay as they were; a
// capacity past what a count can hold is refused the same way, without
// asking the allocator.
TEST_F(RefusedAllocationTest, PlainArraysAnswerFalseAndStayAsTheyWere) {
    CCObject o;
    ccArray* arr = ccArrayNew(2);
    ASSERT_TRUE(ccArrayAppendObjectWithResize(arr, &o));
    ASSERT_TRUE(ccArrayAppendObjectWithResize(arr, &o));
    failAllocationsAbove(16);
    EXPECT_FALSE(ccArrayAppendObjectWithResize(arr, &o));
    EXPECT_FALSE(ccArrayDoubleCapacity(arr));
    EXPECT_FALSE(ccArrayInsertObjectAtIndex(arr, &o, 0));
    failAllocationsAbove(kNoAllocationFails);
    EXPECT_EQ(2u, arr->num);
    EXPECT_EQ(2u, arr->max);
    EXPECT_EQ(3u, o.retainCount());
    EXPECT_FALSE(ccArrayEnsureExtraCapacity(arr, 0xFFFFFFFFu));
    EXPECT_EQ(2u, arr->max);
    ccArrayFree(arr);

    ccCArray* raw = ccCArrayNew(2);
    int x;
    ASSERT_TRUE(ccCArrayAppendValue(raw, &x));
    failAllocationsAbove(16);
    EXPECT_FALSE(ccCArrayAppendValue(raw, &x));
    EXPECT_FALSE(ccCArrayInsertValueAtIndex(raw, &x, 0));
    failAllocationsAbove(kNoAllocationFails);
    EXPECT_EQ(1u, raw->num);
    EXPECT_LT(raw->num, raw->max);
    ccCArrayFree(raw);

    // An array made with no room at all is empty and grows on its first
    // append.
    failAllocationsAbove(0);
    ccArray* bare = ccArrayNew(4);
    failAllocationsAbove(kNoAllocationFails);
    EXPECT_EQ(0u, bare->max);
    EXPECT_TRUE(ccArrayAppendObjectWithResize(bare, &o));
    EXPECT_EQ(1u, bare->num);
    ccArrayFree(bare);
    EXPECT_EQ(1u, o.retainCount());
}

// An autorelease hands the pool the caller's reference, and the caller
// goes on with the object: an entry the pool has no room for cannot be
// refused. The process is out of memory then, and ends at its memory
// bound (exit code 7, as a failed operator new ends it), in either
// flavour; the object is never freed under the caller.
TEST_F(RefusedAllocationTest, AnAutoreleaseThePoolHasNoRoomForEndsAtTheMemoryBound) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    for (bool plugin : {true, false}) {
        SCOPED_TRACE(plugin ? "plug-in" : "application");
        EXPECT_EXIT(
            {
                setPluginFlavour(plugin);
                sdk::boundHomeScreenMemory();
                CCPoolManager* pools = CCPoolManager::sharedPoolManager();
                pools->push();  // a pool with room for one entry
                CCString* first = CCString::create("first");
                failAllocationsAbove(sizeof(void*));
                CCString* second = CCString::create("second");
                // Reached only when the pool took the entry some other way.
                std::exit(first->length() + second->length() > 0 ? 0 : 1);
            },
            ::testing::ExitedWithCode(exitcode::kMemoryBound), "");
    }
}
