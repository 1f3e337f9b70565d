#ifndef TESTS_WRAPPERS_WRAPPERTESTSUPPORT_H
#define TESTS_WRAPPERS_WRAPPERTESTSUPPORT_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CCLuaEngine.h"
#include "Foundation/NSLog.h"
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
        talvo2d::CCSetPluginFlavour(true);
        m_previousSink = sdk::setLogSink([this](const std::string& line) { log.push_back(line); });
        engine = talvo2d::CCLuaEngine::defaultEngine();
        talvo2d::CCScriptEngineManager::sharedManager()->setScriptEngine(engine);
        L = engine->getLuaStack()->getLuaState();
    }
    void TearDown() override
    {
        talvo2d::CCPoolManager::sharedPoolManager()->pop();
        talvo2d::CCScriptEngineManager::sharedManager()->removeScriptEngine();
        sdk::setLogSink(m_previousSink);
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
    bool logged(const std::string& part) const
    {
        for (const auto& l : log)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    talvo2d::CCLuaEngine* engine = nullptr;
    lua_State* L = nullptr;
    std::vector<std::string> log;

private:
    sdk::LogSink m_previousSink;
};

#endif
