#include "CCLuaStack.h"

#include <string>
#include <utility>
#include <vector>

#include "lua.hpp"
#include "tolua++.h"

#include "LuaBoundedLibrary.h"
#include "CCLuaValueCrossing.h"
#include "LuaBudget.h"
#include "LuaDoor.h"
#include "LuaErrorLog.h"
#include "LuaNumber.h"
#include "LuaOpenFiles.h"
#include "LuaOwnership.h"
#include "LuaRefusal.h"
#include "LuaSandbox.h"
#include "LuaTalvo2d.h"
#include "Talvo2dLuaLoader.h"
#include "objc/CCLuaObjcBridge.h"
#include "platform/CCCommon.h"
#include "tolua_fix.h"
#include "wrappers/ToluaBase.h"

// Without the script value tree in the build, value trees are neither
// pushed nor read.
#include "platform/LogVerbosity.h"
#include "platform/CCFileUtils.h"
#include "script_support/CCScriptValue.h"
#include "support/InputCheck.h"

NS_CC_BEGIN

namespace {

// The arguments of a print, each as print writes it, tab-separated.
std::string printedText(lua_State* L)
{
    const int nargs = lua_gettop(L);
    std::string line;
    for (int i = 1; i <= nargs; ++i) {
        if (i > 1) line += "\t";
        switch (lua_type(L, i)) {
        case LUA_TTABLE: line += "table"; break;
        case LUA_TNONE: line += "none"; break;
        case LUA_TNIL: line += "nil"; break;
        case LUA_TBOOLEAN: line += lua_toboolean(L, i) ? "true" : "false"; break;
        case LUA_TFUNCTION: line += "function"; break;
        case LUA_TLIGHTUSERDATA: line += "lightuserdata"; break;
        case LUA_TTHREAD: line += "thread"; break;
        default: {
            // lua_tolstring would turn a number argument into a string in place.
            lua_pushvalue(L, i);
            const char* s = lua_tostring(L, -1);
            line += s ? s : luaL_typename(L, i);
            lua_pop(L, 1);
        }
        }
    }
    return line;
}

// The scripts' print: one engine log line per call, within the script
// log's rate.
int lua_print(lua_State* L)
{
    talvo_lua::LuaErrorLog::print("[LUA-print] " + printedText(L));
    return 0;
}

// The shared scripts' trace line, written as print writes its arguments:
// what the scene controller and the type scripts do for every package is
// the engine's own work, said in the verbose log only. It is no global:
// the engine's own script file (the scene controller) gets it as its
// chunk's argument (executeEngineScriptFile) and passes it on to the type
// scripts. A package's script that were given it would only write trace
// lines of its own, within its share of the log.
int lua_trace(lua_State* L)
{
    talvo_lua::LuaErrorLog::trace(printedText(L));
    return 0;
}

// The registry's key of lua_trace.
const char kTraceFunction = 0;

// Where a script asked the director for the scene change it makes now, as
// "7301/star.qjm:5", or nil: the scene controller's second argument, beside
// the trace line, for the error that says its layer was taken off by it.
int lua_sceneChangeAskedAt(lua_State* L)
{
    const std::string at = talvo2d::sceneChangeAskedAt();
    if (at.empty())
        lua_pushnil(L);
    else
        lua_pushlstring(L, at.data(), at.size());
    return 1;
}

// The registry's key of lua_sceneChangeAskedAt.
const char kSceneChangeFunction = 0;

// The scene controller's warning about what a package's script gave it
// (place, text): said once, with the package and the place it found, the
// package's line ("7301/star.qjm:5") rather than its own. Its third
// argument, beside the trace line.
int lua_warnAuthor(lua_State* L)
{
    const char* place = lua_isstring(L, 1) ? lua_tostring(L, 1) : "";
    if (lua_isstring(L, 2)) talvo2d::warnAuthorAt(place, lua_tostring(L, 2));
    return 0;
}

// The registry's key of lua_warnAuthor.
const char kWarnFunction = 0;

// The bound log functions, within the same rate as print.
// A nil argument stands for no text, as it did through the binding.
const char* optionalText(lua_State* L, int index)
{
    return lua_isnoneornil(L, index) ? nullptr : luaL_checkstring(L, index);
}

int lua_ccLuaLog(lua_State* L)
{
    const char* text = optionalText(L, 1);
    talvo_lua::LuaErrorLog::print(text ? text : "");
    return 0;
}

// The binding's own check: a text (or nil) for the message and for the
// title, and nothing more.
int lua_ccMessageBox(lua_State* L)
{
    tolua_Error err;
    if (!tolua_isstring(L, 1, 0, &err) || !tolua_isstring(L, 2, 0, &err) || !tolua_isnoobj(L, 3, &err)) {
        tolua_error(L, "#ferror in function 'CCMessageBox'.", &err);  // door: CCMessageBox's argument check, as the generated bindings' own
        return 0;
    }
    const char* message = optionalText(L, 1);
    const char* title = optionalText(L, 2);
    if (talvo_lua::LuaErrorLog::admitLine()) CCMessageBox(message, title);
    return 0;
}

const luaL_Reg kGlobalFunctions[] = {{"print", lua_print},
                                     {"CCLuaLog", lua_ccLuaLog},
                                     {"CCMessageBox", lua_ccMessageBox},
                                     {nullptr, nullptr}};

}  // namespace

