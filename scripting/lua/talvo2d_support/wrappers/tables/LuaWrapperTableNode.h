/*
 * Spells out the node and colour signatures once and arranges them in two orders, one for the
 * methods a wrapper forwards and one for the base calls scripts see. A list passes M, W and X down
 * through its groups to the rows, and each row calls M with the full signature. Rows follow one
 * another without any separator, so M has to supply its own semicolons or braces. Groups are cut
 * where the two orders, or the sets of different wrappers, part ways, which is why some hold just
 * two rows. Moving a row between groups thus affects each list built from them, in other tables
 * too.
 */
#ifndef SCRIPTING_LUA_WRAPPERS_TABLES_LUAWRAPPERTABLENODE_H
#define SCRIPTING_LUA_WRAPPERS_TABLES_LUAWRAPPERTABLENODE_H
// Wrapper table of the node family: nodes and coloured nodes, and the node
// and colour operations the other node families build on.
// This header holds macros only (see wrappers/LuaWrapperTable.h).

#include "wrappers/tables/LuaWrapperTableObject.h"

// ---- rows: node ----
#define TALVO_SIG_init(M, W, X) M(W, X, bool, init, (), ())
#define TALVO_SIG_getFPS(M, W, X) M(W, X, double, getFPS, (), ())
// Takes a float while getFPS returns a double. Rows carry each type exactly: a changed parameter
// type would declare a new overload instead of overriding the engine method, and a changed return
// type would not compile as an override.
#define TALVO_SIG_setFPS(M, W, X) M(W, X, void, setFPS, (float a0), (a0))
#define TALVO_SIG_setZOrder(M, W, X) M(W, X, void, setZOrder, (int a0), (a0))
#define TALVO_SIG_getZOrder(M, W, X) M(W, X, int, getZOrder, (), ())
#define TALVO_SIG_setVertexZ(M, W, X) M(W, X, void, setVertexZ, (float a0), (a0))
#define TALVO_SIG_getVertexZ(M, W, X) M(W, X, float, getVertexZ, (), ())
#define TALVO_SIG_setScaleX(M, W, X) M(W, X, void, setScaleX, (float a0), (a0))
#define TALVO_SIG_getScaleX(M, W, X) M(W, X, float, getScaleX, (), ())
#define TALVO_SIG_setScaleY(M, W, X) M(W, X, void, setScaleY, (float a0), (a0))
#define TALVO_SIG_getScaleY(M, W, X) M(W, X, float, getScaleY, (), ())
#define TALVO_SIG_setScale(M, W, X) M(W, X, void, setScale, (float a0), (a0))
#define TALVO_SIG_getScale(M, W, X) M(W, X, float, getScale, (), ())
// The suffix _point belongs to the macro name only; the method declared and called is the fourth
// argument, setPosition. Two rows with that name can coexist because one takes a CCPoint and the
// other two floats.
#define TALVO_SIG_setPosition_point(M, W, X) M(W, X, void, setPosition, (const CCPoint& a0), (a0))
// Returns a reference, as do the anchor point, content size and colour getters. Code generated
// from such a row has to return something that outlives the call; a reference to a local CCPoint
// would dangle as soon as the method returns.
#define TALVO_SIG_getPosition_point(M, W, X) M(W, X, const CCPoint&, getPosition, (), ())
#define TALVO_SIG_setPosition_xy(M, W, X) M(W, X, void, setPosition, (float a0, float a1), (a0, a1))
// Returns nothing: the coordinates come back through the two float pointers, which the row passes
// on unchanged. A forwarded call therefore hands over addresses rather than numbers, unlike the
// setter above, and the caller has to provide storage for both.
#define TALVO_SIG_getPosition_xy(M, W, X) M(W, X, void, getPosition, (float* a0, float* a1), (a0, a1))
#define TALVO_SIG_setPositionX(M, W, X) M(W, X, void, setPositionX, (float a0), (a0))
#define TALVO_SIG_getPositionX(M, W, X) M(W, X, float, getPositionX, (), ())
#define TALVO_SIG_setPositionY(M, W, X) M(W, X, void, setPositionY, (float a0), (a0))
#define TALVO_SIG_getPositionY(M, W, X) M(W, X, float, getPositionY, (), ())
#define TALVO_SIG_setSkewX(M, W, X) M(W, X, void, setSkewX, (float a0), (a0))
#define TALVO_SIG_getSkewX(M, W, X) M(W, X, float, getSkewX, (), ())
#define TALVO_SIG_setSkewY(M, W, X) M(W, X, void, setSkewY, (float a0), (a0))
#define TALVO_SIG_getSkewY(M, W, X) M(W, X, float, getSkewY, (), ())
#define TALVO_SIG_setAnchorPoint(M, W, X) M(W, X, void, setAnchorPoint, (const CCPoint& a0), (a0))
#define TALVO_SIG_getAnchorPoint(M, W, X) M(W, X, const CCPoint&, getAnchorPoint, (), ())
#define TALVO_SIG_getAnchorPointInPoints(M, W, X) M(W, X, const CCPoint&, getAnchorPointInPoints, (), ())
#define TALVO_SIG_setContentSize(M, W, X) M(W, X, void, setContentSize, (const CCSize& a0), (a0))
// The fifth argument is everything that follows the method name, so a trailing const fits in after
// the parentheses. getTag is written the same way. Dropping the const would declare a different
// method, and calls through the engine class would no longer reach the wrapper's version. A
// callback must therefore paste this argument whole, directly after the name, and not treat it as
// a bare parenthesised list.
#define TALVO_SIG_getContentSize(M, W, X) M(W, X, const CCSize&, getContentSize, () const, ())
// Returns the rectangle by value, so the result may be built inside the call, unlike the reference
// getters around it.
#define TALVO_SIG_getTouchableRect(M, W, X) M(W, X, CCRect, getTouchableRect, (), ())
#define TALVO_SIG_setVisible(M, W, X) M(W, X, void, setVisible, (bool a0), (a0))
#define TALVO_SIG_isVisible(M, W, X) M(W, X, bool, isVisible, (), ())
#define TALVO_SIG_setRotation(M, W, X) M(W, X, void, setRotation, (float a0), (a0))
#define TALVO_SIG_getRotation(M, W, X) M(W, X, float, getRotation, (), ())
#define TALVO_SIG_setRotationX(M, W, X) M(W, X, void, setRotationX, (float a0), (a0))
#define TALVO_SIG_getRotationX(M, W, X) M(W, X, float, getRotationX, (), ())
#define TALVO_SIG_setRotationY(M, W, X) M(W, X, void, setRotationY, (float a0), (a0))
#define TALVO_SIG_getRotationY(M, W, X) M(W, X, float, getRotationY, (), ())
#define TALVO_SIG_setOrderOfArrival(M, W, X) M(W, X, void, setOrderOfArrival, (unsigned int a0), (a0))
#define TALVO_SIG_getOrderOfArrival(M, W, X) M(W, X, unsigned int, getOrderOfArrival, (), ())
// The parameter stays a plain ccGLServerState, but the argument is wrapped in GLServerStateArg.
// The signature thus still matches the engine method, while the code that receives the argument
// sees a distinct type and can handle it separately from other enums. getGLServerState has no such
// wrapping, since it takes no argument.
#define TALVO_SIG_setGLServerState(M, W, X) \
    M(W, X, void, setGLServerState, (ccGLServerState a0), (talvo_lua_wrap::GLServerStateArg{a0}))
