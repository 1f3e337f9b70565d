#ifndef TESTS_WRAPPERS_WRAPPERTESTSUPPORT_H
#define TESTS_WRAPPERS_WRAPPERTESTSUPPORT_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CCLuaEngine.h"
#include "EngineGL.h"
#include "LogCapture.h"
#include "shaders/CCShaderCache.h"
#include "cocoa/CCPoolManager.h"
#include "lua.hpp"
#include "platform/CCPlatformMacros.h"
#include "script_support/CCScriptSupport.h"
#include "tolua++.h"

// An interpreter with the engine's package and the wrapper classes, and
// the engine's log lines collected.
class WrapperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        talvo2d::setPluginFlavour(true);
        engine = talvo2d::CCLuaEngine::defaultEngine();
        talvo2d::CCScriptEngineManager::sharedManager()->setScriptEngine(engine);
        L = engine->getLuaStack()->getLuaState();
    }
    void TearDown() override
    {
        talvo2d::CCPoolManager::sharedPoolManager()->pop();
        talvo2d::CCScriptEngineManager::sharedManager()->removeScriptEngine();
    }
    // Runs a chunk; a failure is a test failure with the message.
    void run(const std::string& code)
    {
        if (luaL_dostring(L, code.c_str()) != 0) {
            ADD_FAILURE() << lua_tostring(L, -1) << "\nin: " << code;
        }
        lua_settop(L, 0);
    }
    // The native object behind a global.
    template <class T>
    T* global(const char* name)
    {
        lua_getglobal(L, name);
        T* p = static_cast<T*>(tolua_tousertype(L, -1, nullptr));
        lua_pop(L, 1);
        return p;
    }
    double number(const char* expr)
    {
        luaL_dostring(L, (std::string("return ") + expr).c_str());
        double v = lua_tonumber(L, -1);
        lua_settop(L, 0);
        return v;
    }
    std::string text(const char* expr)
    {
        luaL_dostring(L, (std::string("return tostring(") + expr + ")").c_str());
        std::string v = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
        lua_settop(L, 0);
        return v;
    }
    bool logged(const std::string& part) const { return log.contains(part); }
    talvo2d::CCLuaEngine* engine = nullptr;
    lua_State* L = nullptr;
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
