#ifndef TESTS_WRAPPERS_WRAPPERTESTSUPPORT_H
#define TESTS_WRAPPERS_WRAPPERTESTSUPPORT_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CCLuaEngine.h"
#include "LogCapture.h"
#include "LuaHarness.h"
#include "TestGL.h"
#include "shaders/CCShaderCache.h"
#include "cocoa/CCPoolManager.h"
#include "lua.hpp"
#include "platform/CCPlatformMacros.h"
#include "script_support/CCScriptSupport.h"
#include "tolua++.h"

// An interpreter with the engine's package and the wrapper classes, and
// the engine's log lines collected.
class WrapperTest : public talvotest::LuaTest {
protected:
    WrapperTest() : LuaTest(true) {}
    std::string text(const char* expr) { return eval(expr); }
    bool logged(const std::string& part) const { return log.contains(part); }
    talvotest::LogCapture log;

    // Opens the offscreen target, size x size pixels, with the engine's
    // programs built in its context; false (and why) without headless GL.
    bool openTarget(int size, std::string* why)
    {
        if (!talvotest::openEngineTarget(target, size, size, why)) return false;
        // Programs built by an earlier test without a context are unusable.
        talvo2d::CCShaderCache::purgeSharedShaderCache();
        talvo2d::CCShaderCache::sharedShaderCache();
        return true;
    }
    void closeTarget()
    {
        if (target.isOpen()) talvo2d::CCShaderCache::purgeSharedShaderCache();
        target.close();
    }
    talvotest::OffscreenTarget target;
};

#endif
