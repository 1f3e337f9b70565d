/*
 * Supplies, as X-macros, the layer operations that a Lua wrapper class forwards and those it
 * offers as base calls. Each row hands a callback macro M the wrapper W, the engine class X, a
 * return type, a method name, the parameters and the matching arguments; nothing is generated
 * until an M is supplied. Groups join rows, the FORWARDS and BASECALLS lists bind groups to one W
 * and X pair, and the class list at the end names the pairs. Node, colour and isEqual rows arrive
 * through the include.
 */
#ifndef SCRIPTING_LUA_WRAPPERS_TABLES_LUAWRAPPERTABLELAYER_H
#define SCRIPTING_LUA_WRAPPERS_TABLES_LUAWRAPPERTABLELAYER_H
// Wrapper table of the layer family: layers, colour-and-opacity layers,
// colour layers and gradient layers.
// This header holds macros only (see wrappers/LuaWrapperTable.h).

#include "wrappers/tables/LuaWrapperTableNode.h"

// ---- rows: layer ----
#define TALVO_SIG_didAccelerate(M, W, X) M(W, X, void, didAccelerate, (CCAcceleration* a0), (a0))
// Goes to M##_H, the callback name with _H appended, so an M used on a list with this row needs
// that companion macro. The extra last argument is a second signature, with LUA_FUNCTION for the
// handler and with defaults: giving the handler alone stands for (a0, false, 0, false).
// HandlerId{a0} gives the number a type of its own, so the receiving code can tell it from the
// plain int a2.
#define TALVO_SIG_registerScriptTouchHandler(M, W, X)                                                \
    M##_H(W, X, void, registerScriptTouchHandler, (int a0, bool a1, int a2, bool a3),           \
          (talvo_lua_wrap::HandlerId{a0}, a1, a2, a3),                                            \
          (LUA_FUNCTION a0, bool a1 = false, int a2 = 0, bool a3 = false))
#define TALVO_SIG_unregisterScriptTouchHandler(M, W, X) M(W, X, void, unregisterScriptTouchHandler, (), ())
#define TALVO_SIG_isTouchEnabled(M, W, X) M(W, X, bool, isTouchEnabled, (), ())
#define TALVO_SIG_setTouchEnabled(M, W, X) M(W, X, void, setTouchEnabled, (bool a0), (a0))
#define TALVO_SIG_setTouchMode(M, W, X) M(W, X, void, setTouchMode, (ccTouchesMode a0), (a0))
// Returns int although setTouchMode takes ccTouchesMode. A wrapper that overrides an int method
// must return int as well, so the two rows are not to be evened out.
#define TALVO_SIG_getTouchMode(M, W, X) M(W, X, int, getTouchMode, (), ())
#define TALVO_SIG_setTouchPriority(M, W, X) M(W, X, void, setTouchPriority, (int a0), (a0))
#define TALVO_SIG_getTouchPriority(M, W, X) M(W, X, int, getTouchPriority, (), ())
#define TALVO_SIG_isAccelerometerEnabled(M, W, X) M(W, X, bool, isAccelerometerEnabled, (), ())
#define TALVO_SIG_setAccelerometerEnabled(M, W, X) M(W, X, void, setAccelerometerEnabled, (bool a0), (a0))
#define TALVO_SIG_setAccelerometerInterval(M, W, X) M(W, X, void, setAccelerometerInterval, (double a0), (a0))
#define TALVO_SIG_isKeypadEnabled(M, W, X) M(W, X, bool, isKeypadEnabled, (), ())
#define TALVO_SIG_setKeypadEnabled(M, W, X) M(W, X, void, setKeypadEnabled, (bool a0), (a0))
#define TALVO_SIG_keyBackClicked(M, W, X) M(W, X, void, keyBackClicked, (), ())
#define TALVO_SIG_keyMenuClicked(M, W, X) M(W, X, void, keyMenuClicked, (), ())

// ---- rows: colour layer ----
#define TALVO_SIG_initWithColor_sized(M, W, X) \
    M(W, X, bool, initWithColor, (const ccColor4B& a0, GLfloat a1, GLfloat a2), (a0, a1, a2))
// The suffix counts arguments, not position: this one-colour form stands after the three-argument
// form in both lists that use it. By the order rule in the node table, its binding is therefore
// tried first.
#define TALVO_SIG_initWithColor_1(M, W, X) M(W, X, bool, initWithColor, (const ccColor4B& a0), (a0))

// ---- rows: gradient layer ----
#define TALVO_SIG_initWithColor_gradient(M, W, X) \
    M(W, X, bool, initWithColor, (const ccColor4B& a0, const ccColor4B& a1), (a0, a1))
// The same method name as the three other initWithColor rows; the suffixes only keep the macro
// names apart, and the parameter lists tell the overloads apart.
#define TALVO_SIG_initWithColor_gradientVector(M, W, X) \
    M(W, X, bool, initWithColor, (const ccColor4B& a0, const ccColor4B& a1, const CCPoint& a2), (a0, a1, a2))
#define TALVO_SIG_setCompressedInterpolation(M, W, X) M(W, X, void, setCompressedInterpolation, (bool a0), (a0))
#define TALVO_SIG_isCompressedInterpolation(M, W, X) M(W, X, bool, isCompressedInterpolation, (), ())

