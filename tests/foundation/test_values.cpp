// Strings, number boxes and the set.
#include "test_support.h"

#include "cocoa/CCBool.h"
#include "cocoa/CCDouble.h"
#include "cocoa/CCFloat.h"
#include "cocoa/CCInteger.h"
#include "cocoa/CCSet.h"
#include "cocoa/CCString.h"

// Pins down how the string, number-box and set classes behave at their edges: truncation, parsing,
// zero bytes, equality, copying and reference counts. The cases share no data, and each builds its
// own objects. Those made by the create functions are used without a release here, while those
// from new or copy() are released by hand or handed to the pool. Retain counts are compared
// exactly, so an extra retain or release in these classes shows up as a failure.
USING_NS_CC;

using ValueTest = FoundationTest;

TEST_F(ValueTest, Format) {
    EXPECT_STREQ("7-a", CCString::createWithFormat("%d-%s", 7, "a")->getCString());
    std::string big(200000, 'x');
    // The 200000 characters are cut without an error to 102399, one less than 100 * 1024.
    EXPECT_EQ(102399u, CCString::createWithFormat("%s", big.c_str())->length());
}

struct NumberCase {
    const char* text;
    int i;
    unsigned u;
    double d;
    bool b;
};

// Numbers are read from the leading part of the text, so "2.5e1" gives 2 as an integer but 25.0 as
// a double. Truth goes by the exact text instead: "0" and "false" are false, yet "0.0" and "False"
// are true.
TEST_F(ValueTest, Conversions) {
    const NumberCase cases[] = {
        {"  42abc", 42, 42u, 42.0, true}, {"abc", 0, 0u, 0.0, true},   {"", 0, 0u, 0.0, false},
        {"-1", -1, 4294967295u, -1.0, true}, {"false", 0, 0u, 0.0, false}, {"False", 0, 0u, 0.0, true},
        {"FALSE", 0, 0u, 0.0, true},  {"no", 0, 0u, 0.0, true},       {"0", 0, 0u, 0.0, false},
        {"0.0", 0, 0u, 0.0, true},    {"1", 1, 1u, 1.0, true},        {"2.5e1", 2, 2u, 25.0, true},
    };
    for (const auto& c : cases) {
        CCString s(c.text);
        EXPECT_EQ(c.i, s.intValue()) << c.text;
        EXPECT_EQ(c.u, s.uintValue()) << c.text;
        EXPECT_DOUBLE_EQ(c.d, s.doubleValue()) << c.text;
        EXPECT_FLOAT_EQ(static_cast<float>(c.d), s.floatValue()) << c.text;
        EXPECT_EQ(c.b, s.boolValue()) << c.text;
    }
}

TEST_F(ValueTest, DataStopsAtZero) {
    const unsigned char bytes[] = {'a', 'b', 0, 'c', 'd'};
    EXPECT_STREQ("ab", CCString::createWithData(bytes, 5)->getCString());
    EXPECT_EQ(2u, CCString::createWithData(bytes, 5)->length());
    EXPECT_EQ(nullptr, CCString::createWithData(nullptr, 3));
}

TEST_F(ValueTest, EqualityAndCopy) {
    CCString* a = CCString::create("same");
    CCString* b = CCString::create("same");
    EXPECT_TRUE(a->isEqual(b));
    EXPECT_FALSE(a->isEqual(CCInteger::create(1)));
    EXPECT_FALSE(a->isEqual(nullptr));
    EXPECT_FALSE(a->isEqual(CCString::create("samE")));
    CCObject* c = a->copy();
    EXPECT_NE(a, c);
    EXPECT_TRUE(a->isEqual(c));
    EXPECT_EQ(1u, c->retainCount());
    // The copy arrives with a count of 1 that belongs to the caller, so it is released here.
    c->release();
    EXPECT_LT(CCString("a").compare("b"), 0);
    EXPECT_EQ(0, CCString("a").compare("a"));
}

TEST_F(ValueTest, WholeTextAndCopyingConstructor) {
    // The explicit length keeps the bytes after the zero; the literal alone would end at "ab".
    std::string withZero("ab\0cd", 5);
    CCString whole(withZero);
    EXPECT_EQ(5u, whole.length());
    CCString copied(whole);  // stops at the zero byte
    EXPECT_EQ(2u, copied.length());
    CCString assigned;
    assigned = whole;  // copies all of it
    EXPECT_EQ(5u, assigned.length());
}

TEST_F(ValueTest, Boxes) {
    int deaths = 0;
    EXPECT_EQ(5, CCInteger::create(5)->getValue());
    EXPECT_FLOAT_EQ(1.5f, CCFloat::create(1.5f)->getValue());
    EXPECT_DOUBLE_EQ(2.25, CCDouble::create(2.25)->getValue());
    EXPECT_TRUE(CCBool::create(true)->getValue());
    EXPECT_EQ(nullptr, CCInteger::create(1)->copy());
    // Counts its own destruction, to show that draining the pool drops the last reference.
    struct DyingInteger : CCInteger {
        int* d;
        DyingInteger(int* dd) : CCInteger(5), d(dd) {}
        ~DyingInteger() override { ++*d; }
    };
    (new DyingInteger(&deaths))->autorelease();
    drain();
    EXPECT_EQ(1, deaths);
}

TEST_F(ValueTest, SetMembers) {
    CCSet* set = CCSet::create();
    EXPECT_EQ(0, set->count());
    EXPECT_EQ(nullptr, set->anyObject());
    CCObject* objs[3] = {new CCObject(), new CCObject(), new CCObject()};
    set->addObject(objs[2]);
    set->addObject(objs[0]);
    set->addObject(objs[1]);
    EXPECT_EQ(3, set->count());
    EXPECT_TRUE(set->containsObject(objs[1]));
    // Members come out in address order.
    CCObject* prev = nullptr;
    for (CCSetIterator it = set->begin(); it != set->end(); ++it) {
        EXPECT_LT(prev, *it);
        prev = *it;
    }
    set->addObject(objs[1]);  // already a member: nothing changes
    // One reference from new and one from the set; a second add must not retain again.
    EXPECT_EQ(2u, objs[1]->retainCount());
    set->removeObject(objs[1]);
    EXPECT_EQ(1u, objs[1]->retainCount());
    EXPECT_EQ(2, set->count());
    set->removeObject(objs[1]);  // not a member
    EXPECT_EQ(1u, objs[1]->retainCount());
    CCSet* copy = set->copy();
    EXPECT_EQ(2, copy->count());
    // Three holders: new, the set and its copy, which shares the members rather than cloning them.
    EXPECT_EQ(3u, objs[0]->retainCount());
    copy->release();
    EXPECT_EQ(2u, objs[0]->retainCount());
    set->removeAllObjects();
    EXPECT_EQ(0, set->count());
    for (CCObject* o : objs) {
        // Only the reference from new is left, so the release below destroys each object.
        EXPECT_EQ(1u, o->retainCount());
        o->release();
    }
}
