/*
 * Feeds sets of touches to a touch dispatcher and checks which receivers hear them, in what order,
 * and what the dispatcher still holds afterwards. Targeted delegates are asked first, one touch at
 * a time and by priority; those that claim a touch get its later phases, and a swallowing one
 * hides it from the handlers behind it. Standard delegates then get the remaining touches as a
 * set. Receivers log their calls and can run a hook inside one, through which the tests add,
 * remove, nest or throw during a dispatch. Changes made there wait until the outermost dispatch
 * ends.
 */
#include <functional>

#include "InputTestSupport.h"
#include "cocoa/CCSet.h"
#include "touch_dispatcher/CCStandardTouchHandler.h"
#include "touch_dispatcher/CCTargetedTouchHandler.h"
#include "touch_dispatcher/CCTouch.h"
#include "touch_dispatcher/CCTouchDispatcher.h"

using namespace talvo2d;
using inputtest::DeliveryLog;
using inputtest::idsOf;

namespace {

// A touch receiver that writes each call into the shared log and can run
// a hook from inside any callback.
class Receiver : public CCObject, public CCTouchDelegate {
public:
    // claims is the answer to ccTouchBegan and matters only for targeted delivery; the set
    // callbacks return nothing.
    Receiver(const std::string& name, DeliveryLog* log, bool claims = true)
    : m_name(name), m_log(log), m_claims(claims) {}

    bool ccTouchBegan(CCTouch* t, CCEvent*) override
    {
        m_log->add(m_name + " began " + std::to_string(t->getID()));
        // The hook runs after the call is logged and before the claim is answered, so lines from a
        // nested dispatch follow this one.
        runHook();
        return claimIf ? claimIf(t->getID()) : m_claims;
    }
    void ccTouchMoved(CCTouch* t, CCEvent*) override { one("moved", t); }
    void ccTouchEnded(CCTouch* t, CCEvent*) override { one("ended", t); }
    void ccTouchCancelled(CCTouch* t, CCEvent*) override { one("cancelled", t); }
    void ccSlideScreenByTouch(CCTouch* t, CCEvent*) override { one("slide", t); }
    void ccTouchesBegan(CCSet* s, CCEvent*) override { all("Began", s); }
    void ccTouchesMoved(CCSet* s, CCEvent*) override { all("Moved", s); }
    void ccTouchesEnded(CCSet* s, CCEvent*) override { all("Ended", s); }
    void ccTouchesCancelled(CCSet* s, CCEvent*) override { all("Cancelled", s); }
    void ccSlideScreenByTouches(CCSet* s, CCEvent*) override { all("Slide", s); }

    std::function<void()> hook;
    // When set, decides the claim from the touch's id in place of the fixed answer.
    std::function<bool(int)> claimIf;

private:
    void runHook()
    {
        if (hook) {
            auto h = hook;
            // Cleared before the call: a hook that starts a nested dispatch reaches this same
            // receiver again and would otherwise recurse without end. The local copy keeps the
            // function alive while it runs.
            hook = nullptr;  // once
            h();
        }
    }
    void one(const char* what, CCTouch* t)
    {
        m_log->add(m_name + " " + what + " " + std::to_string(t->getID()));
        runHook();
    }
    void all(const char* what, CCSet* s)
    {
        // The capital letter and the ids in braces, as in "S Began{3}", tell a set call from a
        // single one such as "A began 3".
        m_log->add(m_name + " " + what + idsOf(s));
        runHook();
    }

    std::string m_name;
    DeliveryLog* m_log;
    bool m_claims;
};

// Owns the dispatcher, the receivers and the touches that the tests create, and wraps the calls
// for each phase.
class TouchDispatcherTest : public inputtest::PoolTest {
protected:
    void SetUp() override
    {
        PoolTest::SetUp();
        dispatcher = new CCTouchDispatcher();
        dispatcher->init();
    }
    void TearDown() override
    {
        // Delegates leave the dispatcher before the fixture gives up its own references to the
        // receivers, and the pool of the base class goes last.
        dispatcher->removeAllDelegates();
        dispatcher->release();
        for (auto* r : receivers) r->release();
        for (auto* t : touchList) t->release();
        PoolTest::TearDown();
    }

