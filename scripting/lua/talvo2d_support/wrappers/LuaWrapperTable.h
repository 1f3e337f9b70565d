#ifndef SCRIPTING_LUA_WRAPPERS_LUAWRAPPERTABLE_H
#define SCRIPTING_LUA_WRAPPERS_LUAWRAPPERTABLE_H
// The one table of the wrapper classes' operations. Each signature is
// written once as TALVO_SIG_<op>(M, W, X), which expands to
//   M(W, X, result, name, (parameters), (arguments))
// for wrapper W of engine class X. The C++ wrappers turn rows into
// forwarding overrides and base calls (LuaWrapperOps.h); the build turns
// the same rows into the package declarations from which the generator
// writes the base calls' bindings (pkg/LuaWrappers.pkg.in). Rows whose
// first parameter is a script function carry a third list, the base
// call's parameters, and expand through M##_H.
//
// This header holds macros only: the build runs it through the C
// preprocessor on its own, without the engine's headers.

// ---- object ----------------------------------------------------------
#define TALVO_SIG_isEqual(M, W, X) M(W, X, bool, isEqual, (const CCObject* a0), (a0))
#define TALVO_SIG_update(M, W, X) M(W, X, void, update, (float a0), (a0))

// ---- node --------------------------------------------------------------
#define TALVO_SIG_init(M, W, X) M(W, X, bool, init, (), ())
#define TALVO_SIG_getFPS(M, W, X) M(W, X, double, getFPS, (), ())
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
#define TALVO_SIG_setPosition_point(M, W, X) M(W, X, void, setPosition, (const CCPoint& a0), (a0))
#define TALVO_SIG_getPosition_point(M, W, X) M(W, X, const CCPoint&, getPosition, (), ())
#define TALVO_SIG_setPosition_xy(M, W, X) M(W, X, void, setPosition, (float a0, float a1), (a0, a1))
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
#define TALVO_SIG_getContentSize(M, W, X) M(W, X, const CCSize&, getContentSize, () const, ())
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
#define TALVO_SIG_setGLServerState(M, W, X) \
    M(W, X, void, setGLServerState, (ccGLServerState a0), (talvo_lua_wrap::GLServerStateArg{a0}))
#define TALVO_SIG_getGLServerState(M, W, X) M(W, X, ccGLServerState, getGLServerState, (), ())
#define TALVO_SIG_ignoreAnchorPointForPosition(M, W, X) M(W, X, void, ignoreAnchorPointForPosition, (bool a0), (a0))
#define TALVO_SIG_isIgnoreAnchorPointForPosition(M, W, X) M(W, X, bool, isIgnoreAnchorPointForPosition, (), ())
#define TALVO_SIG_addChild_1(M, W, X) M(W, X, void, addChild, (CCNode* a0), (a0))
#define TALVO_SIG_addChild_2(M, W, X) M(W, X, void, addChild, (CCNode* a0, int a1), (a0, a1))
#define TALVO_SIG_addChild_3(M, W, X) M(W, X, void, addChild, (CCNode* a0, int a1, int a2), (a0, a1, a2))
#define TALVO_SIG_getChildren(M, W, X) M(W, X, CCArray*, getChildren, (), ())
#define TALVO_SIG_setParent(M, W, X) M(W, X, void, setParent, (CCNode* a0), (a0))
#define TALVO_SIG_getParent(M, W, X) M(W, X, CCNode*, getParent, (), ())
#define TALVO_SIG_removeFromParent(M, W, X) M(W, X, void, removeFromParent, (), ())
#define TALVO_SIG_removeFromParentAndCleanup(M, W, X) M(W, X, void, removeFromParentAndCleanup, (bool a0), (a0))
#define TALVO_SIG_removeChild_1(M, W, X) M(W, X, void, removeChild, (CCNode* a0), (a0))
#define TALVO_SIG_removeChild_2(M, W, X) M(W, X, void, removeChild, (CCNode* a0, bool a1), (a0, a1))
#define TALVO_SIG_removeChildByTag_1(M, W, X) M(W, X, void, removeChildByTag, (int a0), (a0))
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
#define TALVO_SIG_setUserData(M, W, X) M(W, X, void, setUserData, (void* a0), (a0))
#define TALVO_SIG_getUserObject(M, W, X) M(W, X, CCObject*, getUserObject, (), ())
#define TALVO_SIG_setUserObject(M, W, X) M(W, X, void, setUserObject, (CCObject* a0), (a0))
#define TALVO_SIG_getShaderProgram(M, W, X) M(W, X, CCGLProgram*, getShaderProgram, (), ())
#define TALVO_SIG_setShaderProgram(M, W, X) M(W, X, void, setShaderProgram, (CCGLProgram* a0), (a0))
#define TALVO_SIG_getCamera(M, W, X) M(W, X, CCCamera*, getCamera, (), ())
#define TALVO_SIG_isRunning(M, W, X) M(W, X, bool, isRunning, (), ())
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
#define TALVO_SIG_isClicked(M, W, X) M(W, X, bool, isClicked, (CCPoint a0), (a0))

