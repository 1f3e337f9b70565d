#ifndef TESTS_SWFNODE_SWFNODESTAGE_H
#define TESTS_SWFNODE_SWFNODESTAGE_H

// The stage of the SWF node tests: device roots of the test's own with
// the bridge movie in the bundle, and the interpreter a package gets from
// the engine host, run through the tests' Lua harness. No GL context:
// the manager installs no renderer.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "CCLuaEngine.h"
#include "DeviceRoots.h"
#include "EngineHost.h"
#include "LuaHarness.h"
#include "ProgramRun.h"
#include "node/ZEZavoDAV.h"
#include "node/ZUZAVNode.h"
#include "cocoa/CCPoolManager.h"

class SwfNodeStage : public talvotest::DeviceRootsTest, protected talvotest::LuaHarness {
protected:
    explicit SwfNodeStage(const char* name) : DeviceRootsTest(name) {}

    void SetUp() override
    {
        DeviceRootsTest::SetUp();
        ZEZavoDAV::setRenderHandlerFactory(nullptr);
        ASSERT_EQ(0, std::system(("cp " + talvotest::shellQuoted(SWFNODE_MOVIE_DIR) + "/*.swf " +
                                  talvotest::shellQuoted(bundle)).c_str()));
        engine = EngineHost::openPackageState();
        L = engine->getLuaStack()->getLuaState();
    }
    // What a test left for the frame's pool goes with the interpreter.
    void TearDown() override
    {
        if (!engine) return DeviceRootsTest::TearDown();  // the set-up stopped before the interpreter
        ZUZAVNode::unregisterASCallLuaScriptHandler();
        talvo2d::CCPoolManager::sharedPoolManager()->pop();
        EngineHost::endScripts();
        DeviceRootsTest::TearDown();
    }
};

#endif