    Receiver* make(const std::string& name, bool claims = true)
    {
        // The fixture keeps the one reference that new gives, so in the tests a retain count of 1
        // means no handler holds the receiver.
        receivers.push_back(new Receiver(name, &log, claims));
        return receivers.back();
    }
    CCTouch* touch(int id)
    {
        CCTouch* t = new CCTouch();
        t->setTouchInfo(id, 10.0f * id, 20.0f * id);
        // Kept until TearDown, so a test can pass the same touch object through several phases,
        // which is how a claim made at the start is found again.
        touchList.push_back(t);
        return t;
    }
    // A set of touches, released after the phase like the view's local set.
    void phase(unsigned int index, std::vector<CCTouch*> ts)
    {
        CCSet* set = new CCSet();
        for (auto* t : ts) set->addObject(t);
        // The numbers follow the order of a touch's phases; 4, like any other value, stands for a
        // slide.
        switch (index) {
        case 0: dispatcher->touchesBegan(set, nullptr); break;
        case 1: dispatcher->touchesMoved(set, nullptr); break;
        case 2: dispatcher->touchesEnded(set, nullptr); break;
        case 3: dispatcher->touchesCancelled(set, nullptr); break;
        default: dispatcher->sliedScreenByTouches(set, nullptr); break;
        }
        set->release();
    }

    // Starts from an empty dispatcher, registers a driver (and, if asked,
    // the subject at priority 7), and runs `inside` from the driver's
    // began callback; returns the subject.
    Receiver* changeInsideDispatch(bool registerSubject,
                                   const std::function<void(CCTouchDispatcher*, Receiver*)>& inside)
    {
        // Lets one test call this repeatedly: the driver and subject of the previous case are no
        // longer registered when the next one starts.
        dispatcher->removeAllDelegates();
        Receiver* driver = make("D", false);
        Receiver* subject = make("X", false);
        // Priority -100 puts the driver before the subject at 7, so the change is made before the
        // dispatch gets to the subject. Neither one claims the touch.
        dispatcher->addTargetedDelegate(driver, -100, false);
        if (registerSubject) dispatcher->addTargetedDelegate(subject, 7, false);
        driver->hook = [this, inside, subject] { inside(dispatcher, subject); };
        // The dispatch has ended when this returns, so the caller sees the lists with the queued
        // changes already applied.
        phase(0, {touch(1)});
        return subject;
    }

