/*
 * Checks notification delivery and the value type carried in user info. The notification tests
 * share the process-wide default center, and their handlers capture locals by reference. Each test
 * therefore removes its observers before returning, or a later post could call a handler whose
 * locals are gone.
 */
#include "Foundation/NSNotificationCenter.h"

#include <gtest/gtest.h>

TEST(NotificationCenter, DeliversByNameAndSenderWithUserInfo) {
    NSNotificationCenter* c = NSNotificationCenter::defaultCenter();
    // Senders and observers are told apart by address; the values of these integers play no part.
    int sender = 0, other = 0;
    std::vector<std::string> got;
    int observer = 0;
    // An empty name and a null sender act as wildcards, so this handler hears every post.
    c->addObserverSelectorNameObject(&observer, [&](const NSNotification& n) {
        got.push_back("any:" + n.name());
    }, "", nullptr);
    c->addObserverSelectorNameObject(&observer, [&](const NSNotification& n) {
        got.push_back("ping:" + n.userInfo().at("k").stringValue());
    }, "ping", &sender);
    NSDictionary info;
    info["k"] = NSValue("v");
    c->postNotificationNameObjectUserInfo("ping", &sender, info);
    // The sender differs from the registered one, so only the wildcard handler runs.
    c->postNotificationNameObjectUserInfo("ping", &other, info);
    c->postNotificationNameObject("pong", nullptr);
    // One call drops both registrations of this observer, so the last post adds nothing to the
    // list.
    c->removeObserver(&observer);
    c->postNotificationNameObject("ping", &sender);
    EXPECT_EQ(got, (std::vector<std::string>{"any:ping", "ping:v", "any:ping", "any:pong"}));
}

TEST(NotificationCenter, ObserverRemovedDuringPostIsNotCalled) {
    NSNotificationCenter* c = NSNotificationCenter::defaultCenter();
    int a = 0, b = 0;
    int calledB = 0;
    // This handler is registered first and runs first, so b is gone before its turn in the same
    // post.
    c->addObserverSelectorNameObject(&a, [&](const NSNotification&) { c->removeObserver(&b); }, "x", nullptr);
    c->addObserverSelectorNameObject(&b, [&](const NSNotification&) { ++calledB; }, "x", nullptr);
    c->postNotificationNameObject("x", nullptr);
    EXPECT_EQ(calledB, 0);
    c->removeObserver(&a);
}

TEST(NotificationCenter, RemoveByNameKeepsOtherNames) {
    NSNotificationCenter* c = NSNotificationCenter::defaultCenter();
    int o = 0, n1 = 0, n2 = 0;
    c->addObserverSelectorNameObject(&o, [&](const NSNotification&) { ++n1; }, "one", nullptr);
    c->addObserverSelectorNameObject(&o, [&](const NSNotification&) { ++n2; }, "two", nullptr);
    c->removeObserverNameObject(&o, "one", nullptr);
    c->postNotificationNameObject("one", nullptr);
    c->postNotificationNameObject("two", nullptr);
    EXPECT_EQ(n1, 0);
    EXPECT_EQ(n2, 1);
    c->removeObserver(&o);
}

TEST(NSValue, ConvertsLikeThePlatform) {
    EXPECT_TRUE(NSValue("YES").boolValue());
    EXPECT_TRUE(NSValue("  t").boolValue());
    EXPECT_FALSE(NSValue("no").boolValue());
    EXPECT_TRUE(NSValue("007").boolValue());
    EXPECT_EQ(NSValue("42abc").intValue(), 42);
    // Out-of-range doubles clamp to the largest 32-bit integer.
    EXPECT_EQ(NSValue::numberWithDouble(1e30).intValue(), 2147483647);
    EXPECT_EQ(NSValue::numberWithDouble(2.5).stringValue(), "2.5");
    // Equality goes by numeric value, not by how the number was stored.
    EXPECT_EQ(NSValue::numberWithInteger(3), NSValue::numberWithDouble(3.0));
    CGRect r = CGRectMake(1, 2, 3, 4);
    EXPECT_TRUE(CGRectEqualToRect(NSValue::valueWithCGRect(r).CGRectValue(), r));
    NSDictionary d;
    d["a"] = NSArray{NSValue("x")};
    NSValue dv(d);
    ASSERT_NE(dv.objectForKey("a").arrayValue(), nullptr);
    EXPECT_TRUE(dv.objectForKey("missing").isNil());
}
