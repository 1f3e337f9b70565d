// Nothing a walk can reach is freed before the walk ends: a last release
// inside a walk finishes the object (its script handle is cut at once)
// and frees it when the outermost walk returns; a scheduler's pass takes
// the script functions unscheduled during it out at its end, though they
// are not called again; a second pass of a scheduler already passing is
// refused naming the call. Every case runs under the sanitizers too: a
// freed object touched by a walk fails the run.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "CCScheduler.h"
#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "actions/CCActionManager.h"
#include "RecordingScriptEngine.h"
#include "RuntimeTestSupport.h"
#include "base_nodes/CCNode.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCPoolManager.h"
#include "cocoa/CCWalkHold.h"
#include "script_support/CCScriptEngineManager.h"
#include "support/CCPointExtension.h"
#include "text_input_node/CCIMEDispatcher.h"

using namespace talvo2d;

namespace {

// An object that says when its destructor ran.
class Dies : public CCObject
{
public:
    explicit Dies(bool* dead) : m_dead(dead) { *m_dead = false; }
    ~Dies() override { *m_dead = true; }

private:
    bool* m_dead;
};

// A script engine whose scheduled functions are test code, and which
// writes down the objects whose script handles it was told to cut.
class CallingEngine : public inputtest::RecordingScriptEngine
{
public:
    CallingEngine() : RecordingScriptEngine(&m_unused) {}
    std::map<int, std::function<void()>> functions;
    std::vector<CCObject*> cut;
    int executeSchedule(int handler, float, CCNode*) override
    {
        auto it = functions.find(handler);
        if (it != functions.end()) it->second();
        return 0;
    }
    void removeScriptObjectByCCObject(CCObject* object) override { cut.push_back(object); }

private:
    std::vector<std::string> m_unused;
};

class WalkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine = new CallingEngine();
        CCScriptEngineManager::sharedManager()->setScriptEngine(engine);
        takeLogLines();
    }
    void TearDown() override
    {
        CCScriptEngineManager::sharedManager()->removeScriptEngine();
        EXPECT_FALSE(CCWalkHold::isOpen());
        EXPECT_EQ(CCWalkHold::keptCount(), 0u);
    }
    // Schedules f as a script function of the scheduler, every pass.
    unsigned int schedule(CCScheduler* scheduler, std::function<void()> f)
    {
        const int handler = ++m_handlers;
        engine->functions[handler] = std::move(f);
        return scheduler->scheduleScriptFunc(handler, 0, false);
    }
    static bool logged(const std::string& text)
    {
        for (const std::string& line : takeLogLines())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    CallingEngine* engine = nullptr;

private:
    int m_handlers = 0;
};

// A scheduler that says when its destructor ran.
class DyingScheduler : public CCScheduler
{
public:
    explicit DyingScheduler(bool* dead) : m_dead(dead) { *m_dead = false; }
    ~DyingScheduler() override { *m_dead = true; }

private:
    bool* m_dead;
};

}  // namespace

TEST_F(WalkTest, ALastReleaseInsideAWalkIsFreedWhenTheOutermostWalkEnds)
{
    bool dead = false;
    Dies* object = new Dies(&dead);
    object->m_nLuaID = 7;  // as if a script had seen it
    {
        CCWalkHold outer;
        {
            CCWalkHold inner;
            object->release();
            EXPECT_FALSE(dead);
            EXPECT_TRUE(object->isFinished());
            EXPECT_EQ(CCWalkHold::keptCount(), 1u);
            // The script sees it gone at once.
            ASSERT_EQ(engine->cut.size(), 1u);
            EXPECT_EQ(engine->cut[0], object);
        }
        EXPECT_FALSE(dead) << "an inner walk's end frees nothing";
    }
    EXPECT_TRUE(dead);
    EXPECT_EQ(engine->cut.size(), 1u) << "the handle is cut once";
}

// A finished object that something takes back before the walk ends (a
// list's add retains it) is held again, and is not freed at the end.
TEST_F(WalkTest, AFinishedObjectTakenBackIsHeldAgain)
{
    bool dead = false;
    Dies* object = new Dies(&dead);
    CCArray* list = CCArray::create();
    list->retain();
    {
        CCWalkHold walking;
        object->release();
        ASSERT_TRUE(object->isFinished());
        list->addObject(object);
        EXPECT_EQ(object->retainCount(), 1u);
        EXPECT_EQ(CCWalkHold::keptCount(), 0u);
    }
    EXPECT_FALSE(dead);
    list->removeAllObjects();
    EXPECT_TRUE(dead);
    list->release();
}

