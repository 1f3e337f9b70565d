// Walks over containers that share their parts, hold themselves or nest
// deeply: each is looked at once, and refused before a walk that would not
// end, not fit the stack, or visit without bound.
#include "test_support.h"

#include "LogCapture.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCContainerWalk.h"
#include "cocoa/CCDictionary.h"
#include "cocoa/CCString.h"
#include "support/NestingLimit.h"

USING_NS_CC;

using ContainerWalkTest = FoundationTest;

namespace {

// An array holding the one made before it twice, `levels` times over: a
// walk along every path visits 2^levels leaves.
CCArray* sharedTwice(int levels)
{
    CCArray* a = CCArray::create();
    a->addObject(CCString::create("leaf"));
    for (int i = 0; i < levels; ++i) {
        CCArray* b = CCArray::create();
        b->addObject(a);
        b->addObject(a);
        a = b;
    }
    return a;
}

// Arrays each holding the next, `levels` containers in all.
CCArray* chain(int levels)
{
    CCArray* top = CCArray::create();
    CCArray* last = top;
    for (int i = 1; i < levels; ++i) {
        CCArray* next = CCArray::create();
        last->addObject(next);
        last = next;
    }
    return top;
}

}  // namespace

TEST_F(ContainerWalkTest, SharedPartsAreCopiedWhileTheWalkIsBoundedAndRefusedPastIt)
{
    talvotest::LogCapture log;
    // 2^18 leaves: copied, each shared part once per path (copies of a
    // container are as many as the paths to it).
    CCArray* fits = sharedTwice(18);
    CCArray* copy = static_cast<CCArray*>(fits->copy());
    ASSERT_NE(copy, nullptr) << log.all();
    CCArray* inner = static_cast<CCArray*>(copy->objectAtIndex(0));
    EXPECT_NE(inner, copy->objectAtIndex(1)) << "each path gets its own copy";
    copy->release();
    // 2^40 leaves through 41 arrays: refused at once.
    EXPECT_EQ(sharedTwice(40)->copy(), nullptr);
    EXPECT_TRUE(log.contains("copy: the containers hold shared parts that would be walked more than 1000000 times; "
                             "refused"))
        << log.all();
    // The same through dictionaries, and their property-list writer.
    CCDictionary* d = CCDictionary::create();
    d->setObject(CCString::create("leaf"), "leaf");
    for (int i = 0; i < 40; ++i) {
        CCDictionary* e = CCDictionary::create();
        e->setObject(d, "one");
        e->setObject(d, "two");
        d = e;
    }
    EXPECT_EQ(d->copy(), nullptr);
    EXPECT_FALSE(d->writeToFile("/tmp/never-written.plist"));
    EXPECT_TRUE(log.contains("writeToFile: the containers hold shared parts")) << log.all();
}

TEST_F(ContainerWalkTest, ContainersNestUpToTheLimitAndCirclesAreRefused)
{
    talvotest::LogCapture log;
    CCObject* copy = chain(kNestingDepthLimit)->copy();
    EXPECT_NE(copy, nullptr) << log.all();
    CC_SAFE_RELEASE(copy);
    EXPECT_EQ(chain(kNestingDepthLimit + 1)->copy(), nullptr);
    EXPECT_TRUE(log.contains("copy: containers nested deeper than the nesting limit of 1000 levels; refused"))
        << log.all();
    // A circle through a part shared elsewhere too.
    CCArray* a = CCArray::create();
    CCArray* b = CCArray::create();
    a->addObject(b);
    a->addObject(b);
    b->addObject(a);
    EXPECT_EQ(a->copy(), nullptr);
    EXPECT_TRUE(log.contains("copy: the container contains itself; refused")) << log.all();
    b->removeAllObjects();
}