// ---- colour and opacity ----------------------------------------------
#define TALVO_SIG_getOpacity(M, W, X) M(W, X, GLubyte, getOpacity, (), ())
#define TALVO_SIG_getDisplayedOpacity(M, W, X) M(W, X, GLubyte, getDisplayedOpacity, (), ())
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

// ---- layer -------------------------------------------------------------
#define TALVO_SIG_didAccelerate(M, W, X) M(W, X, void, didAccelerate, (CCAcceleration* a0), (a0))
#define TALVO_SIG_registerScriptTouchHandler(M, W, X)                                                \
    M##_H(W, X, void, registerScriptTouchHandler, (int a0, bool a1, int a2, bool a3),           \
          (talvo_lua_wrap::HandlerId{a0}, a1, a2, a3),                                            \
          (LUA_FUNCTION a0, bool a1 = false, int a2 = 0, bool a3 = false))
#define TALVO_SIG_unregisterScriptTouchHandler(M, W, X) M(W, X, void, unregisterScriptTouchHandler, (), ())
#define TALVO_SIG_isTouchEnabled(M, W, X) M(W, X, bool, isTouchEnabled, (), ())
#define TALVO_SIG_setTouchEnabled(M, W, X) M(W, X, void, setTouchEnabled, (bool a0), (a0))
#define TALVO_SIG_setTouchMode(M, W, X) M(W, X, void, setTouchMode, (ccTouchesMode a0), (a0))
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

// ---- colour layer ------------------------------------------------------
#define TALVO_SIG_initWithColor_sized(M, W, X) \
    M(W, X, bool, initWithColor, (const ccColor4B& a0, GLfloat a1, GLfloat a2), (a0, a1, a2))
#define TALVO_SIG_initWithColor_1(M, W, X) M(W, X, bool, initWithColor, (const ccColor4B& a0), (a0))

// ---- gradient layer ------------------------------------------------------
#define TALVO_SIG_initWithColor_gradient(M, W, X) \
    M(W, X, bool, initWithColor, (const ccColor4B& a0, const ccColor4B& a1), (a0, a1))
#define TALVO_SIG_initWithColor_gradientVector(M, W, X) \
    M(W, X, bool, initWithColor, (const ccColor4B& a0, const ccColor4B& a1, const CCPoint& a2), (a0, a1, a2))
#define TALVO_SIG_setCompressedInterpolation(M, W, X) M(W, X, void, setCompressedInterpolation, (bool a0), (a0))
#define TALVO_SIG_isCompressedInterpolation(M, W, X) M(W, X, bool, isCompressedInterpolation, (), ())

// ---- sprite --------------------------------------------------------------
#define TALVO_SIG_initWithTexture_1(M, W, X) M(W, X, bool, initWithTexture, (CCTexture2D* a0), (a0))
#define TALVO_SIG_initWithTexture_2(M, W, X) \
    M(W, X, bool, initWithTexture, (CCTexture2D* a0, const CCRect& a1), (a0, a1))
#define TALVO_SIG_initWithTexture_3(M, W, X) \
    M(W, X, bool, initWithTexture, (CCTexture2D* a0, const CCRect& a1, bool a2), (a0, a1, a2))