    DeliveryLog log;
    CCTouchDispatcher* dispatcher = nullptr;
    std::vector<Receiver*> receivers;
    std::vector<CCTouch*> touchList;
};

using Lines = std::vector<std::string>;

TEST_F(TouchDispatcherTest, SwallowingFirstTargetHidesTouchFromLaterHandlers)
{
    Receiver* a = make("A");
    Receiver* b = make("B");
    Receiver* s = make("S");
    dispatcher->addTargetedDelegate(b, 0, false);
    // Added after b, yet asked first because of its lower priority; it claims and swallows, so b
    // is not asked either.
    dispatcher->addTargetedDelegate(a, -128, true);
    dispatcher->addStandardDelegate(s, 0);

    CCTouch* t1 = touch(1);
    phase(0, {t1});
    // The only touch was swallowed: the standard delegate is not called.
    EXPECT_EQ(log.lines, Lines({"A began 1"}));

    log.lines.clear();
    // Later phases go to the claimer alone; b never saw the start and so holds no claim.
    phase(1, {t1});
    phase(2, {t1});
    EXPECT_EQ(log.lines, Lines({"A moved 1", "A ended 1"}));
}

TEST_F(TouchDispatcherTest, StandardDelegateGetsWhatTargetsLeave)
{
    // Q claims nothing, A claims and swallows only touch 2, A2 looks but
    // never claims; the standard delegate gets the rest.
    Receiver* q = make("Q", false);
    Receiver* a = make("A", false);
    Receiver* a2 = make("A2", false);
    Receiver* s = make("S");
    dispatcher->addTargetedDelegate(q, -200, true);
    dispatcher->addTargetedDelegate(a, -128, true);
    dispatcher->addTargetedDelegate(a2, 5, true);
    dispatcher->addStandardDelegate(s, 0);
    CCTouch* t3 = touch(3);
    // The three targeted delegates all have swallowing on, but swallowing takes effect only with a
    // claim, so the touch passes through to S.
    phase(0, {t3});
    EXPECT_EQ(log.lines, Lines({"Q began 3", "A began 3", "A2 began 3", "S Began{3}"}));

    log.lines.clear();
    a->claimIf = [](int id) { return id == 2; };
    CCTouch* t2 = touch(2);
    CCTouch* t4 = touch(4);
    phase(0, {t2, t4});
    // Standard delegates are called after the targeted ones, so S has the last line, and its set
    // has lost the swallowed touch 2.
    EXPECT_EQ(log.lines.back(), "S Began{4}");
    // Counted rather than compared as a whole list, so the test does not depend on the order in
    // which the set hands out its two touches.
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "A2 began 2"), 0);
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "A2 began 4"), 1);
}

TEST_F(TouchDispatcherTest, UnclaimedTouchGetsNoLaterPhases)
{
    Receiver* a = make("A", false);
    dispatcher->addTargetedDelegate(a, 0, false);
    CCTouch* t1 = touch(1);
    phase(0, {t1});
    // a declined the touch at its start, so it is not told about the move or the end.
    phase(1, {t1});
    phase(2, {t1});
    EXPECT_EQ(log.lines, Lines({"A began 1"}));
}

TEST_F(TouchDispatcherTest, EndedTouchLeavesClaimedSetAndSecondEndReachesNobody)
{
    Receiver* a = make("A");
    dispatcher->addTargetedDelegate(a, 0, true);
    CCTouch* t1 = touch(1);
    phase(0, {t1});
    // The cast holds because a is registered as targeted only; a standard handler has no claimed
    // set.
    auto* h = static_cast<CCTargetedTouchHandler*>(dispatcher->findHandler(a));
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(h->getClaimedTouches()->containsObject(t1));
    phase(2, {t1});
    EXPECT_FALSE(h->getClaimedTouches()->containsObject(t1));
    // The first end already dropped the claim, so neither this repeat nor the cancel below finds a
    // receiver.
    phase(2, {t1});
    phase(3, {t1});
    EXPECT_EQ(log.lines, Lines({"A began 1", "A ended 1"}));
}

TEST_F(TouchDispatcherTest, EqualPriorityNewestFirstAndSetPriorityResorts)
{
    Receiver* a = make("A", false);
    Receiver* b = make("B", false);
    Receiver* c = make("C", false);
    dispatcher->addTargetedDelegate(a, 0, false);
    dispatcher->addTargetedDelegate(b, 0, false);
    dispatcher->addTargetedDelegate(c, -1, false);
    phase(0, {touch(1)});
    // c comes first by priority. a and b are equal, and the one added later goes first.
    EXPECT_EQ(log.lines, Lines({"C began 1", "B began 1", "A began 1"}));

    log.lines.clear();
    // The list has to be sorted again at once: a moves from last place to first, ahead of c at -1
    // and b at 0.
    dispatcher->setPriority(-5, a);
    phase(0, {touch(2)});
    EXPECT_EQ(log.lines, Lines({"A began 2", "C began 2", "B began 2"}));
}

