#ifndef SCRIPTING_LUA_CCLUASTACK_H
#define SCRIPTING_LUA_CCLUASTACK_H

// Owns the process's Lua interpreter: builds it, runs code under the
// scripts' traceback handler and converts values between the engine and
// Lua.

#include "cocoa/CCObject.h"
#include "CCLuaValue.h"

extern "C" {
#include "lua.h"
}

NS_CC_BEGIN

class CCScriptValue;

NS_CC_END

namespace talvo_lua {
class ValueCrossing;
}

NS_CC_BEGIN

class CCLuaStack : public CCObject {
public:
    static CCLuaStack* create();
    static CCLuaStack* attach(lua_State* L);

    // Closes the interpreter it built (see close).
    virtual ~CCLuaStack();

    // Closes the interpreter it built, now: its finalizers run and what its
    // scripts still held is given back before this returns, whoever else
    // still holds this object (an autorelease pool would otherwise close a
    // package stopped before its first frame at a later frame's end, in
    // the next package's time). Objects that die while the finalizers run
    // lose their handles as at any other time. Afterwards the stack has no
    // interpreter; closing again does nothing.
    void close();

    lua_State* getLuaState() { return m_luaState; }

    virtual void addSearchPath(const char* path);
    virtual void addLuaLoader(lua_CFunction func);
    virtual void removeScriptObjectByCCObject(CCObject* pObj);
    virtual void removeScriptHandler(int nHandler);
    virtual int reallocateScriptHandler(int nHandler);
    virtual int executeString(const char* codes);
    virtual int executeScriptFile(const char* filename);
    // Runs one of the engine's own scripts (the shared scene controller)
    // as executeScriptFile does, its chunk given the engine's trace line
    // function as its argument: the steps it takes for every package are
    // trace lines, which only a verbose log (or a log sink) shows.
    int executeEngineScriptFile(const char* filename);
    virtual int executeGlobalFunction(const char* functionName);
    virtual void clean();
    virtual void pushInt(int intValue);
    virtual void pushFloat(float floatValue);
    virtual void pushBoolean(bool boolValue);
    virtual void pushString(const char* stringValue);
    virtual void pushString(const char* stringValue, int length);
    virtual void pushNil();
    virtual void pushCCObject(CCObject* objectValue, const char* typeName);
    virtual void pushCCLuaValue(const CCLuaValue& value);
    virtual void pushCCLuaValueDict(const CCLuaValueDict& dict);
    virtual void pushCCLuaValueArray(const CCLuaValueArray& array);
    virtual bool pushFunctionByHandler(int nHandler);
    virtual int executeFunction(int numArgs);
    virtual void pushCCScriptValue(CCScriptValue* value);
    // Copies the value at index for the engine, a table reached by two
    // paths twice; past kMaxTablesPerValue tables the rest is undefined.
    virtual CCScriptValue* popCCScriptValue(int index);
    // Call the function (with the numArgs values above it) and take its
    // first result as a value tree inside the call's door: every value the
    // copy makes is counted (talvo_lua::ValueCrossing), and past the bound
    // the answer is refused at the function's line, as an error of the
    // call; null then, as for any error.
    virtual CCScriptValue* executeFunctionByHandlerWithReturn(int nHandler, int numArgs);
    virtual CCScriptValue* executeFunctionWithReturn(int numArgs);
    virtual int executeFunctionByHandler(int nHandler, int numArgs);
    // Calls the handler with the numArgs values on top of the stack and
    // leaves its first result in their place (the caller pops it); false,
    // with the arguments gone and nothing left, when it cannot be called
    // or raises an error. The rest of the stack is left alone.
    virtual bool executeFunctionByHandlerLeavingResult(int nHandler, int numArgs);
    // Runs crossing(L) inside the door's protected call, as a handler's
    // call runs, with ud and the handler's function as its two arguments:
    // what it hands the handler and takes back from it is made under the
    // call's deadline, memory cap and account, and an error it raises is
    // the handler's. False when the handler cannot be called or the call
    // raised; the stack is left as it was.
    bool executeCrossingWithHandler(int nHandler, lua_CFunction crossing, void* ud);
    virtual bool handleAssert(const char* msg);
    // Where the calling script is ("7301/star.qjm:12"), "" outside a script call.
    std::string scriptPosition();
    virtual void getGlobal(const char* name);

    // True once the package in this interpreter went over a budget: no
    // function of it is called any more.
    bool isStopped() const;

    // Deepest table nesting the value-tree conversions follow (both
    // ways); a cyclic table would otherwise recurse without end. Deeper
    // levels become undefined (nil in Lua) with a log line.
    static const int kMaxTableDepth = 200;
    // Interpreter stack slots one table level uses: the table, a key and
    // a value (popCCScriptValue: the value, the key and its copy).
    static const int kSlotsPerTableLevel = 4;
    // Most tables popCCScriptValue copies for one value.
    static const int kMaxTablesPerValue = 10000;

protected:
    CCLuaStack();
    bool init();
    bool initWithLuaState(lua_State* L);

    lua_State* m_luaState;
    bool m_ownsState;
    bool m_closing;
    // Handler ids below this one were given out by earlier interpreters
    // (ids are unique in the process); engine objects of a package that
    // has gone may still hold them.
    int m_firstHandlerId;
    int m_popTablesLeft;

private:
    CCScriptValue* popCCScriptValueAtDepth(int index, int depth, talvo_lua::ValueCrossing* crossing);
    static int crossReturn(lua_State* L);
    void pushCCScriptValueAtDepth(CCScriptValue* value, int depth);
    bool roomForTableLevel(int depth, const char* direction);
    int runProtected(int numArgs, int& handlerIndex);
    int runScriptFile(const char* filename, bool giveTrace);
};

NS_CC_END

#endif
