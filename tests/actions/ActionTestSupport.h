#ifndef TESTS_ACTIONS_ACTIONTESTSUPPORT_H
#define TESTS_ACTIONS_ACTIONTESTSUPPORT_H

// Probes for the action tests: actions that write down what is done to
// them (start, each update's time, stop) into one shared transcript, so
// a test compares what a composite did to its parts as one text.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "cocoa/CCPoolManager.h"
#include "cocoa/CCZone.h"
#include "menu_nodes/CCMenuItem.h"
#include "platform/CCCommon.h"
#include "platform/CCPlatformMacros.h"
#include "script_support/CCScriptEngineManager.h"
#include "script_support/CCScriptEngineProtocol.h"

namespace actiontest {

using talvo2d::CCNode;
using talvo2d::CCZone;

// The transcript: entries joined by "; ".
struct Transcript {
    std::vector<std::string> entries;
    void add(const std::string& s) { entries.push_back(s); }
    std::string take()
    {
        std::string s;
        for (size_t i = 0; i < entries.size(); ++i) s += (i ? "; " : "") + entries[i];
        entries.clear();
        return s;
    }
};

inline std::string num(float v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3g", v);
    return buf;
}

// An interval action that records "NAME start", "NAME t" and "NAME stop".
class Probe : public talvo2d::CCActionInterval {
public:
    static Probe* create(const char* name, float duration, Transcript* out)
    {
        Probe* p = new Probe();
        p->initWithDuration(duration);
        p->m_name = name;
        p->m_out = out;
        p->autorelease();
        return p;
    }
    void startWithTarget(CCNode* t) override
    {
        CCActionInterval::startWithTarget(t);
        m_out->add(m_name + " start");
    }
    void update(float t) override
    {
        m_out->add(m_name + " " + num(t));
        if (onUpdate) onUpdate(t);
    }
    void stop() override
    {
        m_out->add(m_name + " stop");
        CCActionInterval::stop();
    }
    CCObject* copyWithZone(CCZone* zone) override
    {
        Probe* copy = new Probe();
        CCZone z(copy);
        CCActionInterval::copyWithZone(&z);
        copy->m_name = m_name + "'";
        copy->m_out = m_out;
        return copy;
    }
    talvo2d::CCActionInterval* reverse() override { return create((m_name + "r").c_str(), m_fDuration, m_out); }

    std::function<void(float)> onUpdate;

private:
    std::string m_name;
    Transcript* m_out = nullptr;
};

// An instant action that records "NAME!" each time its effect runs.
class InstantProbe : public talvo2d::CCActionInstant {
public:
    static InstantProbe* create(const char* name, Transcript* out)
    {
        InstantProbe* p = new InstantProbe();
        p->m_name = name;
        p->m_out = out;
        p->autorelease();
        return p;
    }
    void update(float) override { m_out->add(m_name + "!"); }
    CCObject* copyWithZone(CCZone*) override
    {
        InstantProbe* copy = new InstantProbe();
        copy->m_name = m_name;
        copy->m_out = m_out;
        return copy;
    }
    talvo2d::CCFiniteTimeAction* reverse() override { return create(m_name.c_str(), m_out); }

private:
    std::string m_name;
    Transcript* m_out = nullptr;
};

// A script engine that writes down the handler traffic of callback
// actions and menu items: calls, copies of ids and ids given back.
class RecordingEngine : public talvo2d::CCScriptEngineProtocol {
public:
    explicit RecordingEngine(Transcript* out) : m_out(out) {}
    int getScriptType() override { return talvo2d::kScriptTypeLua; }
    void removeScriptObjectByCCObject(talvo2d::CCObject*) override {}
    void removeScriptHandler(int h) override { m_out->add("remove " + std::to_string(h)); }
    int reallocateScriptHandler(int h) override
    {
        int copy = h + 100;
        m_out->add("reallocate " + std::to_string(h) + " as " + std::to_string(copy));
        return copy;
    }
    int executeString(const char*) override { return 0; }
    int executeScriptFile(const char*) override { return 0; }
    int executeGlobalFunction(const char*) override { return 0; }
    int executeNodeEvent(CCNode*, int) override { return 0; }
    int executeMenuItemEvent(talvo2d::CCMenuItem* item) override
    {
        std::string line = "script tap " + std::to_string(item->getScriptTapHandler()) + " tag " + std::to_string(item->getTag());
        m_out->add(line);
        talvo2d::CCLog("script event: %s", line.c_str());
        return 1;
    }
    int executeNotificationEvent(talvo2d::CCNotificationCenter*, const char*) override { return 0; }
    int executeCallFuncActionEvent(talvo2d::CCCallFunc* action, talvo2d::CCObject* target) override
    {
        m_out->add("script " + std::to_string(action->getScriptHandler()) + (target ? " with node" : " alone"));
        return 1;
    }
    int executeSchedule(int, float, CCNode*) override { return 0; }
    int executeLayerTouchesEvent(talvo2d::CCLayer*, int, talvo2d::CCSet*) override { return 0; }
    int executeLayerTouchEvent(talvo2d::CCLayer*, int, talvo2d::CCTouch*) override { return 0; }
    int executeLayerGestureEvent(talvo2d::CCLayer*, int, talvo2d::CCScriptValue*) override { return 0; }
    int executeLayerKeypadEvent(talvo2d::CCLayer*, int) override { return 0; }
    int executeAccelerometerEvent(talvo2d::CCLayer*, talvo2d::CCAcceleration*) override { return 0; }
    int executeEvent(int, const char*, talvo2d::CCObject*, const char*) override { return 0; }
    bool handleAssert(const char*) override { return false; }
    int executeScriptFunctionByHandler(int, talvo2d::CCScriptValue**, int) override { return 0; }

private:
    Transcript* m_out;
};

// Installs a recording engine for the life of the object.
class ScopedEngine {
public:
    explicit ScopedEngine(Transcript* out) : engine(new RecordingEngine(out))
    {
        talvo2d::CCScriptEngineManager::sharedManager()->setScriptEngine(engine);
    }
    ~ScopedEngine() { talvo2d::CCScriptEngineManager::sharedManager()->removeScriptEngine(); }
    RecordingEngine* engine;
};

// Drives an action by hand as the manager would: start, then one step per
// delta.
inline void run(talvo2d::CCAction* action, CCNode* node, const std::vector<float>& deltas)
{
    action->startWithTarget(node);
    for (float dt : deltas) action->step(dt);
}

// Assertions on, the autorelease pool drained after each test so the
// sanitizers see every object go.
class ActionTest : public ::testing::Test {
protected:
    void SetUp() override { talvo2d::setPluginFlavour(true); }
    void TearDown() override { talvo2d::CCPoolManager::sharedPoolManager()->pop(); }
    Transcript out;
};

}  // namespace actiontest

#endif