CCLuaStack::CCLuaStack()
    : m_luaState(nullptr)
    , m_ownsState(false)
    , m_closing(false)
    , m_firstHandlerId(0)
    , m_popTablesLeft(0)
{
}

CCLuaStack::~CCLuaStack()
{
    close();
}

void CCLuaStack::close()
{
    lua_State* L = m_luaState;
    if (!m_ownsState || !L || m_closing) return;
    // The package's repeated errors are said before what its close says.
    talvo_lua::LuaErrorLog::sayRepeats();
    // Collectors of Lua-owned objects run during the close; their objects
    // must not call back into a state that is going away. Objects that
    // die meanwhile still have their handles cut (the registry is there
    // until the last finalizer has run): a finalizer that gives back the
    // last reference of an object and then uses it finds a dead handle.
    m_closing = true;
    // Wrapper objects may outlive the interpreter (a package's scene
    // stays on screen after the package stopped); they lose their
    // script side and behave as plain engine objects. The finalizers that
    // run next bind nothing (LuaWrapperBinds.h); whatever is bound to the
    // interpreter all the same is cut loose after the last of them, while
    // its memory is still there.
    ToluaBase::detachState(L);
    talvo_lua::LuaBudget::atClose(L, [](lua_State* S) { ToluaBase::detachState(S); });
    // What the scripts kept with retain (or made with new) and never
    // gave back goes with the package, once nothing can call it: the
    // references as the last finalizer left them (one may have given
    // some back, or taken more).
    std::vector<std::pair<CCObject*, int>> held;
    talvo_lua::LuaBudget::atClose(L, [&held](lua_State* S) { held = talvo_lua_own::heldObjects(S); });
    talvo_lua::LuaBudget::closeState(L);
    // The interpreter's memory is gone: the objects given back below
    // have no handle left to cut.
    m_luaState = nullptr;
    for (const auto& entry : held)
        for (int i = 0; i < entry.second; ++i) entry.first->release();
}

CCLuaStack* CCLuaStack::create()
{
    CCLuaStack* stack = new CCLuaStack();
    stack->init();
    stack->autorelease();
    return stack;
}

CCLuaStack* CCLuaStack::attach(lua_State* L)
{
    CCLuaStack* stack = new CCLuaStack();
    stack->initWithLuaState(L);
    stack->autorelease();
    return stack;
}

