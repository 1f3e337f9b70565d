/*
 * Gives the foundation tests their common ground: an object that counts its destruction, a script
 * engine that records calls instead of running scripts, and a fixture that sets up and clears the
 * shared managers. Tests hand the first two plain pointers to their own variables and read the
 * results from those or from the engine's public vectors. A fixture derived from FoundationTest
 * has to call its SetUp and TearDown.
 */
#ifndef TESTS_FOUNDATION_TEST_SUPPORT_H
#define TESTS_FOUNDATION_TEST_SUPPORT_H

#include "cocoa/CCObject.h"
#include "cocoa/CCPoolManager.h"
#include "script_support/CCScriptSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

// An object that notes its destruction in a shared counter.
class Tracked : public talvo2d::CCObject {
public:
    explicit Tracked(int* deaths) : m_pDeaths(deaths) {}
    ~Tracked() override {
        if (m_pDeaths) ++*m_pDeaths;
    }

private:
    // Not owned and may be null; the counter must outlive the object.
    int* m_pDeaths;
};

// A script engine that records what native code asks of it.
class RecordingEngine : public talvo2d::CCScriptEngineProtocol {
public:
    // The destroyed flag is optional and belongs to the caller; it must outlive the engine, whose
    // destructor writes to it.
    explicit RecordingEngine(int type = talvo2d::kScriptTypeLua, bool* destroyed = nullptr)
        : m_type(type), m_destroyed(destroyed) {}
    ~RecordingEngine() override {
        if (m_destroyed) *m_destroyed = true;
    }

    int getScriptType() override { return m_type; }
    // Stores the bare address without a retain, so an entry may outlive its object: compare it, do
    // not dereference it.
    void removeScriptObjectByCCObject(talvo2d::CCObject* obj) override { removedObjects.push_back(obj); }
    void removeScriptHandler(int handler) override { removedHandlers.push_back(handler); }
    int executeString(const char*) override { return 0; }
    int executeScriptFile(const char*) override { return 0; }
    int executeGlobalFunction(const char*) override { return 0; }
    int executeNodeEvent(talvo2d::CCNode*, int) override { return 0; }
    int executeMenuItemEvent(talvo2d::CCMenuItem*) override { return 0; }
    // Defined in the .cpp file because it calls into the notification centre, which needs that
    // class's full definition.
    int executeNotificationEvent(talvo2d::CCNotificationCenter* center, const char* name) override;
    int executeCallFuncActionEvent(talvo2d::CCCallFunc*, talvo2d::CCObject*) override { return 0; }
    int executeSchedule(int, float, talvo2d::CCNode*) override { return 0; }
    int executeLayerTouchesEvent(talvo2d::CCLayer*, int, talvo2d::CCSet*) override { return 0; }
    int executeLayerTouchEvent(talvo2d::CCLayer*, int, talvo2d::CCTouch*) override { return 0; }
    int executeLayerGestureEvent(talvo2d::CCLayer*, int, talvo2d::CCScriptValue*) override { return 0; }
    int executeLayerKeypadEvent(talvo2d::CCLayer*, int) override { return 0; }
    int executeAccelerometerEvent(talvo2d::CCLayer*, talvo2d::CCAcceleration*) override { return 0; }
    int executeEvent(int, const char*, talvo2d::CCObject*, const char*) override { return 0; }
    bool handleAssert(const char* msg) override {
        // A std::string must not be built from null, so a null message is recorded as an empty
        // one.
        asserts.push_back(msg ? msg : "");
        return takeAsserts;
    }
    int executeScriptFunctionByHandler(int, talvo2d::CCScriptValue**, int) override { return 0; }

    int m_type;
    bool* m_destroyed;
    bool takeAsserts = false;
    std::vector<talvo2d::CCObject*> removedObjects;
    std::vector<int> removedHandlers;
    std::vector<std::string> asserts;
    // (handler the centre reported, name) per notification call
    std::vector<std::pair<int, std::string>> notifications;
};

// Each test starts with a fresh pool stack and no script engine, and
// leaves nothing behind for the next.
class FoundationTest : public ::testing::Test {
protected:
    void SetUp() override {
        talvo2d::setPluginFlavour(true);
        talvo2d::CCPoolManager::sharedPoolManager()->push();
    }
    void TearDown() override {
        // The pools go before the engine manager, so objects that die with them do so while an
        // engine registered by the test is still in place.
        talvo2d::CCPoolManager::purgePoolManager();
        talvo2d::CCScriptEngineManager::purgeSharedManager();
    }
    // Pops the current pool, letting a test see what survives the release of autoreleased objects.
    void drain() { talvo2d::CCPoolManager::sharedPoolManager()->pop(); }
};

#endif
