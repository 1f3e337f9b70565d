#ifndef TESTS_SUPPORT_LUAHARNESS_H
#define TESTS_SUPPORT_LUAHARNESS_H

// The one Lua harness of the tests: the engine's interpreter with its
// bindings, installed as the script engine between start() and stop(),
// running chunks and files and reporting their errors as text.

#include "lua.hpp"

#include <gtest/gtest.h>

#include <string>

namespace talvo2d {
class CCLuaEngine;
}

namespace talvotest {

class LuaHarness {
public:
    // Makes the engine's interpreter the script engine; pluginFlavour
    // turns the engine's assertions into refusals as in the plug-in.
    void start(bool pluginFlavour = false);
    // Removes the script engine (the interpreter stays for the program).
    void stop();

    // Runs a chunk; "" when it ran, else the error message.
    std::string tryRun(const std::string& code);
    // Runs a chunk; an error is a test failure with its message.
    void run(const std::string& code);
    // Runs a file; "" when it ran, else the error message.
    std::string runFile(const std::string& path);
    // A Lua expression's value as text, "error: MESSAGE" when it fails.
    std::string eval(const std::string& expr);
    // A Lua expression's value as a number (0 when it is none); an error
    // is a test failure with its message.
    double number(const std::string& expr);
    // The message of the error a chunk raises, or "" when it runs. The
    // chunk runs inside a script call of the engine, where its refusals
    // are raised as script errors, and is caught there.
    std::string errorOf(const std::string& code);
    // The native object behind a global, or null.
    void* object(const char* global);
    template <class T>
    T* global(const char* name) { return static_cast<T*>(object(name)); }

    talvo2d::CCLuaEngine* engine = nullptr;
    lua_State* L = nullptr;
};

// A test with the harness started (the plug-in's flavour when the suite
// says so); TearDown drains the autorelease pool and stops it.
class LuaTest : public ::testing::Test, protected LuaHarness {
protected:
    explicit LuaTest(bool pluginFlavour = false) : m_bPluginFlavour(pluginFlavour) {}
    void SetUp() override { start(m_bPluginFlavour); }
    void TearDown() override;

private:
    bool m_bPluginFlavour;
};

// Runs a chunk on any state and gives its one result as text (its type
// name when it is no string or number), or "ERROR: MESSAGE".
std::string chunkResult(lua_State* L, const std::string& code);

}  // namespace talvotest

#endif