bool CCLuaStack::init()
{
    // Each interpreter is one package's: its memory and its calls are
    // budgeted (settings file), and its library functions whose cost the
    // script chooses are bounded versions.
    m_luaState = talvo_lua::LuaBudget::newState(talvo_lua::LuaBudget::limitsFromSettings());
    m_ownsState = true;
    m_firstHandlerId = toluafix_last_function_ref_id() + 1;
    // A new package starts with the whole allowance of error lines.
    talvo_lua::LuaErrorLog::reset();
    talvo_lua::LuaSandbox::openLibraries(m_luaState);
    // A refusal inside a coroutine is raised on the coroutine.
    talvo_lua::trackCoroutines(m_luaState);
    // The files the package left open close with it, after its finalizers.
    talvo_lua::LuaBudget::atClose(m_luaState, [](lua_State* L) {
        if (const size_t n = talvo_lua::LuaOpenFiles::closeAtLastFinalizer(L))
            CCLog("[LUA SANDBOX] the closing package left %zu file(s) open; closed", n);
    });
    talvo_lua::LuaBudget::watchFinalizers(m_luaState);
    talvo_lua::openBoundedLibraries(m_luaState);
    tolua_Talvo2d_open(m_luaState);
    toluafix_open(m_luaState);
    luaL_register(m_luaState, "_G", kGlobalFunctions);
    lua_pop(m_luaState, 1);
    lua_pushlightuserdata(m_luaState, const_cast<char*>(&kTraceFunction));
    lua_pushcfunction(m_luaState, lua_trace);
    lua_rawset(m_luaState, LUA_REGISTRYINDEX);
    lua_pushlightuserdata(m_luaState, const_cast<char*>(&kSceneChangeFunction));
    lua_pushcfunction(m_luaState, lua_sceneChangeAskedAt);
    lua_rawset(m_luaState, LUA_REGISTRYINDEX);
    lua_pushlightuserdata(m_luaState, const_cast<char*>(&kWarnFunction));
    lua_pushcfunction(m_luaState, lua_warnAuthor);
    lua_rawset(m_luaState, LUA_REGISTRYINDEX);
    CCLuaObjcBridge::luaopen_luaoc(m_luaState);
    ToluaBase::watchAssignments(m_luaState);
    addLuaLoader(talvo2d_lua_loader);
    // Every finalizer is the engine's now; one a script sets later runs
    // under the budget.
    talvo_lua::LuaBudget::trustFinalizers(m_luaState);
    return true;
}

bool CCLuaStack::initWithLuaState(lua_State* L)
{
    m_luaState = L;
    m_ownsState = false;
    return true;
}

void CCLuaStack::addSearchPath(const char* path)
{
    // Read and written raw: "package" and its fields are the package's to
    // replace, and their metamethods would run outside any door.
    lua_pushliteral(m_luaState, "package");
    lua_rawget(m_luaState, LUA_GLOBALSINDEX);
    if (!lua_istable(m_luaState, -1)) {
        lua_pop(m_luaState, 1);
        return;
    }
    lua_pushliteral(m_luaState, "path");
    lua_rawget(m_luaState, -2);
    const char* cur = lua_tostring(m_luaState, -1);
    lua_pushliteral(m_luaState, "path");
    lua_pushfstring(m_luaState, "%s;%s/?.lua", cur ? cur : "", path ? path : "");
    lua_rawset(m_luaState, -4);
    lua_pop(m_luaState, 2);
}

void CCLuaStack::addLuaLoader(lua_CFunction func)
{
    if (!func) return;
    // Read raw, as addSearchPath does.
    lua_pushliteral(m_luaState, "package");
    lua_rawget(m_luaState, LUA_GLOBALSINDEX);
    if (!lua_istable(m_luaState, -1)) {
        lua_pop(m_luaState, 1);
        return;
    }
    lua_pushliteral(m_luaState, "loaders");
    lua_rawget(m_luaState, -2);
    if (!lua_istable(m_luaState, -1)) {
        lua_pop(m_luaState, 2);
        return;
    }
    lua_pushcfunction(m_luaState, func);
    for (int i = static_cast<int>(lua_objlen(m_luaState, -2)) + 1; i > 2; --i) {
        lua_rawgeti(m_luaState, -2, i - 1);
        lua_rawseti(m_luaState, -3, i);
    }
    lua_rawseti(m_luaState, -2, 2);
    lua_pop(m_luaState, 2);
}

