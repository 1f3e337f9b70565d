#ifndef SCRIPTING_LUA_WRAPPERS_TABLES_LUAWRAPPERTABLEOBJECT_H
#define SCRIPTING_LUA_WRAPPERS_TABLES_LUAWRAPPERTABLEOBJECT_H
// Wrapper table of the object family: the root object and strings.
// This header holds macros only (see wrappers/LuaWrapperTable.h).

#include "wrappers/LuaWrapperTable.h"

// ---- rows ----
#define TALVO_SIG_isEqual(M, W, X) M(W, X, bool, isEqual, (const CCObject* a0), (a0))
#define TALVO_SIG_update(M, W, X) M(W, X, void, update, (float a0), (a0))

// ---- classes ----
#define TALVO_FORWARDS_Lua__CCObject(M) \
    TALVO_SIG_isEqual(M, Lua__CCObject, CCObject) TALVO_SIG_update(M, Lua__CCObject, CCObject)
#define TALVO_BASECALLS_Lua__CCObject(M) \
    TALVO_SIG_isEqual(M, Lua__CCObject, CCObject) TALVO_SIG_update(M, Lua__CCObject, CCObject)
#define TALVO_FORWARDS_Lua__CCString(M) \
    TALVO_SIG_isEqual(M, Lua__CCString, CCString) TALVO_SIG_update(M, Lua__CCString, CCString)
// update is inherited, so it has no base call.
#define TALVO_BASECALLS_Lua__CCString(M) TALVO_SIG_isEqual(M, Lua__CCString, CCString)
#define TALVO_WRAPPER_CLASSES_Object(M)                                                          \
    M(Lua__CCObject, CCObject, (Lua__CCObject();))                                              \
    M(Lua__CCString, CCString,                                                                   \
      (Lua__CCString(); Lua__CCString(const char* str); Lua__CCString(const std::string& str);   \
       Lua__CCString(const CCString& str);))

#endif