TEST_F(TouchDispatcherTest, SelfRemovalDuringDispatchTakesEffectAfterIt)
{
    Receiver* s1 = make("S1");
    Receiver* s2 = make("S2");
    dispatcher->addStandardDelegate(s1, 0);
    dispatcher->addStandardDelegate(s2, 1);
    unsigned int countInside = 0;
    s1->hook = [&] {
        dispatcher->removeDelegate(s1);
        // The handler still holds the layer until the dispatch ends.
        countInside = s1->retainCount();
    };
    // References still waiting in the pool since registration would blur the exact counts below.
    inputtest::drainPool();
    phase(0, {touch(1)});
    // One reference is the fixture's and the other is the handler's, which is still in the list
    // although its removal was asked for.
    EXPECT_EQ(countInside, 2u);
    EXPECT_EQ(s1->retainCount(), 1u);
    // A standard delegate needs no claim, so S2 hears the move of a touch it never saw begin,
    // while S1 is gone.
    phase(1, {touch(2)});
    EXPECT_EQ(log.lines, Lines({"S1 Began{1}", "S2 Began{1}", "S2 Moved{2}"}));
}

// A dispatch that a handler's callback starts (a nested one) leaves the
// lists locked for the dispatch around it: what the callback removes
// after it, its own handler included, still waits for the outermost
// dispatch's end, and the handler being called is not freed under its
// own call.
TEST_F(TouchDispatcherTest, ANestedDispatchLeavesTheOuterOneLocked)
{
    Receiver* d = make("D");
    Receiver* x = make("X", false);
    dispatcher->addTargetedDelegate(d, -100, false);
    dispatcher->addTargetedDelegate(x, 7, false);
    d->hook = [&] {
        // Comes before the removals on purpose: if the end of this inner dispatch unlocked the
        // lists, the two calls below would change them under the outer one.
        phase(0, {touch(2)});
        dispatcher->removeDelegate(d);
        dispatcher->removeDelegate(x);
    };
    inputtest::drainPool();
    phase(0, {touch(1)});
    // The outer dispatch still asks X about touch 1 after X was removed, because the removal is
    // only queued. D claims without swallowing, so X sees both touches.
    EXPECT_EQ(log.lines, Lines({"D began 1", "D began 2", "X began 2", "X began 1"}));
    EXPECT_EQ(dispatcher->findHandler(d), nullptr);
    EXPECT_EQ(dispatcher->findHandler(x), nullptr);
}

