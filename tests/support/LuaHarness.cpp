/*
 * Runs Lua chunks on the engine's interpreter and turns their results or errors into C++ values.
 * start() must come first, as it sets engine and L, which the running methods use unchecked. Those
 * methods reset the Lua stack to empty when done, so no value can be kept on it across calls;
 * object() pops only what it pushed.
 */
#include "LuaHarness.h"

#include "CCLuaEngine.h"
#include "cocoa/CCPoolManager.h"
#include "platform/CCPlatformMacros.h"
#include "script_support/CCScriptSupport.h"
#include "tolua++.h"

namespace talvotest {

void LuaHarness::start(bool pluginFlavour) {
    if (pluginFlavour) talvo2d::setPluginFlavour(true);
    engine = talvo2d::CCLuaEngine::defaultEngine();
    talvo2d::CCScriptEngineManager::sharedManager()->setScriptEngine(engine);
    L = engine->getLuaStack()->getLuaState();
}

void LuaHarness::stop() { talvo2d::CCScriptEngineManager::sharedManager()->removeScriptEngine(); }

std::string LuaHarness::tryRun(const std::string& code) {
    std::string error;
    // lua_tostring() gives null when the error value is neither string nor number, as after
    // error({}). The text is copied before the stack is cleared, because Lua may free it
    // afterwards.
    if (luaL_dostring(L, code.c_str()) != 0) error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "error without a message";
    lua_settop(L, 0);
    return error;
}

void LuaHarness::run(const std::string& code) {
    const std::string error = tryRun(code);
    if (!error.empty()) ADD_FAILURE() << error << "\nin: " << code;
}

std::string LuaHarness::runFile(const std::string& path) {
    std::string error;
    if (luaL_dofile(L, path.c_str()) != 0) error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "error without a message";
    lua_settop(L, 0);
    return error;
}

std::string LuaHarness::eval(const std::string& expr) {
    // The expression "1 + 2" runs as return tostring(1 + 2) and gives "3".
    if (luaL_dostring(L, ("return tostring(" + expr + ")").c_str()) != 0) {
        const std::string e = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
        lua_settop(L, 0);
        return "error: " + e;
    }
    const std::string v = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
    lua_settop(L, 0);
    return v;
}

double LuaHarness::number(const std::string& expr) {
    if (luaL_dostring(L, ("return " + expr).c_str()) != 0) ADD_FAILURE() << lua_tostring(L, -1) << "\nin: " << expr;
    const double v = lua_tonumber(L, -1);
    lua_settop(L, 0);
    return v;
}

std::string LuaHarness::errorOf(const std::string& code) {
    // Cleared first, so that code that does not compile leaves caught nil and is told apart from
    // code that ran without error, which leaves an empty string.
    run("caught = nil");
    // The pcall catches the error while the engine's call is still running. The newlines around
    // the code keep a trailing Lua comment from swallowing the closing end.
    engine->executeString(
        ("local ok, e = pcall(function()\n" + code + "\nend)\ncaught = not ok and tostring(e) or ''").c_str());
    lua_getglobal(L, "caught");
    const std::string message = lua_isstring(L, -1) ? lua_tostring(L, -1) : "chunk did not run";
    lua_settop(L, 0);
    return message;
}

void* LuaHarness::object(const char* name) {
    lua_getglobal(L, name);
    void* p = tolua_tousertype(L, -1, nullptr);
    lua_pop(L, 1);
    return p;
}

void LuaTest::TearDown() {
    // Drained while the script engine is still installed, so that objects released here can still
    // reach it.
    talvo2d::CCPoolManager::sharedPoolManager()->pop();
    stop();
}

std::string chunkResult(lua_State* L, const std::string& code) {
    // Either step leaves its error message on top of the stack. Asking for exactly one result pads
    // a chunk that returns nothing, which therefore gives "nil".
    if (luaL_loadstring(L, code.c_str()) || lua_pcall(L, 0, 1, 0)) {
        const std::string e = std::string("ERROR: ") + lua_tostring(L, -1);
        lua_settop(L, 0);
        return e;
    }
    const std::string r = lua_isstring(L, -1) ? lua_tostring(L, -1) : luaL_typename(L, -1);
    lua_settop(L, 0);
    return r;
}

}  // namespace talvotest