// ---- groups ----
#define TALVO_OPS_LAYER(M, W, X)                                                                        \
    TALVO_SIG_didAccelerate(M, W, X) TALVO_SIG_registerScriptTouchHandler(M, W, X)                     \
    TALVO_SIG_unregisterScriptTouchHandler(M, W, X) TALVO_SIG_isTouchEnabled(M, W, X)                  \
    TALVO_SIG_setTouchEnabled(M, W, X) TALVO_SIG_setTouchMode(M, W, X) TALVO_SIG_getTouchMode(M, W, X) \
    TALVO_SIG_setTouchPriority(M, W, X) TALVO_SIG_getTouchPriority(M, W, X)                            \
    TALVO_SIG_isAccelerometerEnabled(M, W, X) TALVO_SIG_setAccelerometerEnabled(M, W, X)               \
    TALVO_SIG_setAccelerometerInterval(M, W, X) TALVO_SIG_isKeypadEnabled(M, W, X)                     \
    TALVO_SIG_setKeypadEnabled(M, W, X) TALVO_SIG_keyBackClicked(M, W, X) TALVO_SIG_keyMenuClicked(M, W, X)

// ---- base calls, in the order scripts see them ----
#define TALVO_BASES_COLOR_LAYER(M, W, X)                                                          \
    TALVO_SIG_draw(M, W, X) TALVO_SIG_setContentSize(M, W, X) TALVO_SIG_init(M, W, X)            \
    TALVO_SIG_initWithColor_sized(M, W, X) TALVO_SIG_initWithColor_1(M, W, X)                     \
    TALVO_SIG_setOpacityModifyRGB(M, W, X) TALVO_SIG_isOpacityModifyRGB(M, W, X)                  \
    TALVO_SIG_setColor(M, W, X) TALVO_SIG_setOpacity(M, W, X)
// Five rows. The form with the vector follows the two-colour form, so its binding is tried first;
// swapping them would change the order in which overloads are matched.
#define TALVO_BASES_GRADIENT_LAYER(M, W, X)                                                           \
    TALVO_SIG_init(M, W, X) TALVO_SIG_initWithColor_gradient(M, W, X)                                \
    TALVO_SIG_initWithColor_gradientVector(M, W, X) TALVO_SIG_setCompressedInterpolation(M, W, X)    \
    TALVO_SIG_isCompressedInterpolation(M, W, X)

// ---- classes ----
#define TALVO_FORWARDS_Lua__CCLayer(M)                                                   \
    TALVO_SIG_isEqual(M, Lua__CCLayer, CCLayer) TALVO_OPS_NODE_FIRST(M, Lua__CCLayer, CCLayer) \
    TALVO_OPS_LAYER(M, Lua__CCLayer, CCLayer)
// The operations the layer implements itself.
#define TALVO_BASECALLS_Lua__CCLayer(M) \
    TALVO_SIG_init(M, Lua__CCLayer, CCLayer) TALVO_OPS_LAYER(M, Lua__CCLayer, CCLayer)
// Adds up to 118 rows: isEqual, 87 node rows, 16 layer rows and 14 colour rows. init is already
// among the node rows; listing it again would make a callback that declares members declare it
// twice, which C++ rejects.
#define TALVO_FORWARDS_Lua__CCLayerRGBA(M)                                                          \
    TALVO_SIG_isEqual(M, Lua__CCLayerRGBA, CCLayerRGBA) TALVO_OPS_NODE_FIRST(M, Lua__CCLayerRGBA, CCLayerRGBA) \
    TALVO_OPS_LAYER(M, Lua__CCLayerRGBA, CCLayerRGBA) TALVO_OPS_COLOR(M, Lua__CCLayerRGBA, CCLayerRGBA)
// The operations the colour-and-opacity layer implements.
#define TALVO_BASECALLS_Lua__CCLayerRGBA(M) \
    TALVO_SIG_init(M, Lua__CCLayerRGBA, CCLayerRGBA) TALVO_OPS_COLOR(M, Lua__CCLayerRGBA, CCLayerRGBA)
// The groups of CCLayerRGBA plus two initWithColor rows, 120 in all, against nine base calls. A
// forwarded row needs no partner in the base list.
#define TALVO_FORWARDS_Lua__CCLayerColor(M)                                                              \
    TALVO_SIG_isEqual(M, Lua__CCLayerColor, CCLayerColor) TALVO_OPS_NODE_FIRST(M, Lua__CCLayerColor, CCLayerColor) \
    TALVO_OPS_LAYER(M, Lua__CCLayerColor, CCLayerColor) TALVO_OPS_COLOR(M, Lua__CCLayerColor, CCLayerColor)        \
    TALVO_SIG_initWithColor_sized(M, Lua__CCLayerColor, CCLayerColor)                                      \
    TALVO_SIG_initWithColor_1(M, Lua__CCLayerColor, CCLayerColor)
// The operations the colour layer implements itself.
#define TALVO_BASECALLS_Lua__CCLayerColor(M) TALVO_BASES_COLOR_LAYER(M, Lua__CCLayerColor, CCLayerColor)
// No gradient wrapper is ever built: it forwards nothing, and its class
// table has the binding operation and the base calls only.
#define TALVO_FORWARDS_Lua__CCLayerGradient(M)
#define TALVO_BASECALLS_Lua__CCLayerGradient(M) \
    TALVO_BASES_GRADIENT_LAYER(M, Lua__CCLayerGradient, CCLayerGradient)
// The third argument holds the constructor declarations in parentheses, so that it travels as one
// macro argument; the gradient passes an empty pair. W matches the ending of the FORWARDS and
// BASECALLS names, which lets M reach both lists by token pasting.
#define TALVO_WRAPPER_CLASSES_Layer(M)                                                     \
    M(Lua__CCLayer, CCLayer, (Lua__CCLayer();)) M(Lua__CCLayerRGBA, CCLayerRGBA, (Lua__CCLayerRGBA();)) \
    M(Lua__CCLayerColor, CCLayerColor, (Lua__CCLayerColor();)) M(Lua__CCLayerGradient, CCLayerGradient, ())

#endif
