// Components on real nodes.
#include "test_support.h"

#include "CCDirector.h"
#include "CCScheduler.h"
#include "base_nodes/CCNode.h"
#include "platform/ios/CCApplication.h"
#include "support/component/CCComponent.h"
#include "support/component/CCComponentContainer.h"

// Runs components on a real CCNode driven by the director's scheduler. The fixture enters a node,
// the tests add Probe objects whose hooks append "name:hook" to the fixture's log, and frame()
// ticks the scheduler once. Comparing the whole log checks the order of the hooks as well as their
// presence, and shows that refused or removed components stay silent. The probes keep a bare
// pointer to that log, so it has to exist whenever a hook can run.
USING_NS_CC;

namespace {

// A component with a name of its own that records its hooks.
class Probe : public CCComponent {
public:
    static Probe* create(const char* name, std::vector<std::string>* log) {
        // The pool takes over the reference from new, so a test that only adds the probe to a node
        // has nothing to release.
        Probe* p = new Probe(name, log);
        p->autorelease();
        return p;
    }
    void onEnter() override { m_pLog->push_back(m_strName + ":enter"); }
    void onExit() override { m_pLog->push_back(m_strName + ":exit"); }
    void update(float dt) override {
        m_pLog->push_back(m_strName + ":update");
        // Runs after the log entry, so whatever the callback causes is logged behind this probe's
        // own update. The check is needed because calling an empty std::function throws.
        if (onUpdate) onUpdate(dt);
    }
    std::function<void(float)> onUpdate;

private:
    // The name is a member of the base class, which C++ does not let this initializer list set, so
    // it is assigned in the body.
    Probe(const char* name, std::vector<std::string>* log) : m_pLog(log) { m_strName = name; }
    std::vector<std::string>* m_pLog;
};

// The application object the director expects to exist.
class QuietApplication : public CCApplication {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

class ComponentTest : public FoundationTest {
protected:
    void SetUp() override {
        FoundationTest::SetUp();
        // Built on the first SetUp only and never deleted, so all later tests in the process share
        // one application object.
        static QuietApplication* app = new QuietApplication();
        (void)app;
        node = new CCNode();
        node->init();
        node->onEnter();  // running, so its scheduled update is not paused
    }
    void TearDown() override {
        node->onExit();
        node->release();
        FoundationTest::TearDown();
    }
    // The float literal matters: 1 / 60 in integers would be a step of 0.
    void frame() { CCDirector::sharedDirector()->getScheduler()->update(1.0f / 60); }

    CCNode* node = nullptr;
    std::vector<std::string> log;
};

}  // namespace

TEST_F(ComponentTest, EmptyNode) {
    EXPECT_EQ(nullptr, node->getComponent("x"));
    EXPECT_FALSE(node->removeComponent("x"));
    frame();
    EXPECT_TRUE(log.empty());
}

TEST_F(ComponentTest, AddUpdatesEveryFrameAndRemoveCallsExit) {
    Probe* a = Probe::create("a", &log);
    Probe* b = Probe::create("b", &log);
    EXPECT_TRUE(node->addComponent(a));
    EXPECT_TRUE(node->addComponent(b));
    EXPECT_EQ(node, a->getOwner());
    EXPECT_EQ(a, node->getComponent("a"));
    b->setEnabled(false);  // disabled components are updated all the same
    frame();
    EXPECT_EQ((std::vector<std::string>{"a:enter", "b:enter", "a:update", "b:update"}), log);
    log.clear();
    EXPECT_TRUE(node->removeComponent("a"));
    // The probe can still be read after the node has let go of it, because the autorelease from
    // create() is pending.
    EXPECT_EQ(nullptr, a->getOwner());
    EXPECT_FALSE(node->removeComponent("a"));
    frame();
    EXPECT_EQ((std::vector<std::string>{"a:exit", "b:update"}), log);
}

TEST_F(ComponentTest, RefusedAdds) {
    Probe* a = Probe::create("a", &log);
    EXPECT_TRUE(node->addComponent(a));
    EXPECT_FALSE(node->addComponent(a));                          // already owned
    EXPECT_FALSE(node->addComponent(Probe::create("a", &log)));   // name taken
    EXPECT_FALSE(node->addComponent(CCComponent::create()));       // no name
    EXPECT_FALSE(node->addComponent(nullptr));
    EXPECT_EQ(nullptr, node->getComponent(nullptr));
    // One enter in total: the second probe named "a" was refused before its onEnter could run.
    EXPECT_EQ((std::vector<std::string>{"a:enter"}), log);
}

TEST_F(ComponentTest, RemoveAllUnschedulesTheNode) {
    node->addComponent(Probe::create("a", &log));
    node->addComponent(Probe::create("b", &log));
    node->removeAllComponents();
    EXPECT_EQ((std::vector<std::string>{"a:enter", "b:enter", "a:exit", "b:exit"}), log);
    log.clear();
    frame();
    EXPECT_TRUE(log.empty());
    // A later add schedules nothing new (the dictionary stays), the node
    // was unscheduled: the component is kept but not updated.
    node->addComponent(Probe::create("c", &log));
    EXPECT_EQ(node->getComponent("c")->getOwner(), node);
}

TEST_F(ComponentTest, UpdateThatRemovesAnotherComponent) {
    Probe* a = Probe::create("a", &log);
    Probe* b = Probe::create("b", &log);
    node->addComponent(a);
    node->addComponent(b);
    // Fires while the node is walking its components, with b still to come. The expected log has
    // b:exit straight after a:update and no b:update.
    a->onUpdate = [&](float) { node->removeComponent("b"); };
    frame();  // under ASan: b is not touched after its removal
    EXPECT_EQ((std::vector<std::string>{"a:enter", "b:enter", "a:update", "b:exit"}), log);
}

TEST_F(ComponentTest, PlainComponentDefaults) {
    CCComponent* c = CCComponent::create();
    EXPECT_STREQ("", c->getName());
    EXPECT_TRUE(c->isEnabled());
    EXPECT_EQ(nullptr, c->getOwner());
    EXPECT_TRUE(c->init());
    EXPECT_TRUE(c->serialize(nullptr));
}
