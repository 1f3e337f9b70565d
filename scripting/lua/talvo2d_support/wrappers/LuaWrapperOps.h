#ifndef SCRIPTING_LUA_WRAPPERS_LUAWRAPPEROPS_H
#define SCRIPTING_LUA_WRAPPERS_LUAWRAPPEROPS_H
// The C++ side of the wrapper table (LuaWrapperTable.h): the generators
// that turn a row into a forwarding override or a base call. Wrapper
// classes list the rows they forward and take their base calls from the
// table's list for their class; the particle and movie node wrappers add
// rows of their own to the table.
#include <tuple>
#include <type_traits>
#include <utility>

#include "wrappers/LuaWrapperTable.h"
#include "wrappers/ToluaBase.h"

// A script function argument, as the package declares it: the bindings
// hand the engine the function's handler id.
typedef int LUA_FUNCTION;

// ---- generators ------------------------------------------------------
// A forwarding override in wrapper W of engine class X: the fallback is
// X's own implementation, reached without virtual dispatch.
#define TALVO_WRAP_FORWARD(W, X, R, NAME, PARAMS, ARGS)                                          \
    R NAME PARAMS override                                                                       \
    {                                                                                            \
        return this->template talvoForward<R>(                                                   \
            #NAME, [&]() -> R { return X::NAME ARGS; }, std::forward_as_tuple ARGS);             \
    }
// A base call: X's implementation, without lookup.
#define TALVO_WRAP_BASE(W, X, R, NAME, PARAMS, ARGS) \
    R X##__##NAME PARAMS { return X::NAME ARGS; }

// Rows whose first parameter is a script function handler: the base call
// takes the handler id the binding registered (BPARAMS).
#define TALVO_WRAP_FORWARD_H(W, X, R, NAME, PARAMS, ARGS, BPARAMS) TALVO_WRAP_FORWARD(W, X, R, NAME, PARAMS, ARGS)
#define TALVO_WRAP_BASE_H(W, X, R, NAME, PARAMS, ARGS, BPARAMS) TALVO_WRAP_BASE(W, X, R, NAME, BPARAMS, ARGS)

// The parts every wrapper class W of engine class X has: the type text
// and the destructor that withdraws a dead object from the collector.
#define TALVO_WRAPPER_COMMON(W, X)                                      \
public:                                                                \
    static const char* luaTypeName() { return #W; }                   \
    ~W() override { ToluaBase::withdrawFromCollector(static_cast<void*>(this)); }

// Node-family wrappers forward some overloads of a name and keep others;
// the kept ones stay callable on the wrapper type.
#define TALVO_WRAPPER_NODE_OVERLOADS(X) \
    using X::setPosition;               \
    using X::getPosition;               \
    using X::addChild;                  \
    using X::removeChild;               \
    using X::removeChildByTag;

#endif