#define TALVO_SIG_getGLServerState(M, W, X) M(W, X, ccGLServerState, getGLServerState, (), ())
#define TALVO_SIG_ignoreAnchorPointForPosition(M, W, X) M(W, X, void, ignoreAnchorPointForPosition, (bool a0), (a0))
#define TALVO_SIG_isIgnoreAnchorPointForPosition(M, W, X) M(W, X, bool, isIgnoreAnchorPointForPosition, (), ())
#define TALVO_SIG_addChild_1(M, W, X) M(W, X, void, addChild, (CCNode* a0), (a0))
#define TALVO_SIG_addChild_2(M, W, X) M(W, X, void, addChild, (CCNode* a0, int a1), (a0, a1))
// The suffixes _1 to _3 give the number of arguments. The one-argument form sits in
// TALVO_OPS_NODE_B and the other two in TALVO_OPS_NODE_ADD23, so a list can take the first without
// the rest.
#define TALVO_SIG_addChild_3(M, W, X) M(W, X, void, addChild, (CCNode* a0, int a1, int a2), (a0, a1, a2))
#define TALVO_SIG_getChildren(M, W, X) M(W, X, CCArray*, getChildren, (), ())
#define TALVO_SIG_setParent(M, W, X) M(W, X, void, setParent, (CCNode* a0), (a0))
#define TALVO_SIG_getParent(M, W, X) M(W, X, CCNode*, getParent, (), ())
#define TALVO_SIG_removeFromParent(M, W, X) M(W, X, void, removeFromParent, (), ())
#define TALVO_SIG_removeFromParentAndCleanup(M, W, X) M(W, X, void, removeFromParentAndCleanup, (bool a0), (a0))
#define TALVO_SIG_removeChild_1(M, W, X) M(W, X, void, removeChild, (CCNode* a0), (a0))
#define TALVO_SIG_removeChild_2(M, W, X) M(W, X, void, removeChild, (CCNode* a0, bool a1), (a0, a1))
#define TALVO_SIG_removeChildByTag_1(M, W, X) M(W, X, void, removeChildByTag, (int a0), (a0))
// Kept outside the groups, like the three other removeChild and removeChildByTag rows, so that
// each list names just the overloads it wants. TALVO_OPS_NODE_FIRST, for example, takes both
// one-argument forms and neither form with the extra bool.
#define TALVO_SIG_removeChildByTag_2(M, W, X) M(W, X, void, removeChildByTag, (int a0, bool a1), (a0, a1))
#define TALVO_SIG_removeAllChildren(M, W, X) M(W, X, void, removeAllChildren, (), ())
#define TALVO_SIG_removeAllChildrenWithCleanup(M, W, X) M(W, X, void, removeAllChildrenWithCleanup, (bool a0), (a0))
#define TALVO_SIG_reorderChild(M, W, X) M(W, X, void, reorderChild, (CCNode* a0, int a1), (a0, a1))
#define TALVO_SIG_sortAllChildren(M, W, X) M(W, X, void, sortAllChildren, (), ())
#define TALVO_SIG_getGrid(M, W, X) M(W, X, CCGridBase*, getGrid, (), ())
#define TALVO_SIG_setGrid(M, W, X) M(W, X, void, setGrid, (CCGridBase* a0), (a0))
#define TALVO_SIG_getTag(M, W, X) M(W, X, int, getTag, () const, ())
#define TALVO_SIG_setTag(M, W, X) M(W, X, void, setTag, (int a0), (a0))
#define TALVO_SIG_getUserData(M, W, X) M(W, X, void*, getUserData, (), ())
// Passes an untyped pointer: the signature says nothing about what it points to or who frees it,
// in contrast to setUserObject, which takes a CCObject.
#define TALVO_SIG_setUserData(M, W, X) M(W, X, void, setUserData, (void* a0), (a0))
#define TALVO_SIG_getUserObject(M, W, X) M(W, X, CCObject*, getUserObject, (), ())
#define TALVO_SIG_setUserObject(M, W, X) M(W, X, void, setUserObject, (CCObject* a0), (a0))
#define TALVO_SIG_getShaderProgram(M, W, X) M(W, X, CCGLProgram*, getShaderProgram, (), ())
#define TALVO_SIG_setShaderProgram(M, W, X) M(W, X, void, setShaderProgram, (CCGLProgram* a0), (a0))
#define TALVO_SIG_getCamera(M, W, X) M(W, X, CCCamera*, getCamera, (), ())
#define TALVO_SIG_isRunning(M, W, X) M(W, X, bool, isRunning, (), ())
// A handler row like registerScriptTouchHandler in the layer table: it calls M##_H, so the
// callback needs a companion of that name. The engine signature takes an int, the forwarded
// argument is that int tagged as HandlerId, and the last argument is the signature with
// LUA_FUNCTION in its place. Since the row sits in TALVO_OPS_NODE_D1, which both the full and the
// first-overload node sets include, a callback without the _H form fails on either of them.
#define TALVO_SIG_registerScriptHandler(M, W, X)                                              \
    M##_H(W, X, void, registerScriptHandler, (int a0), (talvo_lua_wrap::HandlerId{a0}), \
          (LUA_FUNCTION a0))