void CCLuaStack::removeScriptObjectByCCObject(CCObject* pObj)
{
    // Also while the close runs the finalizers: a handle never outlives
    // its object.
    if (!m_luaState || !pObj) return;
    toluafix_remove_ccobject_by_refid(m_luaState, pObj->m_nLuaID);
}

void CCLuaStack::removeScriptHandler(int nHandler)
{
    if (m_closing || !m_luaState) return;
    toluafix_remove_function_by_refid(m_luaState, nHandler);
}

int CCLuaStack::reallocateScriptHandler(int nHandler)
{
    if (!pushFunctionByHandler(nHandler)) return -1;
    return toluafix_ref_function(m_luaState, lua_gettop(m_luaState), 0);
}

int CCLuaStack::executeString(const char* codes)
{
    luaL_loadstring(m_luaState, codes ? codes : "");
    return executeFunction(0);
}

int CCLuaStack::executeScriptFile(const char* filename) { return runScriptFile(filename, false); }

int CCLuaStack::executeEngineScriptFile(const char* filename) { return runScriptFile(filename, true); }

int CCLuaStack::runScriptFile(const char* filename, bool giveTrace)
{
    std::string fullPath = CCFileUtils::sharedFileUtils()->fullPathForFilename(filename ? filename : "");
    std::string checked = talvo_lua::LuaSandbox::checkPath(fullPath, false);
    talvo_lua::LuaDoor door(m_luaState);
    if (!door.allowed()) return 1;  // the package was stopped
    int error = 0;
    if (checked.empty()) {
        lua_pushfstring(m_luaState, "cannot open %s", fullPath.empty() ? (filename ? filename : "") : fullPath.c_str());
        error = LUA_ERRFILE;
    } else {
        error = talvo_lua::LuaSandbox::loadFile(m_luaState, checked.c_str());
        if (!error) {
            // Nothing allocates on the way to the trace line and the scene
            // change's place: they were made with the interpreter.
            int nargs = 0;
            if (giveTrace) {
                for (const char* key : {&kTraceFunction, &kSceneChangeFunction, &kWarnFunction}) {
                    lua_pushlightuserdata(m_luaState, const_cast<char*>(key));
                    lua_rawget(m_luaState, LUA_REGISTRYINDEX);
                    ++nargs;
                }
            }
            error = door.call(nargs, LUA_MULTRET, 0);
        }
    }
    if (error) {
        talvo_lua::LuaErrorLog::error(talvo_lua::LuaSandbox::errorText(m_luaState, -1).c_str());
        lua_pop(m_luaState, 1);
        return 1;
    }
    return 0;
}

int CCLuaStack::executeGlobalFunction(const char* functionName)
{
    // Read raw: a script's __index on the globals would run outside the
    // call's door.
    lua_pushstring(m_luaState, functionName);
    lua_rawget(m_luaState, LUA_GLOBALSINDEX);
    if (!lua_isfunction(m_luaState, -1)) {
        CCLog("[LUA ERROR] name '%s' does not represent a Lua function", functionName);
        lua_pop(m_luaState, 1);
        return 0;
    }
    return executeFunction(0);
}

void CCLuaStack::clean()
{
    lua_settop(m_luaState, 0);
}

void CCLuaStack::pushInt(int intValue) { lua_pushinteger(m_luaState, intValue); }
void CCLuaStack::pushFloat(float floatValue) { lua_pushnumber(m_luaState, floatValue); }
void CCLuaStack::pushBoolean(bool boolValue) { lua_pushboolean(m_luaState, boolValue); }
void CCLuaStack::pushString(const char* stringValue) { lua_pushstring(m_luaState, stringValue); }
void CCLuaStack::pushString(const char* stringValue, int length)
{
    lua_pushlstring(m_luaState, stringValue, length > 0 ? static_cast<size_t>(length) : 0);
}
void CCLuaStack::pushNil() { lua_pushnil(m_luaState); }