#define TALVO_SIG_initWithSpriteFrame(M, W, X) M(W, X, bool, initWithSpriteFrame, (CCSpriteFrame* a0), (a0))
#define TALVO_SIG_initWithSpriteFrameName(M, W, X) M(W, X, bool, initWithSpriteFrameName, (const char* a0), (a0))
#define TALVO_SIG_initWithFile_1(M, W, X) M(W, X, bool, initWithFile, (const char* a0), (a0))
#define TALVO_SIG_initWithFile_2(M, W, X) M(W, X, bool, initWithFile, (const char* a0, const CCRect& a1), (a0, a1))
#define TALVO_SIG_setTexture(M, W, X) M(W, X, void, setTexture, (CCTexture2D* a0), (a0))
#define TALVO_SIG_getTexture(M, W, X) M(W, X, CCTexture2D*, getTexture, (), ())
#define TALVO_SIG_setBlendFunc(M, W, X) M(W, X, void, setBlendFunc, (ccBlendFunc a0), (a0))
#define TALVO_SIG_getBlendFunc(M, W, X) M(W, X, ccBlendFunc, getBlendFunc, (), ())
#define TALVO_SIG_getBatchNode(M, W, X) M(W, X, CCSpriteBatchNode*, getBatchNode, (), ())
#define TALVO_SIG_setBatchNode(M, W, X) M(W, X, void, setBatchNode, (CCSpriteBatchNode* a0), (a0))
#define TALVO_SIG_setTextureRect_1(M, W, X) M(W, X, void, setTextureRect, (const CCRect& a0), (a0))
#define TALVO_SIG_setTextureRect_3(M, W, X) \
    M(W, X, void, setTextureRect, (const CCRect& a0, bool a1, const CCSize& a2), (a0, a1, a2))
#define TALVO_SIG_setVertexRect(M, W, X) M(W, X, void, setVertexRect, (const CCRect& a0), (a0))
#define TALVO_SIG_setDisplayFrame(M, W, X) M(W, X, void, setDisplayFrame, (CCSpriteFrame* a0), (a0))
#define TALVO_SIG_isFrameDisplayed(M, W, X) M(W, X, bool, isFrameDisplayed, (CCSpriteFrame* a0), (a0))
#define TALVO_SIG_displayFrame(M, W, X) M(W, X, CCSpriteFrame*, displayFrame, (), ())
#define TALVO_SIG_setDisplayFrameWithAnimationName(M, W, X) \
    M(W, X, void, setDisplayFrameWithAnimationName, (const char* a0, int a1), (a0, a1))
#define TALVO_SIG_isDirty(M, W, X) M(W, X, bool, isDirty, (), ())
#define TALVO_SIG_setDirty(M, W, X) M(W, X, void, setDirty, (bool a0), (a0))

// The node operations of a sprite or batch: every first overload plus
// the addChild and removeChild forms the sprite classes implement.
#define TALVO_OPS_NODE_SPRITE(M, W, X)                                                          \
    TALVO_OPS_NODE_A(M, W, X) TALVO_OPS_NODE_B(M, W, X) TALVO_OPS_NODE_ADD23(M, W, X)          \
    TALVO_OPS_NODE_C(M, W, X) TALVO_SIG_removeChild_2(M, W, X) TALVO_SIG_removeChildByTag_1(M, W, X) \
    TALVO_OPS_NODE_D(M, W, X)
#define TALVO_OPS_SPRITE(M, W, X)                                                                   \
    TALVO_SIG_initWithTexture_1(M, W, X) TALVO_SIG_initWithTexture_2(M, W, X)                      \
    TALVO_SIG_initWithTexture_3(M, W, X) TALVO_SIG_initWithSpriteFrame(M, W, X)                    \
    TALVO_SIG_initWithSpriteFrameName(M, W, X) TALVO_SIG_initWithFile_1(M, W, X)                   \
    TALVO_SIG_initWithFile_2(M, W, X) TALVO_SIG_setTexture(M, W, X) TALVO_SIG_getTexture(M, W, X)  \
    TALVO_SIG_getBatchNode(M, W, X) TALVO_SIG_setBatchNode(M, W, X) TALVO_SIG_setTextureRect_1(M, W, X) \
    TALVO_SIG_setTextureRect_3(M, W, X) TALVO_SIG_setVertexRect(M, W, X)                           \
    TALVO_SIG_setDisplayFrame(M, W, X) TALVO_SIG_isFrameDisplayed(M, W, X)                         \
    TALVO_SIG_displayFrame(M, W, X) TALVO_SIG_setDisplayFrameWithAnimationName(M, W, X)            \
    TALVO_SIG_isDirty(M, W, X) TALVO_SIG_setDirty(M, W, X)