#define TALVO_SIG_unregisterScriptHandler(M, W, X) M(W, X, void, unregisterScriptHandler, (), ())
#define TALVO_SIG_cleanup(M, W, X) M(W, X, void, cleanup, (), ())
#define TALVO_SIG_draw(M, W, X) M(W, X, void, draw, (), ())
#define TALVO_SIG_visit(M, W, X) M(W, X, void, visit, (), ())
#define TALVO_SIG_checkStatus(M, W, X) M(W, X, void, checkStatus, (), ())
#define TALVO_SIG_setActionManager(M, W, X) M(W, X, void, setActionManager, (CCActionManager* a0), (a0))
#define TALVO_SIG_getActionManager(M, W, X) M(W, X, CCActionManager*, getActionManager, (), ())
#define TALVO_SIG_setScheduler(M, W, X) M(W, X, void, setScheduler, (CCScheduler* a0), (a0))
#define TALVO_SIG_getScheduler(M, W, X) M(W, X, CCScheduler*, getScheduler, (), ())
#define TALVO_SIG_updateTransform(M, W, X) M(W, X, void, updateTransform, (), ())
#define TALVO_SIG_nodeToParentTransform(M, W, X) M(W, X, CCAffineTransform, nodeToParentTransform, (), ())
#define TALVO_SIG_parentToNodeTransform(M, W, X) M(W, X, CCAffineTransform, parentToNodeTransform, (), ())
#define TALVO_SIG_nodeToWorldTransform(M, W, X) M(W, X, CCAffineTransform, nodeToWorldTransform, (), ())
#define TALVO_SIG_worldToNodeTransform(M, W, X) M(W, X, CCAffineTransform, worldToNodeTransform, (), ())
#define TALVO_SIG_addComponent(M, W, X) M(W, X, bool, addComponent, (CCComponent* a0), (a0))
#define TALVO_SIG_removeComponent(M, W, X) M(W, X, bool, removeComponent, (const char* a0), (a0))
#define TALVO_SIG_removeAllComponents(M, W, X) M(W, X, void, removeAllComponents, (), ())
// Takes the point by value, unlike setPosition and setAnchorPoint, which take a const reference.
// The difference is part of the signature and has to stay for an override to match.
#define TALVO_SIG_isClicked(M, W, X) M(W, X, bool, isClicked, (CCPoint a0), (a0))