void CCLuaStack::pushCCObject(CCObject* objectValue, const char* typeName)
{
    // The name may be the caller's own storage: no push by its address.
    if (!objectValue) {
        lua_pushnil(m_luaState);
        return;
    }
    toluafix_pushusertype_ccobject(m_luaState, static_cast<int>(objectValue->m_uID), &objectValue->m_nLuaID,
                                   objectValue, typeName);
}

void CCLuaStack::pushCCLuaValue(const CCLuaValue& value)
{
    switch (value.getType()) {
    case CCLuaValueTypeInt: pushInt(value.intValue()); break;
    case CCLuaValueTypeFloat: pushFloat(value.floatValue()); break;
    case CCLuaValueTypeBoolean: pushBoolean(value.booleanValue()); break;
    case CCLuaValueTypeString: pushString(value.stringValue().c_str()); break;
    case CCLuaValueTypeDict: pushCCLuaValueDict(value.dictValue()); break;
    case CCLuaValueTypeArray: pushCCLuaValueArray(value.arrayValue()); break;
    case CCLuaValueTypeCCObject:
        pushCCObject(value.ccobjectValue(), value.getCCObjectTypename().c_str());
        break;
    default: break;
    }
}

void CCLuaStack::pushCCLuaValueDict(const CCLuaValueDict& dict)
{
    lua_newtable(m_luaState);
    for (const auto& entry : dict) {
        lua_pushstring(m_luaState, entry.first.c_str());
        pushCCLuaValue(entry.second);
        lua_rawset(m_luaState, -3);
    }
}

void CCLuaStack::pushCCLuaValueArray(const CCLuaValueArray& array)
{
    lua_newtable(m_luaState);
    int index = 1;
    for (const CCLuaValue& v : array) {
        pushCCLuaValue(v);
        lua_rawseti(m_luaState, -2, index++);
    }
}

bool CCLuaStack::isStopped() const
{
    return talvo_lua::LuaBudget::isStopped(m_luaState);
}

bool CCLuaStack::pushFunctionByHandler(int nHandler)
{
    // A stopped package's handlers are still registered with engine
    // objects until the host cleans up; they are quietly not called, and
    // nothing is called once the interpreter closed.
    if (!m_luaState || isStopped()) return false;
    // An id of an earlier interpreter names nothing here: its package is
    // gone, and its handlers are not this package's to call.
    if (nHandler > 0 && nHandler < m_firstHandlerId) return false;
    toluafix_get_function_by_refid(m_luaState, nHandler);
    if (!lua_isfunction(m_luaState, -1)) {
        CCLog("[LUA ERROR] function refid '%d' does not reference a Lua function", nHandler);
        lua_pop(m_luaState, 1);
        return false;
    }
    return true;
}

// Steps shared by both execute forms: check, find the handler, call.
// Returns 0 on success with the result on top; otherwise the stack is
// cleaned of the call's values and a nonzero code is returned.
int CCLuaStack::runProtected(int numArgs, int& handlerIndex)
{
    const int functionIndex = -(numArgs + 1);
    if (!lua_isfunction(m_luaState, functionIndex)) {
        CCLog("value at stack [%d] is not function", functionIndex);
        lua_pop(m_luaState, numArgs + 1);
        return -1;
    }
    talvo_lua::LuaDoor door(m_luaState);
    if (!door.allowed()) {
        lua_pop(m_luaState, numArgs + 1);
        return -1;
    }
    handlerIndex = 0;
    if (talvo_lua::pushTracebackHandler(m_luaState)) {
        lua_insert(m_luaState, functionIndex - 1);
        handlerIndex = lua_gettop(m_luaState) + functionIndex;  // absolute: stays put during the call
    }
    // The main thread runs the call, whatever coroutine called the engine
    // that calls it (an observer a coroutine posted).
    const int error = door.call(numArgs, 1, handlerIndex);
    if (error) {
        if (handlerIndex == 0) {
            talvo_lua::LuaErrorLog::error(talvo_lua::LuaSandbox::errorText(m_luaState, -1).c_str());
            lua_pop(m_luaState, 1);
        } else {
            lua_pop(m_luaState, 2);
        }
        return error;
    }
    return 0;
}