#define TALVO_OPS_BATCH_TEXTURE(M, W, X)                                                         \
    TALVO_SIG_getTexture(M, W, X) TALVO_SIG_setTexture(M, W, X) TALVO_SIG_setBlendFunc(M, W, X) \
    TALVO_SIG_getBlendFunc(M, W, X)

// ---- groups, in the engine's slot order --------------------------------
// The node operations up to the point forms of setPosition/getPosition.
#define TALVO_OPS_NODE_A(M, W, X)                                                                   \
    TALVO_SIG_update(M, W, X) TALVO_SIG_init(M, W, X) TALVO_SIG_getFPS(M, W, X)                    \
    TALVO_SIG_setFPS(M, W, X) TALVO_SIG_setZOrder(M, W, X) TALVO_SIG_getZOrder(M, W, X)            \
    TALVO_SIG_setVertexZ(M, W, X) TALVO_SIG_getVertexZ(M, W, X) TALVO_SIG_setScaleX(M, W, X)       \
    TALVO_SIG_getScaleX(M, W, X) TALVO_SIG_setScaleY(M, W, X) TALVO_SIG_getScaleY(M, W, X)         \
    TALVO_SIG_setScale(M, W, X) TALVO_SIG_getScale(M, W, X) TALVO_SIG_setPosition_point(M, W, X)   \
    TALVO_SIG_getPosition_point(M, W, X)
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
#define TALVO_OPS_NODE_ADD23(M, W, X) TALVO_SIG_addChild_2(M, W, X) TALVO_SIG_addChild_3(M, W, X)
#define TALVO_OPS_NODE_C(M, W, X)                                                                  \
    TALVO_SIG_getChildren(M, W, X) TALVO_SIG_setParent(M, W, X) TALVO_SIG_getParent(M, W, X)      \
    TALVO_SIG_removeFromParent(M, W, X) TALVO_SIG_removeFromParentAndCleanup(M, W, X)
// From removeAllChildren to getScheduler, and from updateTransform to
// isClicked.
#define TALVO_OPS_NODE_D(M, W, X) TALVO_OPS_NODE_D1(M, W, X) TALVO_OPS_NODE_D2(M, W, X)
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

#define TALVO_OPS_COLOR(M, W, X)                                                                      \
    TALVO_SIG_getOpacity(M, W, X) TALVO_SIG_getDisplayedOpacity(M, W, X) TALVO_SIG_setOpacity(M, W, X) \
    TALVO_SIG_updateDisplayedOpacity(M, W, X) TALVO_SIG_isCascadeOpacityEnabled(M, W, X)              \
    TALVO_SIG_setCascadeOpacityEnabled(M, W, X) TALVO_SIG_getColor(M, W, X)                           \
    TALVO_SIG_getDisplayedColor(M, W, X) TALVO_SIG_setColor(M, W, X)                                  \
    TALVO_SIG_updateDisplayedColor(M, W, X) TALVO_SIG_isCascadeColorEnabled(M, W, X)                  \
    TALVO_SIG_setCascadeColorEnabled(M, W, X) TALVO_SIG_setOpacityModifyRGB(M, W, X)                  \
    TALVO_SIG_isOpacityModifyRGB(M, W, X)

