#ifndef SCRIPTING_LUA_WRAPPERS_LUAWRAPPERTABLE_H
#define SCRIPTING_LUA_WRAPPERS_LUAWRAPPERTABLE_H
// What the wrapper tables are made of. There is one table per family of
// wrapper classes under tables/ (LuaWrapperTable<Family>.h). In a table
// each signature is written once as TALVO_SIG_<op>(M, W, X), which
// expands to
//   M(W, X, result, name, (parameters), (arguments))
// for wrapper W of engine class X. Rows whose first parameter is a script
// function carry a third list, the base call's parameters, and expand
// through M##_H. Per wrapper class a table lists
//   TALVO_FORWARDS_<W>(M)   the operations W forwards to the script,
//   TALVO_BASECALLS_<W>(M)  its base calls, in the order scripts see them,
// and per family
//   TALVO_WRAPPER_CLASSES_<Family>(M)  M(W, X, (constructors)) per class.
//
// The C++ wrapper classes declare their rows (LuaWrapperOps.h); the build
// expands the same rows into two files (ExpandWrappers.cmake): the
// classes' definitions, and the package declarations from which the
// generator writes the base calls' bindings.
//
// The tables hold macros only: the build runs them through the C
// preprocessor on their own, without the engine's headers.

// ---- package declarations ----------------------------------------------
// A base call as the generator reads it: a method of the wrapper class
// named after the engine class and the operation.
#define TALVO_PKG_BASE(W, X, R, NAME, PARAMS, ARGS) R X##__##NAME PARAMS;
#define TALVO_PKG_BASE_H(W, X, R, NAME, PARAMS, ARGS, BPARAMS) R X##__##NAME BPARAMS;
// The binding operation, first in every wrapper's class table.
#define TALVO_PKG_SET_INSTANCE void tolua__set_instance(lua_State* L, lua_Object lo);
#define TALVO_UNPAREN(...) __VA_ARGS__
// One wrapper class as the package reads it: the binding operation, the
// base calls, then the constructors the wrapper mirrors (they become new,
// new_local and the class call, registered last). A class without a
// constructor has no creators and no collector.
#define TALVO_PKG_CLASS(W, X, CTORS) \
    class W : public X { TALVO_PKG_SET_INSTANCE TALVO_BASECALLS_##W(TALVO_PKG_BASE) TALVO_UNPAREN CTORS };

// ---- definitions ---------------------------------------------------------
// A forwarding override of wrapper W, defined out of the class: the
// fallback is engine class X's own implementation, reached without
// virtual dispatch.
#define TALVO_WRAP_FORWARD_DEF(W, X, R, NAME, PARAMS, ARGS)                                            \
    R W::NAME PARAMS                                                                                   \
    {                                                                                                  \
        return this->template talvoForward<R>(#NAME, [&]() -> R { return X::NAME ARGS; }, std::forward_as_tuple ARGS, this); \
    }
#define TALVO_WRAP_FORWARD_DEF_H(W, X, R, NAME, PARAMS, ARGS, BPARAMS) TALVO_WRAP_FORWARD_DEF(W, X, R, NAME, PARAMS, ARGS)
#define TALVO_DEFINE_CLASS(W, X, CTORS) TALVO_FORWARDS_##W(TALVO_WRAP_FORWARD_DEF)

#endif
