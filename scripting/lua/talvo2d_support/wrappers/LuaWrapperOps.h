#ifndef SCRIPTING_LUA_WRAPPERS_LUAWRAPPEROPS_H
#define SCRIPTING_LUA_WRAPPERS_LUAWRAPPEROPS_H
// The C++ side of the wrapper tables (LuaWrapperTable.h): the generators
// that turn a row into the declaration of a forwarding override or into a
// base call. A wrapper class declares the rows its table lists for it; the
// build writes the overrides' definitions into a file of its own
// (LuaWrapperClasses.cpp in the build folder), one per line, so that each
// can be found as Lua__CCSprite::setOpacity.
#include <tuple>
#include <type_traits>
#include <utility>

#include "wrappers/ToluaBase.h"

// A script function argument, as the package declares it: the bindings
// hand the engine the function's handler id.
typedef int LUA_FUNCTION;

// ---- generators ------------------------------------------------------
// A forwarding override in wrapper W of engine class X (defined by
// TALVO_WRAP_FORWARD_DEF in the build's expansion).
#define TALVO_WRAP_FORWARD_DECL(W, X, R, NAME, PARAMS, ARGS) R NAME PARAMS override;
// A base call: X's implementation, without lookup.
#define TALVO_WRAP_BASE(W, X, R, NAME, PARAMS, ARGS) \
    R X##__##NAME PARAMS { return X::NAME ARGS; }

// Rows whose first parameter is a script function handler: the base call
// takes the handler id the binding registered (BPARAMS).
#define TALVO_WRAP_FORWARD_DECL_H(W, X, R, NAME, PARAMS, ARGS, BPARAMS) TALVO_WRAP_FORWARD_DECL(W, X, R, NAME, PARAMS, ARGS)
#define TALVO_WRAP_BASE_H(W, X, R, NAME, PARAMS, ARGS, BPARAMS) TALVO_WRAP_BASE(W, X, R, NAME, BPARAMS, ARGS)

// The parts every wrapper class W of engine class X has: the type text,
// the destructor that withdraws a dead object from the collector, the
// declarations of the forwarded operations and the base calls.
#define TALVO_WRAPPER_COMMON(W, X)                                      \
public:                                                                \
    static const char* luaTypeName() { return #W; }                   \
    ~W() override { ToluaBase::withdrawFromCollector(static_cast<void*>(this)); } \
    TALVO_FORWARDS_##W(TALVO_WRAP_FORWARD_DECL)                                 \
    TALVO_BASECALLS_##W(TALVO_WRAP_BASE)

// Node-family wrappers forward some overloads of a name and keep others;
// the kept ones stay callable on the wrapper type.
#define TALVO_WRAPPER_NODE_OVERLOADS(X) \
    using X::setPosition;               \
    using X::getPosition;               \
    using X::addChild;                  \
    using X::removeChild;               \
    using X::removeChildByTag;

#endif