#define TALVO_OPS_LAYER(M, W, X)                                                                        \
    TALVO_SIG_didAccelerate(M, W, X) TALVO_SIG_registerScriptTouchHandler(M, W, X)                     \
    TALVO_SIG_unregisterScriptTouchHandler(M, W, X) TALVO_SIG_isTouchEnabled(M, W, X)                  \
    TALVO_SIG_setTouchEnabled(M, W, X) TALVO_SIG_setTouchMode(M, W, X) TALVO_SIG_getTouchMode(M, W, X) \
    TALVO_SIG_setTouchPriority(M, W, X) TALVO_SIG_getTouchPriority(M, W, X)                            \
    TALVO_SIG_isAccelerometerEnabled(M, W, X) TALVO_SIG_setAccelerometerEnabled(M, W, X)               \
    TALVO_SIG_setAccelerometerInterval(M, W, X) TALVO_SIG_isKeypadEnabled(M, W, X)                     \
    TALVO_SIG_setKeypadEnabled(M, W, X) TALVO_SIG_keyBackClicked(M, W, X) TALVO_SIG_keyMenuClicked(M, W, X)

// ---- base calls of each wrapper, in the order scripts see them ------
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
#define TALVO_BASES_SPRITE(M, W, X)                                                                    \
    TALVO_SIG_init(M, W, X) TALVO_SIG_initWithTexture_1(M, W, X) TALVO_SIG_initWithTexture_2(M, W, X) \
    TALVO_SIG_initWithTexture_3(M, W, X) TALVO_SIG_initWithSpriteFrame(M, W, X)                       \
    TALVO_SIG_initWithSpriteFrameName(M, W, X) TALVO_SIG_initWithFile_1(M, W, X)                      \
    TALVO_SIG_initWithFile_2(M, W, X) TALVO_SIG_setTexture(M, W, X) TALVO_SIG_getTexture(M, W, X)     \
    TALVO_SIG_setScaleX(M, W, X) TALVO_SIG_setScaleY(M, W, X) TALVO_SIG_setPosition_point(M, W, X)   \
    TALVO_SIG_setRotation(M, W, X) TALVO_SIG_setRotationX(M, W, X) TALVO_SIG_setRotationY(M, W, X)   \
    TALVO_SIG_setSkewX(M, W, X) TALVO_SIG_setSkewY(M, W, X) TALVO_SIG_removeChild_2(M, W, X)         \
    TALVO_SIG_removeAllChildrenWithCleanup(M, W, X) TALVO_SIG_reorderChild(M, W, X)                   \
    TALVO_SIG_addChild_1(M, W, X) TALVO_OPS_NODE_ADD23(M, W, X) TALVO_SIG_sortAllChildren(M, W, X)   \
    TALVO_SIG_setScale(M, W, X) TALVO_SIG_setVertexZ(M, W, X) TALVO_SIG_setAnchorPoint(M, W, X)      \
    TALVO_SIG_ignoreAnchorPointForPosition(M, W, X) TALVO_SIG_setVisible(M, W, X)                     \
    TALVO_SIG_draw(M, W, X) TALVO_SIG_setColor(M, W, X) TALVO_SIG_updateDisplayedColor(M, W, X)      \
    TALVO_SIG_setOpacity(M, W, X) TALVO_SIG_setOpacityModifyRGB(M, W, X)                              \
    TALVO_SIG_isOpacityModifyRGB(M, W, X) TALVO_SIG_updateDisplayedOpacity(M, W, X)                   \
    TALVO_SIG_updateTransform(M, W, X) TALVO_SIG_getBatchNode(M, W, X) TALVO_SIG_setBatchNode(M, W, X) \
    TALVO_SIG_setTextureRect_1(M, W, X) TALVO_SIG_setTextureRect_3(M, W, X)                           \
    TALVO_SIG_setVertexRect(M, W, X) TALVO_SIG_setDisplayFrame(M, W, X)                               \
    TALVO_SIG_isFrameDisplayed(M, W, X) TALVO_SIG_displayFrame(M, W, X)                               \
    TALVO_SIG_setDisplayFrameWithAnimationName(M, W, X) TALVO_SIG_isDirty(M, W, X)                    \
    TALVO_SIG_setDirty(M, W, X)
