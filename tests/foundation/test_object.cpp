// Object model, autorelease pools and the script-engine slot.
#include "FlavourLogCapture.h"
#include "test_support.h"

#include "cocoa/CCArray.h"
#include "cocoa/CCAutoreleasePool.h"
#include "cocoa/CCInteger.h"
#include "cocoa/CCString.h"

#include <set>
#include <thread>

USING_NS_CC;

using ObjectTest = FoundationTest;

TEST_F(ObjectTest, IdsIncreaseByOneWhateverTheClass) {
    CCObject* a = new CCObject();
    CCString* b = new CCString("x");
    CCInteger* c = new CCInteger(3);
    EXPECT_EQ(a->m_uID + 1, b->m_uID);
    EXPECT_EQ(b->m_uID + 1, c->m_uID);
    EXPECT_EQ(0, a->m_nLuaID);
    a->release();
    b->release();
    c->release();
}

// Objects are also made on the texture loader's thread: ids stay unique.
TEST_F(ObjectTest, IdsStayUniqueAcrossThreads) {
    constexpr int kThreads = 4, kEach = 2000;
    std::vector<std::vector<unsigned>> ids(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&ids, t] {
            for (int i = 0; i < kEach; ++i) {
                CCObject* o = new CCObject();
                ids[t].push_back(o->m_uID);
                o->release();
            }
        });
    }
    for (auto& th : threads) th.join();
    std::set<unsigned> all;
    for (const auto& v : ids) all.insert(v.begin(), v.end());
    EXPECT_EQ(static_cast<size_t>(kThreads * kEach), all.size());
}

TEST_F(ObjectTest, ReferenceCounting) {
    int deaths = 0;
    Tracked* t = new Tracked(&deaths);
    EXPECT_TRUE(t->isSingleReference());
    t->retain();
    EXPECT_FALSE(t->isSingleReference());
    EXPECT_EQ(2u, t->retainCount());
    t->release();
    EXPECT_EQ(0, deaths);
    t->release();  // count 1 -> destroyed before release returns
    EXPECT_EQ(1, deaths);
    drain();  // a later clear does not touch it
    EXPECT_EQ(1, deaths);
}

TEST_F(ObjectTest, IsEqualIsIdentity) {
    CCObject a, b;
    EXPECT_TRUE(a.isEqual(&a));
    EXPECT_FALSE(a.isEqual(&b));
}

TEST_F(ObjectTest, CopyOfUncopyableClassIsRefusedWithoutStopping) {
    CCObject a;
    EXPECT_EQ(nullptr, a.copy());
}

TEST_F(ObjectTest, CopyElementSharesUncopyableAndCopiesStrings) {
    CCInteger* n = new CCInteger(4);
    CCObject* same = CCCopyElement(n);
    EXPECT_EQ(n, same);
    EXPECT_EQ(2u, n->retainCount());
    same->release();
    n->release();
    CCString* s = new CCString("t");
    CCObject* c = CCCopyElement(s);
    EXPECT_NE(s, c);
    EXPECT_TRUE(s->isEqual(c));
    c->release();
    s->release();
}

// An object at zero is being freed: a retain from any caller (here an
// array's add, as a handler the destructor reaches would make it) is
// refused with a line, in the plug-in's flavour too, and the count stays.
TEST_F(ObjectTest, RetainAtZeroIsRefusedInEitherFlavour) {
    for (bool plugin : {true, false}) {
        SCOPED_TRACE(plugin ? "plug-in" : "application");
        LogCapture log(plugin);
        // A stack object with its count forced to 0 by hand.
        struct Zero : CCObject {
            Zero() { m_uReference = 0; }
        } z;
        CCArray* array = CCArray::create();
        array->addObject(&z);
        EXPECT_EQ(z.retainCount(), 0u);
        array->removeObject(&z, false);
        EXPECT_TRUE(log.contains("is being freed, is refused")) << log.all();
    }
}

TEST_F(ObjectTest, DestructionTellsTheScriptEngine) {
    RecordingEngine* engine = new RecordingEngine(kScriptTypeLua);
    CCScriptEngineManager::sharedManager()->setScriptEngine(engine);
    CCObject* seen = new CCObject();
    seen->m_nLuaID = static_cast<int>(seen->m_uID);
    CCObject* unseen = new CCObject();
    seen->release();
    unseen->release();
    ASSERT_EQ(1u, engine->removedObjects.size());
    EXPECT_EQ(seen, engine->removedObjects[0]);
}