int CCLuaStack::executeFunction(int numArgs)
{
    int handlerIndex = 0;
    if (runProtected(numArgs, handlerIndex) != 0) return 0;
    int ret = 0;
    if (lua_isnumber(m_luaState, -1)) {
        // Fractions truncate; the conversion saturates instead of being
        // undefined for numbers out of the int range.
        ret = talvo_lua_int(int, lua_tonumber(m_luaState, -1));
    } else if (lua_isboolean(m_luaState, -1)) {
        ret = lua_toboolean(m_luaState, -1);
    }
    lua_pop(m_luaState, 1);
    if (handlerIndex) lua_pop(m_luaState, 1);
    return ret;
}

namespace {

struct ReturnCrossing {
    CCLuaStack* stack;
    CCScriptValue* value;
};

}  // namespace

// Runs inside the door's protected call (executeFunctionWithReturn):
// argument 1 the crossing, 2 the function, its arguments after it. The
// answer is taken while the door is open, so what its conversion makes is
// counted and made under the call's deadline and the package's account.
int CCLuaStack::crossReturn(lua_State* L)
{
    ReturnCrossing* r = static_cast<ReturnCrossing*>(lua_touserdata(L, 1));
    lua_pushvalue(L, 2);
    lua_insert(L, 3);
    lua_call(L, lua_gettop(L) - 3, 1);  // door: the handler, inside the door's protected call that takes its answer
    talvo_lua::ValueCrossing crossing(L, "the function's answer", nullptr, 2);
    r->value = r->stack->popCCScriptValueAtDepth(-1, 0, &crossing);
    return 0;
}

CCScriptValue* CCLuaStack::executeFunctionWithReturn(int numArgs)
{
    const int functionIndex = -(numArgs + 1);
    if (!lua_isfunction(m_luaState, functionIndex)) {
        CCLog("value at stack [%d] is not function", functionIndex);
        lua_pop(m_luaState, numArgs + 1);
        return nullptr;
    }
    if (!lua_checkstack(m_luaState, 3)) {
        lua_pop(m_luaState, numArgs + 1);
        return nullptr;
    }
    ReturnCrossing crossing = {this, nullptr};
    const int base = lua_gettop(m_luaState) + functionIndex + 1;
    lua_pushcfunction(m_luaState, &CCLuaStack::crossReturn);
    lua_insert(m_luaState, base);
    lua_pushlightuserdata(m_luaState, &crossing);
    lua_insert(m_luaState, base + 1);
    int handlerIndex = 0;
    if (runProtected(numArgs + 2, handlerIndex) != 0) return nullptr;
    lua_pop(m_luaState, 1);
    if (handlerIndex) lua_pop(m_luaState, 1);
    return crossing.value;
}


int CCLuaStack::executeFunctionByHandler(int nHandler, int numArgs)
{
    int ret = 0;
    if (pushFunctionByHandler(nHandler)) {
        if (numArgs > 0) lua_insert(m_luaState, -(numArgs + 1));
        ret = executeFunction(numArgs);
    }
    lua_settop(m_luaState, 0);
    return ret;
}

CCScriptValue* CCLuaStack::executeFunctionByHandlerWithReturn(int nHandler, int numArgs)
{
    CCScriptValue* ret = nullptr;
    if (pushFunctionByHandler(nHandler)) {
        if (numArgs > 0) lua_insert(m_luaState, -(numArgs + 1));
        ret = executeFunctionWithReturn(numArgs);
    }
    lua_settop(m_luaState, 0);
    return ret;
}

bool CCLuaStack::executeFunctionByHandlerLeavingResult(int nHandler, int numArgs)
{
    if (!pushFunctionByHandler(nHandler)) {
        lua_pop(m_luaState, numArgs);
        return false;
    }
    if (numArgs > 0) lua_insert(m_luaState, -(numArgs + 1));
    int handlerIndex = 0;
    if (runProtected(numArgs, handlerIndex) != 0) return false;
    if (handlerIndex) lua_remove(m_luaState, handlerIndex);
    return true;
}