#define TALVO_BASES_BATCH(M, W, X)                                                                      \
    TALVO_SIG_getTexture(M, W, X) TALVO_SIG_setTexture(M, W, X) TALVO_SIG_setBlendFunc(M, W, X)       \
    TALVO_SIG_getBlendFunc(M, W, X) TALVO_SIG_visit(M, W, X) TALVO_SIG_addChild_1(M, W, X)            \
    TALVO_OPS_NODE_ADD23(M, W, X) TALVO_SIG_reorderChild(M, W, X) TALVO_SIG_removeChild_2(M, W, X)    \
    TALVO_SIG_removeAllChildrenWithCleanup(M, W, X) TALVO_SIG_sortAllChildren(M, W, X)                \
    TALVO_SIG_draw(M, W, X)
#define TALVO_BASES_COLOR_LAYER(M, W, X)                                                          \
    TALVO_SIG_draw(M, W, X) TALVO_SIG_setContentSize(M, W, X) TALVO_SIG_init(M, W, X)            \
    TALVO_SIG_initWithColor_sized(M, W, X) TALVO_SIG_initWithColor_1(M, W, X)                     \
    TALVO_SIG_setOpacityModifyRGB(M, W, X) TALVO_SIG_isOpacityModifyRGB(M, W, X)                  \
    TALVO_SIG_setColor(M, W, X) TALVO_SIG_setOpacity(M, W, X)
#define TALVO_BASES_GRADIENT_LAYER(M, W, X)                                                           \
    TALVO_SIG_init(M, W, X) TALVO_SIG_initWithColor_gradient(M, W, X)                                \
    TALVO_SIG_initWithColor_gradientVector(M, W, X) TALVO_SIG_setCompressedInterpolation(M, W, X)    \
    TALVO_SIG_isCompressedInterpolation(M, W, X)

// One list per wrapper class, used by its C++ header and by the package.
#define TALVO_BASECALLS_Lua__CCObject(M) \
    TALVO_SIG_isEqual(M, Lua__CCObject, CCObject) TALVO_SIG_update(M, Lua__CCObject, CCObject)
#define TALVO_BASECALLS_Lua__CCString(M) TALVO_SIG_isEqual(M, Lua__CCString, CCString)
#define TALVO_BASECALLS_Lua__CCNode(M) TALVO_BASES_NODE(M, Lua__CCNode, CCNode)
#define TALVO_BASECALLS_Lua__CCNodeRGBA(M) \
    TALVO_SIG_init(M, Lua__CCNodeRGBA, CCNodeRGBA) TALVO_OPS_COLOR(M, Lua__CCNodeRGBA, CCNodeRGBA)
#define TALVO_BASECALLS_Lua__CCSprite(M) TALVO_BASES_SPRITE(M, Lua__CCSprite, CCSprite)
#define TALVO_BASECALLS_Lua__CCSpriteBatchNode(M) TALVO_BASES_BATCH(M, Lua__CCSpriteBatchNode, CCSpriteBatchNode)
#define TALVO_BASECALLS_Lua__CCLayer(M) \
    TALVO_SIG_init(M, Lua__CCLayer, CCLayer) TALVO_OPS_LAYER(M, Lua__CCLayer, CCLayer)
#define TALVO_BASECALLS_Lua__CCLayerRGBA(M) \
    TALVO_SIG_init(M, Lua__CCLayerRGBA, CCLayerRGBA) TALVO_OPS_COLOR(M, Lua__CCLayerRGBA, CCLayerRGBA)
#define TALVO_BASECALLS_Lua__CCLayerColor(M) TALVO_BASES_COLOR_LAYER(M, Lua__CCLayerColor, CCLayerColor)
#define TALVO_BASECALLS_Lua__CCLayerGradient(M) \
    TALVO_BASES_GRADIENT_LAYER(M, Lua__CCLayerGradient, CCLayerGradient)

// ---- package declarations ----------------------------------------------
// A base call as the generator reads it: a method of the wrapper class
// named after the engine class and the operation.
#define TALVO_PKG_BASE(W, X, R, NAME, PARAMS, ARGS) R X##__##NAME PARAMS;
#define TALVO_PKG_BASE_H(W, X, R, NAME, PARAMS, ARGS, BPARAMS) R X##__##NAME BPARAMS;
// The binding operation, first in every wrapper's class table.
#define TALVO_PKG_SET_INSTANCE void tolua__set_instance(lua_State* L, lua_Object lo);

#endif
