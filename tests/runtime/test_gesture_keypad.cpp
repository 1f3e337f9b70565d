/*
 * Checks the dispatchers that hand gestures and the back and menu keys to registered delegates.
 * Receivers write each call into one shared log, so a single comparison proves both who was called
 * and in what order. A receiver can also run a hook in the middle of a delivery, which is how the
 * tests change the delegate list while it is being walked. Such changes wait until the delivery
 * ends, and then removals are applied before additions.
 */
#include <functional>

#include "InputTestSupport.h"
#include "gesture_dispatcher/CCGestureDispatcher.h"
#include "keypad_dispatcher/CCKeypadDispatcher.h"
#include "keypad_dispatcher/CCKeypadHandler.h"

using namespace talvo2d;
using inputtest::DeliveryLog;

namespace {

using Lines = std::vector<std::string>;

std::string pt(const CCPoint& p)
{
    char buf[64];
    // The %g format prints whole floats without decimals, so (1, 2) reads "(1,2)" in the expected
    // lines.
    snprintf(buf, sizeof buf, "(%g,%g)", p.x, p.y);
    return buf;
}

class GestureReceiver : public CCObject, public CCGestureDelegate {
public:
    GestureReceiver(const std::string& n, DeliveryLog* l) : name(n), log(l) {}
    bool onDown(CCPoint p) override { add("down " + pt(p)); return true; }
    bool onFling(CCPoint a, CCPoint b, float vx, float vy) override
    {
        add("fling " + pt(a) + pt(b) + " " + std::to_string(int(vx)) + "," + std::to_string(int(vy)));
        return true;
    }
    void onLongPress(CCPoint p) override { add("long " + pt(p)); }
    // Answers false, unlike the other handlers with a result, while the dispatcher's own onScroll
    // is expected to return true: a delegate's answer does not come back to the caller.
    bool onScroll(CCPoint a, CCPoint b, float dx, float dy) override
    {
        add("scroll " + pt(a) + pt(b) + " " + std::to_string(int(dx)) + "," + std::to_string(int(dy)));
        return false;
    }
    void onShowPress(CCPoint p) override { add("show " + pt(p)); }
    bool onSingleTapUp(CCPoint p) override { add("tap " + pt(p)); return true; }

