#ifndef ZUZAV_SWFPLAYER_NODE_ZUZAVNODE_H
#define ZUZAV_SWFPLAYER_NODE_ZUZAVNODE_H

// The scene-graph node that plays one SWF movie: a sprite whose own quad
// is never drawn; its draw has the movie display itself with the engine's
// current matrices. Touches reach the movie as its mouse, slides and
// gestures as calls of functions the movie registered, and the movie
// reaches the package's Lua side through callLua.

#include "gesture_dispatcher/CCLuaGestureDelegate.h"
#include "script/swfplayer_value.h"
#include "sprite_nodes/CCSprite.h"
#include "touch_dispatcher/CCTouchDelegate.h"

struct lua_State;
namespace talvo_lua {
class ValueCrossing;
}

namespace talvo2d {
class CCString;
}

namespace swfplayer {
class player;
struct fn_call;
typedef void (*as_c_function_ptr)(const fn_call& fn);
}

class ZUZAVNode_imp;

// The value of the "event" member of every gesture object and the name of
// the movie function that receives gestures.
extern const char* const KGestureEvent;

class ZUZAVNode : public talvo2d::CCSprite, public talvo2d::CCTouchDelegate, public talvo2d::CCLuaGestureDelegate {
public:
    ZUZAVNode();
    ~ZUZAVNode() override;
    void heldObjects(talvo2d::CCHeldObjects& held) override;

    // Creation and loading.
    static ZUZAVNode* create(const char* file);
    bool initWithSWFFile(const char* file);

    // Movie access.
    swfplayer::player* getPlayer();
    talvo2d::CCString* movieName();
    void setMovieName(const char* name);
    void seResDir(const char* dir);
    void registerBuiltinMember(const char* name, swfplayer::as_c_function_ptr function);
    void reloadShader();
    double getFPS() override;
    virtual void setFPS(double fps);
    using talvo2d::CCNode::setFPS;
    void setNodeStatus();

    // Playback.
    void runAction();
    void stopAction();
    bool Runing() const { return m_bRunning; }
    void setRepeat(bool repeat) { m_bRepeat = repeat; }
    bool getRepeat() const { return m_bRepeat; }
    void setNextAction(ZUZAVNode* next);
    void addFrameListener(int frame, talvo2d::CCObject* target, talvo2d::SEL_CallFuncO selector);
    void setGrouped(bool grouped) { m_bGrouped = grouped; }
    bool getGrouped() const { return m_bGrouped; }
    using talvo2d::CCNode::runAction;
    using talvo2d::CCNode::stopAction;

    // Frame.
    void update(float dt) override;
    void draw() override;
    void onEnter() override;
    void onExit() override;

    // Transform and coordinate mapping.
    void setScale(float scale) override;
    float getScale() override;
    float scale();
    float scaleX() const { return m_scaleX; }
    float scaleY() const { return m_scaleY; }
    void setScaleX(float scaleX) override;
    void setScaleY(float scaleY) override;
    void setPosition(const talvo2d::CCPoint& position) override;
    using talvo2d::CCSprite::setPosition;
    float getPositionX() override;
    float getPositionY() override;
    void setRotation(float rotation) override;
    float getRotation() override;
    void setAnchorPoint(const talvo2d::CCPoint& point) override;
    const talvo2d::CCPoint& getAnchorPoint() override;
    void setFlipX(bool flag);
    void setFlipY(bool flag);
    void setFlashPosition(float x, float y);
    void setFlashScale(float scale);
    void setFlashRotation(float rotation);
    talvo2d::CCRect getTouchableRect() override;
    void resetPosition();
    void calOffsetCoords(float& x, float& y, float scale);
    talvo2d::CCPoint getSwfCoord(talvo2d::CCPoint point);