// An error unwinding through a handler (a script's error is a C++
// exception here) leaves the lists unlocked, after a touch and after a
// slide: a handler added after it is called at the next touch. The lists
// stayed locked, and every later change was queued for good.
TEST_F(TouchDispatcherTest, AnErrorThroughAHandlerLeavesTheListsUnlocked)
{
    // A type of its own, so no other exception can satisfy the checks below.
    struct Raised {};
    const struct {
        const char* what;
        bool slide;
        const char* heard;
    } rows[] = {
        {"a touch", false, "D Began{1}"},
        {"a slide", true, "D Slide{1}"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        dispatcher->removeAllDelegates();
        log.lines.clear();
        Receiver* d = make("D");
        dispatcher->addStandardDelegate(d, 0);
        // The hook runs once, so the second touch finds D working normally and gives the line "D
        // Began{2}".
        d->hook = [] { throw Raised{}; };
        // The dispatcher is called directly instead of through phase(), where the exception would
        // skip the release of the set.
        CCSet* set = new CCSet();
        set->addObject(touch(1));
        if (row.slide) {
            EXPECT_THROW(dispatcher->sliedScreenByTouches(set, nullptr), Raised);
        } else {
            EXPECT_THROW(dispatcher->touchesBegan(set, nullptr), Raised);
        }
        set->release();
        Receiver* later = make("L");
        // Has priority 1 against D's 0, so its line comes last. Had the lists stayed locked, this
        // addition would wait in the queue and L would hear nothing.
        dispatcher->addStandardDelegate(later, 1);
        phase(0, {touch(2)});
        EXPECT_EQ(log.lines, Lines({row.heard, "D Began{2}", "L Began{2}"}));
    }
}

TEST_F(TouchDispatcherTest, QueuedChangesDuringDispatch)
{
    struct Case {
        const char* name;
        std::function<void(CCTouchDispatcher*, Receiver*)> inside;
        bool registeredBefore;
        bool registeredAfter;
        // Read only when the subject is still registered; the rows that end unregistered put 0
        // here.
        int priorityAfter;
    };
    const std::vector<Case> cases = {
        // Re-enabling inside a callback cancels the queued removal and
        // keeps the old registration and priority.
        {"remove then add", [](CCTouchDispatcher* d, Receiver* r) {
             d->removeDelegate(r);
             d->addTargetedDelegate(r, 42, false);
         }, true, true, 7},
        {"add then remove", [](CCTouchDispatcher* d, Receiver* r) {
             d->addTargetedDelegate(r, 3, false);
             // The addition has not been applied yet, so the removal has to cancel it in the
             // queue; looking only in the handler lists would find nothing and leave X registered
             // afterwards.
             d->removeDelegate(r);
         }, false, false, 0},
        {"add then remove all", [](CCTouchDispatcher* d, Receiver* r) {
             d->addTargetedDelegate(r, 3, false);
             // Must drop the queued addition along with the registered handlers, or X would be
             // registered once the dispatch ends.
             d->removeAllDelegates();
         }, false, false, 0},
        {"add", [](CCTouchDispatcher* d, Receiver* r) { d->addStandardDelegate(r, 9); },
         false, true, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Receiver* subject = changeInsideDispatch(c.registeredBefore, c.inside);
        // Looked up after the dispatch has ended, since a change asked for inside it does not show
        // in the lists before then.
        CCTouchHandler* h = dispatcher->findHandler(subject);
        EXPECT_EQ(h != nullptr, c.registeredAfter);
        if (h) {
            EXPECT_EQ(h->getPriority(), c.priorityAfter);
        }
    }
}

// What a dispatch queues holds the delegate only until the dispatch ends:
// afterwards its count is its owner's one plus one per registration,
// whether the queued addition was applied, cancelled or refused.
TEST_F(TouchDispatcherTest, QueuedChangesKeepNoHoldAfterTheDispatch)
{
    struct Case {
        const char* name;
        std::function<void(CCTouchDispatcher*, Receiver*)> inside;
        bool registeredBefore;
        // Counts handlers, not delegates: a receiver in both the targeted and the standard list
        // has two and is held twice.
        unsigned int registrationsAfter;
    };
    const std::vector<Case> cases = {
        {"add then remove", [](CCTouchDispatcher* d, Receiver* r) {
             d->addTargetedDelegate(r, 3, false);
             d->removeDelegate(r);
         }, false, 0},
        {"remove then add", [](CCTouchDispatcher* d, Receiver* r) {
             d->removeDelegate(r);
             d->addStandardDelegate(r, 1);
         }, true, 1},
        // The second is refused when the queue is applied.
        {"same targeted twice", [](CCTouchDispatcher* d, Receiver* r) {
             d->addTargetedDelegate(r, 3, false);
             d->addTargetedDelegate(r, 4, false);
         }, false, 1},
        {"both kinds", [](CCTouchDispatcher* d, Receiver* r) {
             d->addTargetedDelegate(r, 3, false);
             // Targeted and standard registrations are separate, so this is no duplicate: both are
             // applied and the count ends at 3.
             d->addStandardDelegate(r, 3);
         }, false, 2},
        {"add then remove all", [](CCTouchDispatcher* d, Receiver* r) {
             d->addStandardDelegate(r, 3);
             d->removeAllDelegates();
         }, true, 0},
    };
    setPluginFlavour(false);  // the refused duplicate only logs
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Receiver* subject = changeInsideDispatch(c.registeredBefore, c.inside);
        // The queue's work can leave autoreleased objects behind that still hold the subject, so
        // the pool is drained before counting.
        inputtest::drainPool();
        EXPECT_EQ(subject->retainCount(), 1u + c.registrationsAfter);
    }
}

TEST_F(TouchDispatcherTest, InitInsideACallbackEmptiesTheListsAfterTheDispatch)
{
    Receiver* a = make("A", false);
    Receiver* b = make("B", false);
    dispatcher->addTargetedDelegate(a, 0, false);
    dispatcher->addTargetedDelegate(b, 1, false);
    a->hook = [&] { dispatcher->init(); };
    phase(0, {touch(1)});
    // b is still called after a's hook asked for the init, since the lists may not be emptied
    // while a dispatch is going through them.
    EXPECT_EQ(log.lines, Lines({"A began 1", "B began 1"}));
    EXPECT_EQ(dispatcher->findHandler(a), nullptr);
    EXPECT_EQ(dispatcher->findHandler(b), nullptr);
    // And a plain re-init on an idle dispatcher starts clean.
    dispatcher->addStandardDelegate(a, 0);
    // With no dispatch running there is nothing to wait for, and the standard registration just
    // made is gone on return.
    EXPECT_TRUE(dispatcher->init());
    EXPECT_EQ(dispatcher->findHandler(a), nullptr);
}

TEST_F(TouchDispatcherTest, DispatchEventsOffDeliversNothingAndKeepsClaims)
{
    Receiver* a = make("A");
    Receiver* s = make("S");
    dispatcher->addTargetedDelegate(a, 0, false);
    dispatcher->addStandardDelegate(s, 0);
    CCTouch* t1 = touch(1);
    phase(0, {t1});
    log.lines.clear();
    // From here the end and the slide are dropped before they reach any handler.
    dispatcher->setDispatchEvents(false);
    phase(2, {t1});
    phase(4, {t1});
    EXPECT_TRUE(log.lines.empty());
    auto* h = static_cast<CCTargetedTouchHandler*>(dispatcher->findHandler(a));
    // An end normally takes the touch out of the claimed set. Here the phase was never processed,
    // so the claim from the start stands.
    EXPECT_TRUE(h->getClaimedTouches()->containsObject(t1));
}

TEST_F(TouchDispatcherTest, OneRemoveDropsBothRegistrations)
{
    Receiver* a = make("A");
    dispatcher->addTargetedDelegate(a, 0, false);
    dispatcher->addStandardDelegate(a, 0);
    inputtest::drainPool();
    // The fixture's reference plus one for each of the two handlers.
    EXPECT_EQ(a->retainCount(), 3u);
    dispatcher->removeDelegate(a);
    EXPECT_EQ(dispatcher->findHandler(a), nullptr);
    // One call has to clear both lists; a handler left in the other one would keep the count at 2.
    EXPECT_EQ(a->retainCount(), 1u);
}

TEST_F(TouchDispatcherTest, SlideNeedsNoClaimAndRemovesClaim)
{
    Receiver* a = make("A");
    Receiver* b = make("B");
    Receiver* s = make("S");
    dispatcher->addTargetedDelegate(a, 0, false);
    dispatcher->addTargetedDelegate(b, 1, true);
    dispatcher->addStandardDelegate(s, 0);
    CCTouch* t1 = touch(1);
    phase(0, {t1});
    log.lines.clear();
    phase(4, {t1});
    // a does not swallow, so b gets the slide too; b does, so S hears nothing.
    EXPECT_EQ(log.lines, Lines({"A slide 1", "B slide 1"}));
    auto* h = static_cast<CCTargetedTouchHandler*>(dispatcher->findHandler(a));
    // The slide ended a's claim, just as an end would.
    EXPECT_FALSE(h->getClaimedTouches()->containsObject(t1));

    // A non-swallowing chain leaves the touch for the standard delegates.
    log.lines.clear();
    dispatcher->removeDelegate(b);
    // a has lost its claim and still hears this slide, which shows that none is needed.
    phase(4, {t1});
    EXPECT_EQ(log.lines, Lines({"A slide 1", "S Slide{1}"}));
}

TEST_F(TouchDispatcherTest, ApplicationFlavourRefusesDuplicatesAndBadIndex)
{
    setPluginFlavour(false);
    Receiver* a = make("A");
    dispatcher->addTargetedDelegate(a, 0, false);
    // Differs from the first registration in priority and swallowing, so the priority check below
    // tells which of the two was kept: it must still be 0.
    dispatcher->addTargetedDelegate(a, -5, true);
    EXPECT_EQ(dispatcher->findHandler(a)->getPriority(), 0);
    CCSet* set = new CCSet();
    set->addObject(touch(1));
    // Index 7 names no phase; the call has to return without delivering the touch to a, which is
    // registered and would log it.
    dispatcher->touches(set, nullptr, 7);
    set->release();
    // A null delegate is accepted here and changes nothing.
    dispatcher->setPriority(1, nullptr);
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(TouchDispatcherTest, PluginFlavourAssertsOnDuplicate)
{
    Receiver* a = make("A");
    dispatcher->addTargetedDelegate(a, 0, false);
    // The statement runs in a child process, so this process's dispatcher is unchanged afterwards.
    // The empty pattern accepts any message.
    EXPECT_DEATH(dispatcher->addTargetedDelegate(a, 0, false), "");
}

TEST(TouchHandlerTest, HandlersHoldTheirDelegate)
{
    DeliveryLog log;
    Receiver* r = new Receiver("R", &log);
    CCTargetedTouchHandler* h = new CCTargetedTouchHandler();
    ASSERT_TRUE(h->initWithDelegate(r, 3, true));
    // One reference from new and one held by the handler.
    EXPECT_EQ(r->retainCount(), 2u);
    EXPECT_EQ(h->getClaimedTouches()->count(), 0);
    // Setting the delegate it already has must neither add a second hold nor drop the only one.
    h->setDelegate(r);
    EXPECT_EQ(r->retainCount(), 2u);
    h->release();
    // The handler's end gives back its hold, leaving the reference that the release below returns.
    EXPECT_EQ(r->retainCount(), 1u);
    r->release();
}

TEST(TouchTest, InfoKeepsStartAndPrevious)
{
    CCTouch* t = new CCTouch();
    t->setTouchInfo(3, 10, 20);
    EXPECT_EQ(t->getID(), 3);
    EXPECT_TRUE(t->getLocationInView().equals(CCPointMake(10, 20)));
    EXPECT_TRUE(t->getStartLocationInView().equals(CCPointMake(10, 20)));
    // After the first info there is no earlier position yet, so the previous one is still the
    // origin, not the start.
    EXPECT_TRUE(t->getPreviousLocationInView().equals(CCPointMake(0, 0)));
    // A second info for the same touch moves the current position (10,20) into the previous one
    // and leaves the start where it was.
    t->setTouchInfo(3, 15, 25);
    EXPECT_TRUE(t->getLocationInView().equals(CCPointMake(15, 25)));
    EXPECT_TRUE(t->getPreviousLocationInView().equals(CCPointMake(10, 20)));
    EXPECT_TRUE(t->getStartLocationInView().equals(CCPointMake(10, 20)));
    SlideScreen before = t->getSlideScreenInfo();
    // A touch that has not been given slide data reports a zero offset.
    EXPECT_EQ(before.m_offsetX, 0.0f);
    t->setSlideScreenInfo(1, 2, 3, 4, 5, 6);
    SlideScreen s = t->getSlideScreenInfo();
    // Checking the first and last of the six values catches arguments stored in a shifted or
    // reversed order.
    EXPECT_EQ(s.m_offsetX, 1.0f);
    EXPECT_EQ(s.m_pixelY, 6.0f);
    t->release();
}

}  // namespace