// ---- rows: colour and opacity ----
#define TALVO_SIG_getOpacity(M, W, X) M(W, X, GLubyte, getOpacity, (), ())
#define TALVO_SIG_getDisplayedOpacity(M, W, X) M(W, X, GLubyte, getDisplayedOpacity, (), ())
// GLubyte is an unsigned 8-bit type, so opacity runs from 0 to 255. A larger integer converted to
// it wraps: 300 becomes 300 - 256 = 44, which is more transparent rather than clamped to opaque.
#define TALVO_SIG_setOpacity(M, W, X) M(W, X, void, setOpacity, (GLubyte a0), (a0))
#define TALVO_SIG_updateDisplayedOpacity(M, W, X) M(W, X, void, updateDisplayedOpacity, (GLubyte a0), (a0))
#define TALVO_SIG_isCascadeOpacityEnabled(M, W, X) M(W, X, bool, isCascadeOpacityEnabled, (), ())
#define TALVO_SIG_setCascadeOpacityEnabled(M, W, X) M(W, X, void, setCascadeOpacityEnabled, (bool a0), (a0))
#define TALVO_SIG_getColor(M, W, X) M(W, X, const ccColor3B&, getColor, (), ())
#define TALVO_SIG_getDisplayedColor(M, W, X) M(W, X, const ccColor3B&, getDisplayedColor, (), ())
#define TALVO_SIG_setColor(M, W, X) M(W, X, void, setColor, (const ccColor3B& a0), (a0))
#define TALVO_SIG_updateDisplayedColor(M, W, X) M(W, X, void, updateDisplayedColor, (const ccColor3B& a0), (a0))
#define TALVO_SIG_isCascadeColorEnabled(M, W, X) M(W, X, bool, isCascadeColorEnabled, (), ())
#define TALVO_SIG_setCascadeColorEnabled(M, W, X) M(W, X, void, setCascadeColorEnabled, (bool a0), (a0))
#define TALVO_SIG_setOpacityModifyRGB(M, W, X) M(W, X, void, setOpacityModifyRGB, (bool a0), (a0))
#define TALVO_SIG_isOpacityModifyRGB(M, W, X) M(W, X, bool, isOpacityModifyRGB, (), ())