bool CCLuaStack::executeCrossingWithHandler(int nHandler, lua_CFunction crossing, void* ud)
{
    const int top = lua_gettop(m_luaState);
    if (!lua_checkstack(m_luaState, 3)) return false;
    lua_pushcfunction(m_luaState, crossing);
    lua_pushlightuserdata(m_luaState, ud);
    if (!pushFunctionByHandler(nHandler)) {
        lua_settop(m_luaState, top);
        return false;
    }
    int handlerIndex = 0;
    const bool called = runProtected(2, handlerIndex) == 0;
    lua_settop(m_luaState, top);
    return called;
}

void CCLuaStack::pushCCScriptValue(CCScriptValue* value)
{
    pushCCScriptValueAtDepth(value, 0);
}

void CCLuaStack::pushCCScriptValueAtDepth(CCScriptValue* value, int depth)
{
    if (!value) {
        CCLog("pushCCScriptValue got NULL!!!");
        return;
    }
    // Every level holds its table and a key or element on the interpreter
    // stack; Lua guarantees only a few free slots, so room is asked for
    // before each level instead of writing past the stack.
    const int type = value->getType();
    if ((type == 4 || type == 5) && !roomForTableLevel(depth, "pushCCScriptValue")) {
        lua_pushnil(m_luaState);
        return;
    }
    switch (type) {
    case 0:
        lua_pushnil(m_luaState);
        CCLogTrace("pushCCScriptValue[SCRIPT_UNDEFINED]");
        break;
    case 1:
        lua_pushboolean(m_luaState, value->toBoolean());
        CCLogTrace("pushCCScriptValue[SCRIPT_BOOLEAN] %s", value->toBoolean() ? "true" : "false");
        break;
    case 2:
        lua_pushnumber(m_luaState, value->toNumber());
        CCLogTrace("pushCCScriptValue[SCRIPT_NUMBER] %f", value->toNumber());
        break;
    case 3:
        lua_pushstring(m_luaState, value->toString());
        if (!value->sourceFile().empty())
            talvo_lua::LuaSandbox::nameChunk(m_luaState, lua_gettop(m_luaState), value->sourceFile());
        CCLogTrace("pushCCScriptValue[SCRIPT_STRING] %s", sdk::logExcerpt(value->toString()).c_str());
        break;
    case 4: {
        value->reset();
        lua_newtable(m_luaState);
        int index = 1;
        while (CCScriptValue* element = value->getNextValueInArray()) {
            element->dump();
            pushCCScriptValueAtDepth(element, depth + 1);
            lua_rawseti(m_luaState, -2, index++);
        }
        CCLogTrace("pushCCScriptValue[SCRIPT_ARRAY] index: %d", index);
        break;
    }
    case 5: {
        CCLogTrace("pushCCScriptValue[SCRIPT_OBJECT]");
        lua_newtable(m_luaState);
        while (const char* key = value->getNextKeyInObject()) {
            CCScriptValue* v = value->getValueOfKey(key);
            CCLogTrace("pushCCScriptValue object key: %s", key);
            lua_pushstring(m_luaState, key);
            pushCCScriptValueAtDepth(v, depth + 1);
            lua_rawset(m_luaState, -3);
        }
        break;
    }
    default:
        break;
    }
}

CCScriptValue* CCLuaStack::popCCScriptValue(int index)
{
    m_popTablesLeft = kMaxTablesPerValue;
    return popCCScriptValueAtDepth(index, 0, nullptr);
}

