#ifndef SCRIPTING_LUA_WRAPPERS_LUAWRAPPERBINDS_H
#define SCRIPTING_LUA_WRAPPERS_LUAWRAPPERBINDS_H
// Which interpreter a script-class object is bound to, and when nothing
// may be bound any more.
//
// An object is bound to the package's interpreter, never to the Lua
// thread that bound it: a coroutine, or the thread a finalizer runs in,
// is collected long before the object goes, and the object's operations
// go on calling the interpreter's scripts from the engine's walks.
//
// Once the interpreter's close runs its finalizers, nothing is bound to
// it: the objects bound before were cut loose as the close began (their
// operations are the engine's own from then on), and the stop's clean-up
// lets go of what the engine holds after the interpreter's memory is
// gone. A finalizer that binds an object then (tolua__set_instance) or
// hands one to the interpreter's collector (new_local, the class call)
// is refused, as its error at its line; whatever is bound all the same is
// cut loose after the last finalizer, before the memory goes
// (CCLuaStack::close).

struct lua_State;

namespace talvo_lua_wrap {

// The interpreter (its main thread) that L is a thread of; L itself for
// an interpreter the engine did not make with a budget.
lua_State* interpreterOf(lua_State* L);

// The interpreter a script running on L binds an object to; null when
// its close has begun, after the refusal was raised on the script's
// thread (outside a script call, where nothing can be raised, it is
// logged and the bind does nothing).
lua_State* bindingInterpreter(lua_State* L);

}  // namespace talvo_lua_wrap

#endif