TEST_F(ObjectTest, EngineOfKindTwoHearsOfEveryObject) {
    RecordingEngine* engine = new RecordingEngine(kScriptTypeAllObjects);
    CCScriptEngineManager::sharedManager()->setScriptEngine(engine);
    CCObject* o = new CCObject();
    o->release();
    EXPECT_EQ(1u, engine->removedObjects.size());
}

// ---- pools ----

TEST_F(ObjectTest, FactoryObjectDiesAtTheEndOfTheFrame) {
    int deaths = 0;
    Tracked* t = new Tracked(&deaths);
    t->autorelease();
    EXPECT_EQ(1u, t->retainCount());
    drain();
    EXPECT_EQ(1, deaths);
}

TEST_F(ObjectTest, AutoreleasedTwiceIsReleasedTwiceByOneClear) {
    int deaths = 0;
    Tracked* t = new Tracked(&deaths);
    t->retain();
    t->autorelease();
    t->autorelease();
    EXPECT_EQ(2u, t->retainCount());
    drain();
    EXPECT_EQ(1, deaths);
}

TEST_F(ObjectTest, ReleasedByHandLeavesTheCurrentPool) {
    int deaths = 0;
    Tracked* t = new Tracked(&deaths);
    t->autorelease();
    t->release();  // gives up the pool's reference by hand
    EXPECT_EQ(1, deaths);
    CCAutoreleasePool* pool = CCPoolManager::sharedPoolManager()->getCurReleasePool();
    (void)pool;
    drain();  // under ASan a second release would be a use after free
    EXPECT_EQ(1, deaths);
}

TEST_F(ObjectTest, ReleasedByHandLeavesAPoolThatIsNotCurrent) {
    int deaths = 0;
    Tracked* t = new Tracked(&deaths);
    t->autorelease();  // into the bottom pool
    CCPoolManager::sharedPoolManager()->push();
    t->release();  // destroyed while another pool is current
    EXPECT_EQ(1, deaths);
    drain();  // pops the upper pool
    drain();  // clears the bottom pool: must not release t again
    EXPECT_EQ(1, deaths);
}

TEST_F(ObjectTest, PopDestroysUpperPoolsAndOnlyClearsTheBottom) {
    CCPoolManager* manager = CCPoolManager::sharedPoolManager();
    CCAutoreleasePool* bottom = manager->getCurReleasePool();
    manager->push();
    CCAutoreleasePool* middle = manager->getCurReleasePool();
    manager->push();
    int deaths = 0;
    (new Tracked(&deaths))->autorelease();
    manager->pop();
    EXPECT_EQ(1, deaths);
    EXPECT_EQ(middle, manager->getCurReleasePool());
    manager->pop();
    EXPECT_EQ(bottom, manager->getCurReleasePool());
    (new Tracked(&deaths))->autorelease();
    manager->pop();
    manager->pop();
    EXPECT_EQ(2, deaths);
    EXPECT_EQ(bottom, manager->getCurReleasePool());
}

TEST_F(ObjectTest, ClearOnEmptyPoolChangesNothing) {
    CCAutoreleasePool* pool = CCPoolManager::sharedPoolManager()->getCurReleasePool();
    pool->clear();
    pool->clear();
    EXPECT_EQ(pool, CCPoolManager::sharedPoolManager()->getCurReleasePool());
}

TEST_F(ObjectTest, AutoreleaseWithoutAPoolMakesOne) {
    CCPoolManager::purgePoolManager();
    int deaths = 0;
    (new Tracked(&deaths))->autorelease();
    EXPECT_EQ(0, deaths);
    CCPoolManager::purgePoolManager();  // finalize clears it
    EXPECT_EQ(1, deaths);
}

TEST_F(ObjectTest, LastReleasedFirst) {
    std::vector<int> order;
    struct Noting : CCObject {
        std::vector<int>* out;
        int id;
        Noting(std::vector<int>* o, int i) : out(o), id(i) {}
        ~Noting() override { out->push_back(id); }
    };
    for (int i = 0; i < 3; ++i) (new Noting(&order, i))->autorelease();
    drain();
    EXPECT_EQ((std::vector<int>{2, 1, 0}), order);
}

// ---- script-engine slot ----

TEST_F(ObjectTest, NoEngineAtFirst) {
    EXPECT_EQ(nullptr, CCScriptEngineManager::sharedManager()->getScriptEngine());
    EXPECT_FALSE(cc_assert_script_compatible("x"));
}