    std::function<void()> hook;
    std::string name;

private:
    void add(const std::string& s)
    {
        log->add(name + " " + s);
        if (hook) {
            // The hook runs once. It is copied and cleared before the call, so a delivery started
            // from inside it cannot run it again, and the function stays alive while it executes.
            auto h = hook;
            hook = nullptr;
            h();
        }
    }
    DeliveryLog* log;
};

class KeyReceiver : public CCObject, public CCKeypadDelegate {
public:
    KeyReceiver(const std::string& n, DeliveryLog* l) : name(n), log(l) {}
    void keyBackClicked() override { add("back"); }
    void keyMenuClicked() override { add("menu"); }
    std::function<void()> hook;

private:
    void add(const std::string& s)
    {
        log->add(name + " " + s);
        if (hook) {
            auto h = hook;
            hook = nullptr;
            h();
        }
    }
    std::string name;
    DeliveryLog* log;
};

class GestureTest : public inputtest::PoolTest {};

TEST_F(GestureTest, EveryDelegateGetsEveryGestureInRegistrationOrder)
{
    DeliveryLog log;
    CCGestureDispatcher* d = new CCGestureDispatcher();
    GestureReceiver* a = new GestureReceiver("A", &log);
    GestureReceiver* b = new GestureReceiver("B", &log);
    d->addDelegate(a);
    d->addDelegate(b);
    EXPECT_TRUE(d->onFling(CCPointMake(1, 2), CCPointMake(3, 4), 5, -6));
    EXPECT_TRUE(d->onDown(CCPointMake(7, 8)));
    d->onLongPress(CCPointMake(1, 1));
    d->onShowPress(CCPointMake(2, 2));
    EXPECT_TRUE(d->onScroll(CCPointMake(0, 0), CCPointMake(9, 9), 3, 4));
    EXPECT_TRUE(d->onSingleTapUp(CCPointMake(5, 5)));
    // A gesture kind outside the known ones reaches nobody, so the expected log has no line for
    // it.
    d->dispatchGesture(9, CCPointMake(0, 0), CCPointMake(0, 0), 0, 0);
    EXPECT_EQ(log.lines, Lines({
        "A fling (1,2)(3,4) 5,-6", "B fling (1,2)(3,4) 5,-6",
        "A down (7,8)", "B down (7,8)",
        "A long (1,1)", "B long (1,1)",
        "A show (2,2)", "B show (2,2)",
        "A scroll (0,0)(9,9) 3,4", "B scroll (0,0)(9,9) 3,4",
        "A tap (5,5)", "B tap (5,5)",
    }));
    d->release();
    // References taken through the dispatcher may sit in the autorelease pool until it is drained,
    // so the count of 1 is checked only after this.
    inputtest::drainPool();
    EXPECT_EQ(a->retainCount(), 1u);
    a->release();
    b->release();
}

TEST_F(GestureTest, QueuedChangesApplyRemovalsFirst)
{
    DeliveryLog log;
    CCGestureDispatcher* d = new CCGestureDispatcher();
    GestureReceiver* a = new GestureReceiver("A", &log);
    GestureReceiver* b = new GestureReceiver("B", &log);
    GestureReceiver* c = new GestureReceiver("C", &log);
    d->addDelegate(a);
    d->addDelegate(b);
    d->addDelegate(b);  // twice: receives twice
    // Inside A: remove B once (B still gets this gesture), add then remove C.
    a->hook = [&] {
        d->removeDelegate(b);
        d->addDelegate(c);
        d->removeDelegate(c);
    };
    // B still appears twice, as the list does not change during a delivery. Afterwards the two
    // removals go first: one B entry leaves, and the removal of C finds nothing to remove. Then C
    // is added, so the next gesture reaches A, B and C.
    d->onDown(CCPointMake(0, 0));
    EXPECT_EQ(log.lines, Lines({"A down (0,0)", "B down (0,0)", "B down (0,0)"}));
    log.lines.clear();
    d->onDown(CCPointMake(1, 1));
    EXPECT_EQ(log.lines, Lines({"A down (1,1)", "B down (1,1)", "C down (1,1)"}));
    d->release();
    a->release();
    b->release();
    c->release();
}

TEST_F(GestureTest, DelegateQueuedAndFreedInOneDispatchIsKeptAliveNotDangling)
{
    DeliveryLog log;
    CCGestureDispatcher* d = new CCGestureDispatcher();
    GestureReceiver* a = new GestureReceiver("A", &log);
    d->addDelegate(a);
    // Starts with this one reference, which the hook gives up. From then on only the dispatcher's
    // queue keeps the object alive, and the test must not release it again.
    GestureReceiver* late = new GestureReceiver("L", &log);
    a->hook = [&] {
        d->addDelegate(late);
        d->removeDelegate(late);
        late->release();  // the last outside reference goes away
    };
    d->onDown(CCPointMake(0, 0));
    log.lines.clear();
    d->onDown(CCPointMake(2, 2));
    EXPECT_EQ(log.lines, Lines({"A down (2,2)", "L down (2,2)"}));
    d->release();
    a->release();
}

class KeypadTest : public inputtest::PoolTest {};

TEST_F(KeypadTest, BackAndMenuReachDelegatesInOrder)
{
    DeliveryLog log;
    CCKeypadDispatcher* d = new CCKeypadDispatcher();
    KeyReceiver* a = new KeyReceiver("A", &log);
    KeyReceiver* b = new KeyReceiver("B", &log);
    d->addDelegate(a);
    d->addDelegate(b);
    d->addDelegate(b);
    EXPECT_TRUE(d->dispatchKeypadMSG(kTypeBackClicked));
    EXPECT_TRUE(d->dispatchKeypadMSG(kTypeMenuClicked));
    // An unknown key message still returns true but calls no delegate, so the result does not tell
    // whether anyone was reached.
    EXPECT_TRUE(d->dispatchKeypadMSG(7));
    EXPECT_EQ(log.lines, Lines({"A back", "B back", "B back", "A menu", "B menu", "B menu"}));

    log.lines.clear();
    KeyReceiver* c = new KeyReceiver("C", &log);
    a->hook = [&] {
        d->addDelegate(c);
        d->removeDelegate(c);
        d->removeDelegate(b);
    };
    // The same queue rule as for gestures: this message goes to the old list, A, B, B. Then one B
    // is removed, the removal of C finds nothing, and C joins, so the menu key reaches A, B, C.
    d->dispatchKeypadMSG(kTypeBackClicked);
    d->dispatchKeypadMSG(kTypeMenuClicked);
    EXPECT_EQ(log.lines, Lines({"A back", "B back", "B back", "A menu", "B menu", "C menu"}));
    // Removing a null delegate must leave the list as it is.
    d->removeDelegate(nullptr);
    d->release();
    inputtest::drainPool();
    for (auto* r : {a, b, c}) {
        EXPECT_EQ(r->retainCount(), 1u);
        r->release();
    }
}

TEST(KeypadHandlerTest, NullDelegateMakesNoHandlerInApplicationFlavour)
{
    setPluginFlavour(false);
    EXPECT_EQ(CCKeypadHandler::handlerWithDelegate(nullptr), nullptr);
    CCKeypadDispatcher* d = new CCKeypadDispatcher();
    // No handler can be made for null in this flavour, so the forced add has nothing to store, and
    // the dispatch after it must cope with that.
    d->forceAddDelegate(nullptr);
    d->dispatchKeypadMSG(kTypeBackClicked);
    d->release();
    setPluginFlavour(true);
    // The plug-in flavour stops the process instead of returning null. gtest runs the statement in
    // a child process, so the test itself goes on.
    EXPECT_DEATH(CCKeypadHandler::handlerWithDelegate(nullptr), "");
}

}  // namespace