// ---- groups, in the engine's slot order ----
// The node operations up to the point forms of setPosition/getPosition.
#define TALVO_OPS_NODE_A(M, W, X)                                                                   \
    TALVO_SIG_update(M, W, X) TALVO_SIG_init(M, W, X) TALVO_SIG_getFPS(M, W, X)                    \
    TALVO_SIG_setFPS(M, W, X) TALVO_SIG_setZOrder(M, W, X) TALVO_SIG_getZOrder(M, W, X)            \
    TALVO_SIG_setVertexZ(M, W, X) TALVO_SIG_getVertexZ(M, W, X) TALVO_SIG_setScaleX(M, W, X)       \
    TALVO_SIG_getScaleX(M, W, X) TALVO_SIG_setScaleY(M, W, X) TALVO_SIG_getScaleY(M, W, X)         \
    TALVO_SIG_setScale(M, W, X) TALVO_SIG_getScale(M, W, X) TALVO_SIG_setPosition_point(M, W, X)   \
    TALVO_SIG_getPosition_point(M, W, X)
// Separate from group A because TALVO_OPS_NODE_ALL and TALVO_BASES_NODE want these two forms right
// after the point forms, while TALVO_OPS_NODE_FIRST goes straight from A to B and leaves them out.
#define TALVO_OPS_NODE_XY(M, W, X) TALVO_SIG_setPosition_xy(M, W, X) TALVO_SIG_getPosition_xy(M, W, X)
// From setPositionX to the one-argument addChild.
#define TALVO_OPS_NODE_B(M, W, X)                                                                    \
    TALVO_SIG_setPositionX(M, W, X) TALVO_SIG_getPositionX(M, W, X) TALVO_SIG_setPositionY(M, W, X) \
    TALVO_SIG_getPositionY(M, W, X) TALVO_SIG_setSkewX(M, W, X) TALVO_SIG_getSkewX(M, W, X)         \
    TALVO_SIG_setSkewY(M, W, X) TALVO_SIG_getSkewY(M, W, X) TALVO_SIG_setAnchorPoint(M, W, X)       \
    TALVO_SIG_getAnchorPoint(M, W, X) TALVO_SIG_getAnchorPointInPoints(M, W, X)                      \
    TALVO_SIG_setContentSize(M, W, X) TALVO_SIG_getContentSize(M, W, X)                              \
    TALVO_SIG_getTouchableRect(M, W, X) TALVO_SIG_setVisible(M, W, X) TALVO_SIG_isVisible(M, W, X)  \
    TALVO_SIG_setRotation(M, W, X) TALVO_SIG_getRotation(M, W, X) TALVO_SIG_setRotationX(M, W, X)   \
    TALVO_SIG_getRotationX(M, W, X) TALVO_SIG_setRotationY(M, W, X) TALVO_SIG_getRotationY(M, W, X) \
    TALVO_SIG_setOrderOfArrival(M, W, X) TALVO_SIG_getOrderOfArrival(M, W, X)                        \
    TALVO_SIG_setGLServerState(M, W, X) TALVO_SIG_getGLServerState(M, W, X)                          \
    TALVO_SIG_ignoreAnchorPointForPosition(M, W, X) TALVO_SIG_isIgnoreAnchorPointForPosition(M, W, X) \
    TALVO_SIG_addChild_1(M, W, X)
// The addChild forms that TALVO_OPS_NODE_FIRST skips. In C++ a class that declares one addChild
// hides the inherited ones of the same name, so on a wrapper built from that set the longer forms
// are reached through a base class pointer or a qualified call.
#define TALVO_OPS_NODE_ADD23(M, W, X) TALVO_SIG_addChild_2(M, W, X) TALVO_SIG_addChild_3(M, W, X)
// Ends before the removeChild rows, because the full set follows it with four of them and the
// first-overload set with only two.
#define TALVO_OPS_NODE_C(M, W, X)                                                                  \
    TALVO_SIG_getChildren(M, W, X) TALVO_SIG_setParent(M, W, X) TALVO_SIG_getParent(M, W, X)      \
    TALVO_SIG_removeFromParent(M, W, X) TALVO_SIG_removeFromParentAndCleanup(M, W, X)