    // Input.
    bool ccTouchBegan(talvo2d::CCTouch* touch, talvo2d::CCEvent* event) override;
    void ccTouchMoved(talvo2d::CCTouch* touch, talvo2d::CCEvent* event) override;
    void ccTouchEnded(talvo2d::CCTouch* touch, talvo2d::CCEvent* event) override;
    bool nodeTouchBegan(talvo2d::CCTouch* touch) override;
    bool nodeTouchMoved(talvo2d::CCTouch* touch) override;
    bool nodeTouchEnded(talvo2d::CCTouch* touch) override;
    bool nodeTouchesBegan(talvo2d::CCSet* touches) override;
    bool nodeTouchesMoved(talvo2d::CCSet* touches) override;
    bool nodeTouchesEnded(talvo2d::CCSet* touches) override;
    bool luaTouchBegan(float x, float y);
    bool luaTouchMoved(float x, float y);
    bool luaTouchEnded(float x, float y);
    bool luaTouchCancelled(float x, float y);
    bool luaSlideScreen(float offset_x, float offset_y);
    bool luaOnDown(float x, float y) override;
    bool luaOnFling(float x1, float y1, float x2, float y2, float velocityX, float velocityY) override;
    void luaOnLongPress(float x, float y) override;
    bool luaOnScroll(float x1, float y1, float x2, float y2, float distanceX, float distanceY) override;
    void luaOnShowPress(float x, float y) override;
    bool luaOnSingleTapUp(float x, float y) override;
    // Mouse records waiting for the next update.
    unsigned int queuedTouchCount() const;

    // Scripts.
    static void registerASCallLuaScriptHandler(int handler);
    static void unregisterASCallLuaScriptHandler();
    static int getASCallLuaScriptHandler() { return m_nASCallLuaHandler; }
    static swfplayer::as_value asCallLua(void* node, const char* key, swfplayer::as_value value);
    // The two ways a value crosses between the movie and the package's
    // Lua: a copy (a value reached by two paths arrives twice), every
    // value made counted by the crossing, which refuses past its bound or
    // the call's budgets (talvo_lua::ValueCrossing). Inside the package's
    // protected call only.
    static void ASObject2LuaValue(lua_State* L, const swfplayer::as_value& value, talvo_lua::ValueCrossing& crossing);
    bool callback(const char* name, const swfplayer::as_value& value);
    bool callback(const char* name, lua_State* L, int index);
    void transParam(lua_State* L, int index);
    swfplayer::as_value LuaValue2ASObject(lua_State* L, int index, talvo_lua::ValueCrossing& crossing);

protected:
    // A new plain object of the node's player (null without a player).
    swfplayer::as_object* newEventObject(const char* event);
    void queueTouch(const talvo2d::CCPoint& stagePoint, int state);
    enum TouchPhase { kTouchDown, kTouchMove, kTouchUp };
    // What every touch entry point does: the location mapped into the
    // movie (written to moviePoint when given), the phase's mouse records
    // queued, and whether the movie has an active target under the point
    // (a move always claims).
    bool touchAt(const talvo2d::CCPoint& location, TouchPhase phase, talvo2d::CCPoint* moviePoint = nullptr);
    bool isTouchHandled(const talvo2d::CCPoint& stagePoint);
    float contentWidth() const;
    float contentHeight() const;

    bool m_bGrouped;
    bool m_bRunning;
    ZUZAVNode_imp* m_pImp;
    float m_fStageWidthTwips;
    float m_fStageHeightTwips;
    float m_fPixelPerTwipX;
    float m_fPixelPerTwipY;
    float m_scaleX;
    float m_scaleY;
    float m_fScale;
    talvo2d::CCArray* m_pTouchQueue;
    talvo2d::CCObject* m_pFrameTarget;
    talvo2d::SEL_CallFuncO m_pfnFrameSelector;
    int m_nListenFrame;
    float m_fAnchorScale;
    talvo2d::CCPoint m_swfAnchorPoint;
    talvo2d::CCObject* m_pEndTarget;
    talvo2d::SEL_CallFuncO m_pfnEndSelector;
    bool m_bRepeat;
    int m_nFrameCount;
    float m_fFlashX;
    float m_fFlashOriginX;
    float m_fFlashOriginY;
    float m_fFlashY;
    float m_fFlashScale;
    float m_fFlashRotation;

    static int m_nASCallLuaHandler;

private:
    swfplayer::as_value luaToAS(lua_State* L, int index, int depth, talvo_lua::ValueCrossing& crossing);
    void runNextAction(talvo2d::CCObject* sender);
};

#endif
