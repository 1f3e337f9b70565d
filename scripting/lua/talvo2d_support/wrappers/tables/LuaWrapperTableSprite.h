/*
 * Lists, as preprocessor rows, the methods of two sprite classes that Lua wrapper classes forward,
 * so that one table can be expanded with different macros. A row hands the macro M the wrapper W,
 * the wrapped class X, the return type, the method name, the parameter list and the argument list.
 * Groups join rows, and the per-class macros at the end fill in W and X and leave M open. Nothing
 * is generated until some M is applied.
 */
#ifndef SCRIPTING_LUA_WRAPPERS_TABLES_LUAWRAPPERTABLESPRITE_H
#define SCRIPTING_LUA_WRAPPERS_TABLES_LUAWRAPPERTABLESPRITE_H
// Wrapper table of the sprite family: sprites and sprite batches.
// This header holds macros only (see wrappers/LuaWrapperTable.h).

#include "wrappers/tables/LuaWrapperTableNode.h"

// ---- rows ----
#define TALVO_SIG_initWithTexture_1(M, W, X) M(W, X, bool, initWithTexture, (CCTexture2D* a0), (a0))
// The number ending a row name in this header counts the overload's parameters. Macros cannot be
// overloaded, so the rows need different names, yet all three hand M the same initWithTexture. An
// M that builds an identifier from the method name alone would build it three times.
#define TALVO_SIG_initWithTexture_2(M, W, X) \
    M(W, X, bool, initWithTexture, (CCTexture2D* a0, const CCRect& a1), (a0, a1))
// Both lists travel in their own parentheses, because a bare comma would split them into further
// macro arguments. M gets six arguments here, the last being (a0, a1, a2), so a method name
// written in front of it makes a complete call.
#define TALVO_SIG_initWithTexture_3(M, W, X) \
    M(W, X, bool, initWithTexture, (CCTexture2D* a0, const CCRect& a1, bool a2), (a0, a1, a2))
#define TALVO_SIG_initWithSpriteFrame(M, W, X) M(W, X, bool, initWithSpriteFrame, (CCSpriteFrame* a0), (a0))
#define TALVO_SIG_initWithSpriteFrameName(M, W, X) M(W, X, bool, initWithSpriteFrameName, (const char* a0), (a0))
#define TALVO_SIG_initWithFile_1(M, W, X) M(W, X, bool, initWithFile, (const char* a0), (a0))
#define TALVO_SIG_initWithFile_2(M, W, X) M(W, X, bool, initWithFile, (const char* a0, const CCRect& a1), (a0, a1))
// C++ lets a void function return a void call, so an M that writes return before the call can
// serve void rows as well.
#define TALVO_SIG_setTexture(M, W, X) M(W, X, void, setTexture, (CCTexture2D* a0), (a0))
// A method without parameters still passes two empty pairs of parentheses, which keeps the count
// of macro arguments at six.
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

// ---- groups ----
// The node operations of a sprite or batch: every first overload plus
// the addChild and removeChild forms the sprite classes implement.
#define TALVO_OPS_NODE_SPRITE(M, W, X)                                                          \
    TALVO_OPS_NODE_A(M, W, X) TALVO_OPS_NODE_B(M, W, X) TALVO_OPS_NODE_ADD23(M, W, X)          \
    TALVO_OPS_NODE_C(M, W, X) TALVO_SIG_removeChild_2(M, W, X) TALVO_SIG_removeChildByTag_1(M, W, X) \
    TALVO_OPS_NODE_D(M, W, X)
// Each row here also stands in TALVO_BASES_SPRITE, so a new operation that is to have a base call
// needs an entry in both lists. Rows follow one another without comma or semicolon, which leaves
// it to M to end what it produces.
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
// What a batch adds to the node operations. The same four rows open TALVO_BASES_BATCH in the same
// order.
#define TALVO_OPS_BATCH_TEXTURE(M, W, X)                                                         \
    TALVO_SIG_getTexture(M, W, X) TALVO_SIG_setTexture(M, W, X) TALVO_SIG_setBlendFunc(M, W, X) \
    TALVO_SIG_getBlendFunc(M, W, X)

// ---- base calls, in the order scripts see them ----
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
// The order of rows matters here, so a new one cannot go just anywhere. The addChild overloads
// stay together, and removeChildByTag_1 is forwarded for a batch but has no row in this list.
#define TALVO_BASES_BATCH(M, W, X)                                                                      \
    TALVO_SIG_getTexture(M, W, X) TALVO_SIG_setTexture(M, W, X) TALVO_SIG_setBlendFunc(M, W, X)       \
    TALVO_SIG_getBlendFunc(M, W, X) TALVO_SIG_visit(M, W, X) TALVO_SIG_addChild_1(M, W, X)            \
    TALVO_OPS_NODE_ADD23(M, W, X) TALVO_SIG_reorderChild(M, W, X) TALVO_SIG_removeChild_2(M, W, X)    \
    TALVO_SIG_removeAllChildrenWithCleanup(M, W, X) TALVO_SIG_sortAllChildren(M, W, X)                \
    TALVO_SIG_draw(M, W, X)

// ---- classes ----
#define TALVO_FORWARDS_Lua__CCSprite(M)                                                          \
    TALVO_SIG_isEqual(M, Lua__CCSprite, CCSprite) TALVO_OPS_NODE_SPRITE(M, Lua__CCSprite, CCSprite) \
    TALVO_OPS_COLOR(M, Lua__CCSprite, CCSprite) TALVO_OPS_SPRITE(M, Lua__CCSprite, CCSprite)
// The operations the sprite implements itself.
#define TALVO_BASECALLS_Lua__CCSprite(M) TALVO_BASES_SPRITE(M, Lua__CCSprite, CCSprite)
// Differs from the sprite's list in two ways: there is no TALVO_OPS_COLOR, and the texture and
// blend group takes the place of TALVO_OPS_SPRITE.
#define TALVO_FORWARDS_Lua__CCSpriteBatchNode(M)                                                 \
    TALVO_SIG_isEqual(M, Lua__CCSpriteBatchNode, CCSpriteBatchNode)                               \
    TALVO_OPS_NODE_SPRITE(M, Lua__CCSpriteBatchNode, CCSpriteBatchNode)                           \
    TALVO_OPS_BATCH_TEXTURE(M, Lua__CCSpriteBatchNode, CCSpriteBatchNode)
// The operations the batch implements itself (init has none).
#define TALVO_BASECALLS_Lua__CCSpriteBatchNode(M) TALVO_BASES_BATCH(M, Lua__CCSpriteBatchNode, CCSpriteBatchNode)
// The constructor declaration is in parentheses with its semicolon inside, so M receives it as one
// argument. The wrapper name is also the ending of the FORWARDS and BASECALLS macros above, so a
// class added here should have both under the same ending.
#define TALVO_WRAPPER_CLASSES_Sprite(M)           \
    M(Lua__CCSprite, CCSprite, (Lua__CCSprite();)) \
    M(Lua__CCSpriteBatchNode, CCSpriteBatchNode, (Lua__CCSpriteBatchNode();))

#endif