// A node whose count reached zero inside a walk waits there to be freed
// (and no script can reach it any more): it takes no new work. A child
// added to it is refused and stays as it was, free to join another.
TEST_F(WalkTest, AFinishedNodeTakesNoChild)
{
    CCNode* child = new CCNode();
    child->init();
    {
        CCWalkHold walking;
        CCNode* parent = new CCNode();
        parent->init();
        parent->release();
        ASSERT_TRUE(parent->isFinished());
        parent->addChild(child);
        EXPECT_EQ(parent->getChildrenCount(), 0u);
        EXPECT_EQ(child->ownParent(), nullptr);
        EXPECT_EQ(child->retainCount(), 1u);
    }
    CCNode* other = new CCNode();
    other->init();
    other->addChild(child);
    EXPECT_EQ(child->ownParent(), other);
    other->release();
    child->release();
}

// A node whose draw lets go of its last reference (taking itself off its
// parent) is visited to its end, as a node a script still holds would be
// (its children after it are drawn), and freed when the outermost visit
// ends.
TEST_F(WalkTest, ANodeThatLetsGoOfItselfInItsDrawIsFreedAfterTheVisit)
{
    struct Drawn : CCNode {
        bool* dead;
        std::vector<std::string>* drawn;
        std::string name;
        bool leaves = false;
        ~Drawn() override { *dead = true; }
        void draw() override
        {
            drawn->push_back(name);
            if (leaves) removeFromParentAndCleanup(true);
        }
    };
    std::vector<std::string> drawn;
    bool rootDead = false, leavingDead = false, childDead = false, siblingDead = false;
    auto make = [&](const char* name, bool* dead) {
        Drawn* n = new Drawn();
        n->dead = dead;
        n->drawn = &drawn;
        n->name = name;
        return n;
    };
    Drawn* root = make("root", &rootDead);
    Drawn* leaving = make("leaving", &leavingDead);
    Drawn* child = make("child", &childDead);
    Drawn* sibling = make("sibling", &siblingDead);
    leaving->leaves = true;
    root->addChild(sibling);
    root->addChild(leaving);
    leaving->addChild(child, 1);
    leaving->release();
    child->release();
    sibling->release();
    // The lists the nodes made are held by the nodes alone.
    CCPoolManager::sharedPoolManager()->pop();
    root->visit();
    EXPECT_EQ((std::vector<std::string>{"root", "sibling", "leaving", "child"}), drawn);
    EXPECT_TRUE(leavingDead);
    EXPECT_TRUE(childDead);
    EXPECT_FALSE(siblingDead);
    EXPECT_EQ(root->getChildrenCount(), 1u);
    root->release();
    EXPECT_TRUE(rootDead);
}