// From removeAllChildren to getScheduler, and from updateTransform to
// isClicked.
#define TALVO_OPS_NODE_D(M, W, X) TALVO_OPS_NODE_D1(M, W, X) TALVO_OPS_NODE_D2(M, W, X)
// Holds 26 rows and is split from D2 for the sake of one row: TALVO_BASES_NODE puts update between
// the two halves, whereas the forwarded sets have update at the very front, in group A. That is
// also why TALVO_BASES_NODE writes out the rest of group A by hand; using the group there would
// list update twice.
#define TALVO_OPS_NODE_D1(M, W, X)                                                                      \
    TALVO_SIG_removeAllChildren(M, W, X) TALVO_SIG_removeAllChildrenWithCleanup(M, W, X)               \
    TALVO_SIG_reorderChild(M, W, X) TALVO_SIG_sortAllChildren(M, W, X) TALVO_SIG_getGrid(M, W, X)      \
    TALVO_SIG_setGrid(M, W, X) TALVO_SIG_getTag(M, W, X) TALVO_SIG_setTag(M, W, X)                     \
    TALVO_SIG_getUserData(M, W, X) TALVO_SIG_setUserData(M, W, X) TALVO_SIG_getUserObject(M, W, X)     \
    TALVO_SIG_setUserObject(M, W, X) TALVO_SIG_getShaderProgram(M, W, X)                               \
    TALVO_SIG_setShaderProgram(M, W, X) TALVO_SIG_getCamera(M, W, X) TALVO_SIG_isRunning(M, W, X)      \
    TALVO_SIG_registerScriptHandler(M, W, X) TALVO_SIG_unregisterScriptHandler(M, W, X)                \
    TALVO_SIG_cleanup(M, W, X) TALVO_SIG_draw(M, W, X) TALVO_SIG_visit(M, W, X)                        \
    TALVO_SIG_checkStatus(M, W, X) TALVO_SIG_setActionManager(M, W, X)                                 \
    TALVO_SIG_getActionManager(M, W, X) TALVO_SIG_setScheduler(M, W, X) TALVO_SIG_getScheduler(M, W, X)
// The last nine rows of a node set. With these the full set comes to 16 + 2 + 29 + 2 + 5 + 4 + 26
// + 9 = 93 rows, and the first-overload set to 87, the six longer overloads being left out.
#define TALVO_OPS_NODE_D2(M, W, X)                                                                      \
    TALVO_SIG_updateTransform(M, W, X) TALVO_SIG_nodeToParentTransform(M, W, X)                        \
    TALVO_SIG_parentToNodeTransform(M, W, X) TALVO_SIG_nodeToWorldTransform(M, W, X)                   \
    TALVO_SIG_worldToNodeTransform(M, W, X) TALVO_SIG_addComponent(M, W, X)                            \
    TALVO_SIG_removeComponent(M, W, X) TALVO_SIG_removeAllComponents(M, W, X) TALVO_SIG_isClicked(M, W, X)
// Every node operation with every overload (the node wrapper's set,
// isEqual aside).
#define TALVO_OPS_NODE_ALL(M, W, X)                                                              \
    TALVO_OPS_NODE_A(M, W, X) TALVO_OPS_NODE_XY(M, W, X) TALVO_OPS_NODE_B(M, W, X)              \
    TALVO_OPS_NODE_ADD23(M, W, X) TALVO_OPS_NODE_C(M, W, X) TALVO_SIG_removeChild_1(M, W, X)    \
    TALVO_SIG_removeChild_2(M, W, X) TALVO_SIG_removeChildByTag_1(M, W, X)                       \
    TALVO_SIG_removeChildByTag_2(M, W, X) TALVO_OPS_NODE_D(M, W, X)
// The first overload of each name only: the set of a wrapper whose
// engine class inherits the node operations.
#define TALVO_OPS_NODE_FIRST(M, W, X)                                                            \
    TALVO_OPS_NODE_A(M, W, X) TALVO_OPS_NODE_B(M, W, X) TALVO_OPS_NODE_C(M, W, X)              \
    TALVO_SIG_removeChild_1(M, W, X) TALVO_SIG_removeChildByTag_1(M, W, X) TALVO_OPS_NODE_D(M, W, X)
