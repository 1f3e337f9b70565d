// The notification centre.
#include "test_support.h"

#include "cocoa/CCString.h"
#include "support/CCNotificationCenter.h"

USING_NS_CC;

// The tests reuse the name "n" and register targets that live on their own stacks, so each one
// purges the shared centre when it ends. Without that, the next test would post to observers whose
// targets are gone.
class NotificationTest : public FoundationTest {
protected:
    void TearDown() override {
        CCNotificationCenter::purgeNotificationCenter();
        FoundationTest::TearDown();
    }
};

// A native observer that records what it got.
class Listener : public CCObject {
public:
    std::vector<CCObject*> got;
    // Runs inside the post, after the object is recorded. A test can therefore change or purge the
    // centre mid-delivery and still count the call that did it.
    std::function<void()> onCall;
    void heard(CCObject* o) {
        got.push_back(o);
        if (onCall) onCall();
    }
    void other(CCObject*) { ADD_FAILURE() << "second registration must not be kept"; }
};

TEST_F(NotificationTest, OneObserverPerTargetAndName) {
    CCNotificationCenter* c = CCNotificationCenter::sharedNotificationCenter();
    Listener l;
    CCObject x;
    c->addObserver(&l, callfuncO_selector(Listener::heard), "n", nullptr);
    // Target and name alone identify a registration: a different selector and object do not make
    // it a new one. The script registration below, with the same target and name, is dropped as
    // well.
    c->addObserver(&l, callfuncO_selector(Listener::other), "n", &x);
    c->registerScriptObserver(&l, 9, "n");
    c->postNotification("n");
    EXPECT_EQ(1u, l.got.size());
    // 0 means a native observer answers for the name; a name without observers gives -1.
    EXPECT_EQ(0, c->getObserverHandlerByName("n"));
}

TEST_F(NotificationTest, ObjectFilter) {
    CCNotificationCenter* c = CCNotificationCenter::sharedNotificationCenter();
    Listener a, b;
    CCObject x, y;
    c->addObserver(&a, callfuncO_selector(Listener::heard), "n", &x);
    c->addObserver(&b, callfuncO_selector(Listener::heard), "n", nullptr);
    // The post with x reaches both observers, the one with y only b, and the one without an object
    // both again: a is handed x, its own filter, and b is handed null.
    c->postNotification("n", &x);
    c->postNotification("n", &y);
    c->postNotification("n");
    EXPECT_EQ((std::vector<CCObject*>{&x, &x}), a.got);  // posted without object: gets its own
    EXPECT_EQ((std::vector<CCObject*>{&x, &y, nullptr}), b.got);
    // A name nobody observes and a null name deliver nothing, so b stays at three calls.
    c->postNotification("other");
    c->postNotification(nullptr);
    EXPECT_EQ(3u, b.got.size());
}

TEST_F(NotificationTest, EachScriptObserverRunsItsOwnHandler) {
    RecordingEngine* e = new RecordingEngine();
    // The manager takes the engine over and destroys it when it is replaced or purged, so the test
    // must not delete it.
    CCScriptEngineManager::sharedManager()->setScriptEngine(e);
    CCNotificationCenter* c = CCNotificationCenter::sharedNotificationCenter();
    Listener native;
    CCObject t1, t2;
    c->addObserver(&native, callfuncO_selector(Listener::heard), "n", nullptr);
    c->registerScriptObserver(&t1, 21, "n");
    c->registerScriptObserver(&t2, 22, "n");
    c->postNotification("n");
    EXPECT_EQ(1u, native.got.size());
    // An ASSERT, because the lines below index both entries.
    ASSERT_EQ(2u, e->notifications.size());
    EXPECT_EQ(21, e->notifications[0].first);
    EXPECT_EQ(22, e->notifications[1].first);
    EXPECT_EQ("n", e->notifications[1].second);
    // Outside a post the name answers its first observer (a native one).
    EXPECT_EQ(0, c->getObserverHandlerByName("n"));
    // The current script handler is set only while a post is running; afterwards it is back to 0.
    EXPECT_EQ(0, c->getScriptHandler());
}