// A script function that unschedules every function of its scheduler,
// itself included, in any of the ways a script can: none of the others
// is called in that pass or later, and the pass goes on over the entries
// it holds (the one whose function runs included) and takes them out at
// its end.
TEST_F(WalkTest, AFunctionThatUnschedulesEverythingEndsThePassesOfAll)
{
    struct Row {
        const char* name;
        std::function<void(CCScheduler*)> unscheduleAll;
    };
    const Row rows[] = {
        {"unscheduleAll", [](CCScheduler* s) { s->unscheduleAll(); }},
        {"unscheduleAllWithMinPriority", [](CCScheduler* s) { s->unscheduleAllWithMinPriority(0); }},
        {"unscheduleAllScriptEntries", [](CCScheduler* s) { s->unscheduleAllScriptEntries(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CCScheduler* scheduler = new CCScheduler();
        std::vector<std::string> calls;
        schedule(scheduler, [&] { calls.push_back("oldest"); });
        schedule(scheduler, [&] {
            calls.push_back("unscheduling");
            row.unscheduleAll(scheduler);
        });
        schedule(scheduler, [&] { calls.push_back("newest"); });
        // The entries are held by the scheduler alone, as a script's are
        // after the frame that made them.
        CCPoolManager::sharedPoolManager()->pop();
        scheduler->update(0.1f);  // a timer's first pass only starts it
        scheduler->update(0.1f);
        EXPECT_EQ((std::vector<std::string>{"newest", "unscheduling"}), calls);
        scheduler->update(0.1f);
        EXPECT_EQ(calls.size(), 2u) << "none is called again";
        scheduler->release();
    }
}

// A script function asking its scheduler, which is in its pass, for
// another pass is refused with a line naming the call; the pass it is
// in goes on. A function that unschedules itself first does not change
// that.
TEST_F(WalkTest, ASecondPassOfASchedulerInItsPassIsRefused)
{
    for (bool unschedulesItself : {false, true}) {
        SCOPED_TRACE(unschedulesItself ? "after unscheduling itself" : "still scheduled");
        CCScheduler* scheduler = new CCScheduler();
        std::vector<std::string> calls;
        unsigned int id = 0;
        int depth = 0;
        id = schedule(scheduler, [&] {
            calls.push_back("nesting");
            if (unschedulesItself) scheduler->unscheduleScriptEntry(id);
            // Once: a pass that was taken would call this function again.
            if (depth++ == 0) scheduler->update(0);
            --depth;
        });
        schedule(scheduler, [&] { calls.push_back("other"); });
        scheduler->update(0.1f);
        takeLogLines();
        scheduler->update(0.1f);
        EXPECT_EQ((std::vector<std::string>{"other", "nesting"}), calls);
        EXPECT_TRUE(logged("CCScheduler:update: the scheduler is in its pass already (a callback of that pass asked "
                           "for another); refused"));
        // Outside its pass the scheduler takes its update.
        scheduler->update(0.1f);
        EXPECT_EQ(calls.size(), unschedulesItself ? 3u : 4u);
        scheduler->release();
    }
}

// A scheduler whose last reference a function of its own pass gives back
// ends that pass as one a script still holds would, and goes when the
// outermost walk ends, after its pass returned; a timer whose function
// gives back its last reference likewise.
TEST_F(WalkTest, ASchedulerOrATimerLetGoOfByItsOwnFunctionSurvivesItsPass)
{
    bool dead = false;
    DyingScheduler* scheduler = new DyingScheduler(&dead);
    std::vector<std::string> calls;
    schedule(scheduler, [&] { calls.push_back("oldest"); });
    schedule(scheduler, [&] {
        calls.push_back("releasing");
        scheduler->release();
    });
    scheduler->update(0.1f);
    scheduler->update(0.1f);
    EXPECT_TRUE(dead);
    EXPECT_EQ((std::vector<std::string>{"releasing", "oldest"}), calls);

    CCTimer* timer = new CCTimer();
    const int handler = 1000;
    int fired = 0;
    engine->functions[handler] = [&] {
        ++fired;
        timer->release();
    };
    timer->initWithScriptHandler(handler, 0);
    timer->update(0.1f);
    timer->update(0.1f);
    EXPECT_EQ(fired, 1);
}

namespace {

// The target of a callback action: runs the test's code.
class Caller : public CCObject
{
public:
    std::function<void()> then;
    void call()
    {
        if (then) then();
    }
};

// A sequence that calls caller after a delay of nothing.
CCAction* callingSequence(Caller* caller)
{
    return CCSequence::createWithTwoActions(CCDelayTime::create(0),
                                            CCCallFunc::create(caller, callfunc_selector(Caller::call)));
}

}  // namespace

// A callback of an action manager's pass asking that manager for another
// pass is refused with a line naming the call; the pass it is in goes on
// over the other targets.
TEST_F(WalkTest, ASecondPassOfAnActionManagerInItsPassIsRefused)
{
    CCActionManager* manager = new CCActionManager();
    CCNode* calling = new CCNode();
    CCNode* moving = new CCNode();
    Caller* caller = new Caller();
    int nested = 0;
    caller->then = [&] {
        // Once: a pass that was taken would call this again.
        if (nested++ == 0) manager->update(0);
    };
    manager->addAction(callingSequence(caller), calling, false);
    manager->addAction(CCMoveBy::create(1, ccp(100, 0)), moving, false);
    manager->update(0.5f);
    manager->update(0.25f);
    EXPECT_EQ(nested, 1);
    EXPECT_TRUE(logged("CCActionManager:update: the action manager is in its pass already (a callback of that pass "
                       "asked for another); refused"));
    // Stepped once in each pass (the first starts the move).
    EXPECT_FLOAT_EQ(moving->getPositionX(), 25.0f);
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(calling), 0u) << "the finished sequence is gone";
    manager->release();
    calling->release();
    moving->release();
    caller->release();
}

// An action manager whose last reference a callback of its own pass gives
// back ends that pass as one a script still holds would, and goes when
// the outermost walk ends.
TEST_F(WalkTest, AnActionManagerLetGoOfByItsOwnCallbackSurvivesItsPass)
{
    CCActionManager* manager = new CCActionManager();
    CCNode* calling = new CCNode();
    CCNode* moving = new CCNode();
    Caller* caller = new Caller();
    bool released = false;
    caller->then = [&] {
        released = true;
        manager->release();
    };
    manager->addAction(callingSequence(caller), calling, false);
    manager->addAction(CCMoveBy::create(1, ccp(100, 0)), moving, false);
    const unsigned int held = moving->retainCount();
    for (int pass = 0; pass < 3 && !released; ++pass) manager->update(0.25f);
    ASSERT_TRUE(released);
    EXPECT_EQ(moving->retainCount(), held - 1) << "the manager went, and let go of the node";
    EXPECT_GT(moving->getPositionX(), 0.0f) << "the other target was stepped in the callback's pass";
    calling->release();
    moving->release();
    caller->release();
}

// The text-input dispatcher's dispatches are walks: a delegate whose
// callback (a script's handler, here test code) lets go of its last
// reference goes on to the end of its own callback, is told nothing more,
// and is freed when the dispatch ends; one that lets go of another
// delegate leaves that one untold. The delegate's own work after its
// handler was done on freed memory (a heap-use-after-free under the
// sanitizers) and was lost: its text at its end is what shows it.
TEST_F(WalkTest, ATextDelegateLetGoOfInItsDispatchIsFreedAfterIt)
{
    struct Box : CCNode, CCIMEDelegate {
        bool* dead = nullptr;
        std::string* last = nullptr;  // its text when it was freed
        std::vector<std::string>* told = nullptr;
        std::string name;
        std::string text = "xy";
        std::function<void()> handler;
        ~Box() override
        {
            *dead = true;
            if (last) *last = text;
        }
        bool canAttachWithIME() override { return true; }
        bool canDetachWithIME() override { return true; }
        // As a text field does: its handler, then its own text.
        void insertText(const char* t, int len) override
        {
            told->push_back(name + " insert");
            if (handler) handler();
            text.append(t, size_t(len));
        }
        void deleteBackward() override
        {
            told->push_back(name + " delete");
            if (handler) handler();
            if (!text.empty()) text.pop_back();
        }
        void keyboardWillShow(CCIMEKeyboardNotificationInfo&) override
        {
            told->push_back(name + " willShow");
            if (handler) handler();
            text += "+";
        }
    };
    std::vector<std::string> told;
    auto make = [&](const char* name, bool* dead) {
        Box* box = new Box();
        box->dead = dead;
        box->told = &told;
        box->name = name;
        return box;
    };
    CCIMEDispatcher* dispatcher = CCIMEDispatcher::sharedDispatcher();
    CCIMEKeyboardNotificationInfo info;
    const struct {
        const char* what;
        std::function<void(CCIMEDispatcher*, CCIMEKeyboardNotificationInfo&)> dispatch;
        const char* last;  // the delegate's text when it was freed: its callback's work done
    } rows[] = {
        {"typed text", [](CCIMEDispatcher* d, CCIMEKeyboardNotificationInfo&) { d->dispatchInsertText("ab", 2); },
         "xyab"},
        {"a delete", [](CCIMEDispatcher* d, CCIMEKeyboardNotificationInfo&) { d->dispatchDeleteBackward(); }, "x"},
        {"the keyboard shown",
         [](CCIMEDispatcher* d, CCIMEKeyboardNotificationInfo& i) { d->dispatchKeyboardWillShow(i); }, "xy+"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        told.clear();
        bool firstDead = false, secondDead = false, thirdDead = false;
        // Registered most recently first: the keyboard tells second first.
        Box* first = make("first", &firstDead);
        Box* second = make("second", &secondDead);
        std::string last;
        second->last = &last;
        second->handler = [second] { second->release(); };
        ASSERT_TRUE(second->attachWithIME());
        row.dispatch(dispatcher, info);
        EXPECT_TRUE(secondDead) << "freed when the dispatch ended";
        EXPECT_EQ(last, row.last);
        // The keyboard's walk went on to the first one, still held.
        EXPECT_FALSE(firstDead);
        told.clear();
        // The one that let go of another: that one is told nothing.
        Box* third = make("third", &thirdDead);
        first->handler = [&told] { told.push_back("handler"); };
        third->handler = [first] { first->release(); };
        dispatcher->dispatchKeyboardWillShow(info);
        EXPECT_EQ((std::vector<std::string>{"third willShow"}), told);
        EXPECT_TRUE(firstDead);
        third->release();
        EXPECT_TRUE(thirdDead);
    }
}