TEST_F(ObjectTest, InstallingAnotherEngineDestroysTheFirst) {
    bool aGone = false, bGone = false;
    RecordingEngine* a = new RecordingEngine(kScriptTypeLua, &aGone);
    RecordingEngine* b = new RecordingEngine(kScriptTypeLua, &bGone);
    CCScriptEngineManager* m = CCScriptEngineManager::sharedManager();
    m->setScriptEngine(a);
    m->setScriptEngine(a);
    EXPECT_FALSE(aGone);
    m->setScriptEngine(b);
    EXPECT_TRUE(aGone);
    EXPECT_EQ(b, m->getScriptEngine());
    CCScriptEngineManager::purgeSharedManager();
    EXPECT_TRUE(bGone);
    CCScriptEngineManager::purgeSharedManager();
    EXPECT_EQ(nullptr, CCScriptEngineManager::sharedManager()->getScriptEngine());
}

TEST_F(ObjectTest, AssertionsAreOfferedToTheEngine) {
    RecordingEngine* e = new RecordingEngine();
    CCScriptEngineManager::sharedManager()->setScriptEngine(e);
    e->takeAsserts = true;
    EXPECT_TRUE(cc_assert_script_compatible("boom"));
    e->takeAsserts = false;
    EXPECT_FALSE(cc_assert_script_compatible("boom"));
    EXPECT_EQ((std::vector<std::string>{"boom", "boom"}), e->asserts);
}

TEST_F(ObjectTest, EntryIdsAreConsecutiveAcrossKinds) {
    CCScriptHandlerEntry* a = CCScriptHandlerEntry::create(5);
    CCTouchScriptHandlerEntry* b = CCTouchScriptHandlerEntry::create(6, true, -3, true);
    CCScriptHandlerEntry* c = CCScriptHandlerEntry::create(7);
    EXPECT_EQ(a->getEntryId() + 1, b->getEntryId());
    EXPECT_EQ(b->getEntryId() + 1, c->getEntryId());
    EXPECT_GE(a->getEntryId(), 1);
    EXPECT_EQ(5, a->getHandler());
    EXPECT_TRUE(b->isMultiTouches());
    EXPECT_EQ(-3, b->getPriority());
    EXPECT_TRUE(b->getSwallowsTouches());
}

TEST_F(ObjectTest, EntriesGiveTheirIdsBack) {
    RecordingEngine* e = new RecordingEngine();
    CCScriptEngineManager::sharedManager()->setScriptEngine(e);
    CCScriptHandlerEntry::create(11);
    CCTouchScriptHandlerEntry::create(12, false, 0, false);
    CCScriptHandlerEntry::create(0);  // no handler: nothing to give back
    drain();
    // The touch entry gives its id back twice; the plain one once.
    std::vector<int> got = e->removedHandlers;
    std::sort(got.begin(), got.end());
    EXPECT_EQ((std::vector<int>{11, 12, 12}), got);
}

// Entries can outlive the engine (at teardown): freed without one, they
// call nothing, and nothing of them is kept for an engine that comes
// later. The test holds a reference of its own to see the pool let go
// of each exactly once before it frees them itself.
TEST_F(ObjectTest, EntriesWithoutAnEngineCallNothing) {
    CCScriptHandlerEntry* plain = CCScriptHandlerEntry::create(11);
    CCTouchScriptHandlerEntry* touch = CCTouchScriptHandlerEntry::create(12, false, 0, false);
    plain->retain();
    touch->retain();
    drain();
    EXPECT_EQ(1u, plain->retainCount());
    EXPECT_EQ(1u, touch->retainCount());
    plain->release();  // freed here, with no engine installed
    touch->release();
    EXPECT_EQ(nullptr, CCScriptEngineManager::sharedManager()->getScriptEngine());
    RecordingEngine* later = new RecordingEngine();
    CCScriptEngineManager::sharedManager()->setScriptEngine(later);
    drain();
    EXPECT_TRUE(later->removedHandlers.empty());
    EXPECT_TRUE(later->removedObjects.empty());
}

// ---- worker-thread pool ----

#include "Foundation/NSObject.h"
#include "platform/CCThread.h"

#include <thread>

namespace {
struct PlatformThing : NSObject {
    std::atomic<int>* gone;
    explicit PlatformThing(std::atomic<int>* g) : gone(g) {}
    ~PlatformThing() override { ++*gone; }
};
}  // namespace

TEST_F(ObjectTest, WorkerThreadPoolIsDrainedWhenTheThreadObjectGoes) {
    std::atomic<int> gone{0};
    int seenBefore = -1, seenAfter = -1;
    std::thread worker([&] {
        CCThread* thread = new CCThread();
        thread->createAutoreleasePool();
        (new PlatformThing(&gone))->autorelease();
        seenBefore = gone.load();
        delete thread;
        seenAfter = gone.load();
    });
    worker.join();
    EXPECT_EQ(0, seenBefore);
    EXPECT_EQ(1, seenAfter);
}