TEST_F(NotificationTest, ScriptObserversWithoutAnEngineAreSkipped) {
    CCNotificationCenter* c = CCNotificationCenter::sharedNotificationCenter();
    CCObject t;
    c->registerScriptObserver(&t, 3, "n");
    c->postNotification("n");
    // Skipping the call does not drop the registration: the handler id is still found until it is
    // unregistered.
    EXPECT_EQ(3, c->getObserverHandlerByName("n"));
    c->unregisterScriptObserver(&t, "n");
    EXPECT_EQ(-1, c->getObserverHandlerByName("n"));
}

TEST_F(NotificationTest, ChangesDuringAPost) {
    CCNotificationCenter* c = CCNotificationCenter::sharedNotificationCenter();
    Listener first, late, removed;
    first.onCall = [&] {
        c->addObserver(&late, callfuncO_selector(Listener::heard), "n", nullptr);
        c->removeObserver(&removed, "n");
    };
    // The order matters: first has to run before removed for its hook to take removed out in time.
    c->addObserver(&first, callfuncO_selector(Listener::heard), "n", nullptr);
    c->addObserver(&removed, callfuncO_selector(Listener::heard), "n", nullptr);
    c->postNotification("n");
    EXPECT_EQ(1u, first.got.size());
    EXPECT_EQ(0u, late.got.size());     // added during the post: next time
    EXPECT_EQ(0u, removed.got.size());  // removed during the post: not called
    // The hook runs again here, but late is already registered under "n", so the second add is
    // dropped and late hears this post once, not twice.
    c->postNotification("n");
    EXPECT_EQ(1u, late.got.size());
}

TEST_F(NotificationTest, PurgeDuringAPost) {
    CCNotificationCenter* c = CCNotificationCenter::sharedNotificationCenter();
    Listener first, second;
    // Destroys the centre while its own post is still going through the observers. The post must
    // then stop without reaching second.
    first.onCall = [&] { CCNotificationCenter::purgeNotificationCenter(); };
    c->addObserver(&first, callfuncO_selector(Listener::heard), "n", nullptr);
    c->addObserver(&second, callfuncO_selector(Listener::heard), "n", nullptr);
    c->postNotification("n");  // under ASan: the centre outlives its post
    EXPECT_EQ(0u, second.got.size());
    EXPECT_NE(c, nullptr);
}

TEST_F(NotificationTest, RemoveAllObserversOfATarget) {
    CCNotificationCenter* c = CCNotificationCenter::sharedNotificationCenter();
    Listener a, b;
    c->addObserver(&a, callfuncO_selector(Listener::heard), "x", nullptr);
    c->addObserver(&b, callfuncO_selector(Listener::heard), "x", nullptr);
    c->addObserver(&a, callfuncO_selector(Listener::heard), "y", nullptr);
    c->registerScriptObserver(&a, 4, "z");
    c->registerScriptObserver(&b, 5, "z");
    // Native and script registrations count alike: a had one each under x, y and z. Those of b
    // stay, so z now answers 5 instead of 4.
    EXPECT_EQ(3, c->removeAllObservers(&a));
    EXPECT_EQ(5, c->getObserverHandlerByName("z"));
    EXPECT_EQ(-1, c->getObserverHandlerByName("y"));
    EXPECT_EQ(-1, c->getObserverHandlerByName(""));
    EXPECT_EQ(-1, c->getObserverHandlerByName(nullptr));
}

TEST_F(NotificationTest, PurgeGivesAFreshCentre) {
    CCNotificationCenter* c = CCNotificationCenter::sharedNotificationCenter();
    Listener a;
    c->addObserver(&a, callfuncO_selector(Listener::heard), "event_come_to_foreground", nullptr);
    CCNotificationCenter::purgeNotificationCenter();
    // The purge leaves c dangling, so the centre has to be fetched again. The new one starts
    // without observers, even for a name the old one knew.
    CCNotificationCenter* fresh = CCNotificationCenter::sharedNotificationCenter();
    fresh->postNotification("event_come_to_foreground");
    EXPECT_EQ(0u, a.got.size());
    EXPECT_EQ(-1, fresh->getObserverHandlerByName("event_come_to_foreground"));
}