// Fourteen rows that serve as forwarded methods and, for the coloured node and the
// colour-and-opacity layer, as base calls too. A row added here therefore appears in both roles
// for those classes, and the engine class passed as X has to have the method. init is not
// included; the base lists name it themselves.
#define TALVO_OPS_COLOR(M, W, X)                                                                      \
    TALVO_SIG_getOpacity(M, W, X) TALVO_SIG_getDisplayedOpacity(M, W, X) TALVO_SIG_setOpacity(M, W, X) \
    TALVO_SIG_updateDisplayedOpacity(M, W, X) TALVO_SIG_isCascadeOpacityEnabled(M, W, X)              \
    TALVO_SIG_setCascadeOpacityEnabled(M, W, X) TALVO_SIG_getColor(M, W, X)                           \
    TALVO_SIG_getDisplayedColor(M, W, X) TALVO_SIG_setColor(M, W, X)                                  \
    TALVO_SIG_updateDisplayedColor(M, W, X) TALVO_SIG_isCascadeColorEnabled(M, W, X)                  \
    TALVO_SIG_setCascadeColorEnabled(M, W, X) TALVO_SIG_setOpacityModifyRGB(M, W, X)                  \
    TALVO_SIG_isOpacityModifyRGB(M, W, X)

// ---- base calls, in the order scripts see them ----
// Overloads of one name are listed in declaration order: the binding of
// the last one is tried first.
#define TALVO_BASES_NODE(M, W, X)                                                                    \
    TALVO_SIG_init(M, W, X) TALVO_SIG_getFPS(M, W, X) TALVO_SIG_setFPS(M, W, X)                    \
    TALVO_SIG_setZOrder(M, W, X) TALVO_SIG_getZOrder(M, W, X) TALVO_SIG_setVertexZ(M, W, X)        \
    TALVO_SIG_getVertexZ(M, W, X) TALVO_SIG_setScaleX(M, W, X) TALVO_SIG_getScaleX(M, W, X)        \
    TALVO_SIG_setScaleY(M, W, X) TALVO_SIG_getScaleY(M, W, X) TALVO_SIG_setScale(M, W, X)          \
    TALVO_SIG_getScale(M, W, X) TALVO_SIG_setPosition_point(M, W, X)                               \
    TALVO_SIG_getPosition_point(M, W, X) TALVO_OPS_NODE_XY(M, W, X) TALVO_OPS_NODE_B(M, W, X)     \
    TALVO_OPS_NODE_ADD23(M, W, X) TALVO_OPS_NODE_C(M, W, X) TALVO_SIG_removeChild_1(M, W, X)       \
    TALVO_SIG_removeChild_2(M, W, X) TALVO_SIG_removeChildByTag_1(M, W, X)                          \
    TALVO_SIG_removeChildByTag_2(M, W, X) TALVO_OPS_NODE_D1(M, W, X) TALVO_SIG_update(M, W, X)     \
    TALVO_OPS_NODE_D2(M, W, X)

// ---- classes ----
#define TALVO_FORWARDS_Lua__CCNode(M) \
    TALVO_SIG_isEqual(M, Lua__CCNode, CCNode) TALVO_OPS_NODE_ALL(M, Lua__CCNode, CCNode)
// Every forwarded operation but isEqual.
#define TALVO_BASECALLS_Lua__CCNode(M) TALVO_BASES_NODE(M, Lua__CCNode, CCNode)
// Forwards 102 rows: isEqual, 87 node rows and 14 colour rows. Its base list has only 15, init and
// the colour rows, so the other node operations are forwarded without a base call of their own
// under this class.
#define TALVO_FORWARDS_Lua__CCNodeRGBA(M)                                                        \
    TALVO_SIG_isEqual(M, Lua__CCNodeRGBA, CCNodeRGBA) TALVO_OPS_NODE_FIRST(M, Lua__CCNodeRGBA, CCNodeRGBA) \
    TALVO_OPS_COLOR(M, Lua__CCNodeRGBA, CCNodeRGBA)
// The operations the coloured node implements itself.
#define TALVO_BASECALLS_Lua__CCNodeRGBA(M) \
    TALVO_SIG_init(M, Lua__CCNodeRGBA, CCNodeRGBA) TALVO_OPS_COLOR(M, Lua__CCNodeRGBA, CCNodeRGBA)
// Each entry gives the wrapper, its engine class and the constructor declarations, each ending in
// its own semicolon. A class needs three things to take part: a FORWARDS list and a BASECALLS list
// whose names end in the wrapper name, and an entry here. M must not expand
// TALVO_WRAPPER_CLASSES_Node again, because the preprocessor leaves a macro unexpanded inside its
// own expansion.
#define TALVO_WRAPPER_CLASSES_Node(M) \
    M(Lua__CCNode, CCNode, (Lua__CCNode();)) M(Lua__CCNodeRGBA, CCNodeRGBA, (Lua__CCNodeRGBA();))

#endif