CCScriptValue* CCLuaStack::popCCScriptValueAtDepth(int index, int depth, talvo_lua::ValueCrossing* crossing)
{
    // Inside a door every value made is counted, past the bound refused;
    // the engine's own reading outside one copies at most its tables'
    // budget.
    if (crossing) crossing->make();
    switch (lua_type(m_luaState, index)) {
    case LUA_TBOOLEAN: {
        const bool b = lua_toboolean(m_luaState, index) != 0;
        CCLogTrace("popCCScriptValue[SCRIPT_BOOLEAN] %s", b ? "true" : "false");
        return CCScriptValue::createBoolean(b);
    }
    case LUA_TNUMBER: {
        const double n = lua_tonumber(m_luaState, index);
        CCLogTrace("popCCScriptValue[SCRIPT_NUMBER] %f", n);
        return CCScriptValue::createNumber(n);
    }
    case LUA_TSTRING: {
        const char* s = lua_tostring(m_luaState, index);
        // Lua's one text is the engine's copy: each path copies it.
        if (crossing) crossing->copies(lua_objlen(m_luaState, index));
        if (talvo_lua::ValueCrossing::traces())
            CCLogTrace("popCCScriptValue[SCRIPT_STRING] %.*s", talvo_lua::ValueCrossing::kTracedTextBytes, s ? s : "");
        return CCScriptValue::createString(s);
    }
    case LUA_TTABLE: {
        if (!roomForTableLevel(depth, "popCCScriptValue")) return CCScriptValue::createUndefined();
        // A table reached many times over (shared or cyclic members) would
        // be copied once per path, exponentially many times.
        if (!crossing && m_popTablesLeft <= 0) {
            CCLog("popCCScriptValue: more than %d tables in one value, rest left undefined", kMaxTablesPerValue);
            return CCScriptValue::createUndefined();
        }
        --m_popTablesLeft;
        CCLogTrace("popCCScriptValue [SCRIPT_OBJECT]");
        CCScriptValue* object = CCScriptValue::createObject();
        const int t = index < 0 ? index - 1 : index;
        lua_pushnil(m_luaState);
        while (lua_next(m_luaState, t) != 0) {
            // Work on a copy of the key: tostring on the key itself would
            // change it in place and break the walk.
            lua_pushvalue(m_luaState, -2);
            const char* key = lua_tostring(m_luaState, -1);
            if (crossing) crossing->copies(key ? lua_objlen(m_luaState, -1) : 0);
            std::string keyText = key ? key : "";
            if (talvo_lua::ValueCrossing::traces())
                CCLogTrace("popCCScriptValue object key: %.*s", talvo_lua::ValueCrossing::kTracedTextBytes, keyText.c_str());
            CCScriptValue* v = popCCScriptValueAtDepth(-2, depth + 1, crossing);
            object->addObjectValue(keyText.c_str(), v);
            lua_pop(m_luaState, 2);
        }
        return object;
    }
    default:
        CCLogTrace("popCCScriptValue[SCRIPT_UNDEFINED]");
        return CCScriptValue::createUndefined();
    }
}

bool CCLuaStack::roomForTableLevel(int depth, const char* direction)
{
    if (depth >= kMaxTableDepth) {
        CCLog("%s: tables nested deeper than %d (a cycle?), rest left undefined", direction, kMaxTableDepth);
        return false;
    }
    if (!lua_checkstack(m_luaState, kSlotsPerTableLevel)) {
        CCLog("%s: no room on the Lua stack at depth %d, rest left undefined", direction, depth);
        return false;
    }
    return true;
}

bool CCLuaStack::handleAssert(const char* msg)
{
    // Inside any door into a package (a handler, an override, a finalizer,
    // the package's start or close), on the Lua thread that runs: a
    // coroutine's own refusal is its resume's answer, and a pcall inside it
    // catches it. Outside every door an assertion is the engine's own.
    return talvo_lua::LuaDoor::refuse(msg);
}

std::string CCLuaStack::scriptPosition() { return talvo_lua::LuaDoor::scriptPosition(); }

void CCLuaStack::getGlobal(const char* name)
{
    // Read raw: the globals are the package's, and their __index would run
    // outside the call that follows.
    lua_pushstring(m_luaState, name);
    lua_rawget(m_luaState, LUA_GLOBALSINDEX);
}

NS_CC_END
