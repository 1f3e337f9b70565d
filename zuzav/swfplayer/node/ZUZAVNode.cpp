#include "node/ZUZAVNode.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>

#include "CCDirector.h"
#include "CCLuaEngine.h"
#include "CCLuaStack.h"
#include "CCLuaValueCrossing.h"
#include "LuaBudget.h"
#include "cocoa/CCSet.h"
#include "cocoa/CCString.h"
#include "kmath/GL/kmGL.h"
#include "node/ZEZavoDAV.h"
#include "node/ZUZAVNodeGroup.h"
#include "node/ZUZAVNode_imp.h"
#include "platform/CCCommon.h"
#include "reader/swfplayer_movie_def.h"
#include "reader/swfplayer_render.h"
#include "script_support/CCScriptEngineManager.h"
#include "runtime/swfplayer_sprite.h"
#include "script/builtins/as_array.h"
#include "script/swfplayer_mutex.h"
#include "script/swfplayer_object.h"
#include "script/swfplayer_player.h"
#include "shaders/ccGLStateCache.h"
#include "sprite_nodes/SpriteDrawQueue.h"
#include "support/InputCheck.h"
#include "support/PackageMemory.h"
#include "touch_dispatcher/CCTouch.h"

extern "C" {
#include "lua.h"
}

using namespace talvo2d;
using swfplayer::as_object;
using swfplayer::as_value;

const char* const KGestureEvent = "gesture";

int ZUZAVNode::m_nASCallLuaHandler = 0;

namespace {

// Degrees per radian as the node's mapping has always used it.
const float kDegreesPerRadian = 57.3f;
// Nesting deeper than this is cut when values cross between the movie and
// Lua: a self-referencing table or object must not recurse without end.
const int kConvertDepthLimit = 32;

swfplayer::movie_root* rootOf(ZUZAVNode_imp* imp) { return imp ? imp->m_root.get() : nullptr; }

// Whether the table at the absolute index is a list: its keys are
// exactly the whole numbers 1 to n, n at least 1 (an empty table stays an
// object). Leaves the stack as it was; needs two free slots.
bool isLuaList(lua_State* L, int index, int* length)
{
    const size_t n = lua_objlen(L, index);
    if (n == 0 || n > static_cast<size_t>(INT32_MAX)) return false;
    size_t keys = 0;
    lua_pushnil(L);
    while (lua_next(L, index) != 0) {
        lua_pop(L, 1);
        const lua_Number k = lua_type(L, -1) == LUA_TNUMBER ? lua_tonumber(L, -1) : 0;
        if (!(k >= 1 && k <= static_cast<lua_Number>(n) && std::floor(k) == k)) {
            lua_pop(L, 1);
            return false;
        }
        ++keys;
    }
    // Distinct whole keys within 1..n, n of them: every one is there.
    if (keys != n) return false;
    *length = static_cast<int>(n);
    return true;
}

as_value::type kindOf(const as_value& v)
{
    if (v.is_undefined()) return as_value::UNDEFINED;
    if (v.is_bool()) return as_value::BOOLEAN;
    if (v.is_string()) return as_value::STRING;
    if (v.is_object()) return as_value::OBJECT;
    if (v.is_property()) return as_value::PROPERTY;
    return as_value::NUMBER;
}

}  // namespace

ZUZAVNode::ZUZAVNode()
    : m_bGrouped(false), m_bRunning(false), m_pImp(nullptr), m_fStageWidthTwips(0), m_fStageHeightTwips(0),
      m_fPixelPerTwipX(0), m_fPixelPerTwipY(0), m_scaleX(1), m_scaleY(1), m_fScale(1), m_pTouchQueue(nullptr),
      m_pFrameTarget(nullptr), m_pfnFrameSelector(nullptr), m_nListenFrame(0), m_fAnchorScale(1),
      m_swfAnchorPoint(0, 0), m_pEndTarget(nullptr), m_pfnEndSelector(nullptr), m_bRepeat(false), m_nFrameCount(0),
      m_fFlashX(0), m_fFlashOriginX(0), m_fFlashOriginY(0), m_fFlashY(0), m_fFlashScale(0), m_fFlashRotation(0)
{
    CCLogTrace("ZUZAVNode::ZUZAVNode[%p]", static_cast<void*>(this));
}

ZUZAVNode::~ZUZAVNode()
{
    CCLogTrace("ZUZAVNode::~ZUZAVNode[%p]", static_cast<void*>(this));
    // A node that outlives the manager's end only looks for it: bringing a
    // new one up now would install a renderer without a context.
    if (ZEZavoDAV* manager = ZEZavoDAV::existingInstance()) manager->removeCache(this);
    if (m_pTouchQueue) {
        m_pTouchQueue->removeAllObjects();
        CC_SAFE_RELEASE_NULL(m_pTouchQueue);
    }
    // No parent holds a node whose count reached zero: nothing to leave.
    stopAction();
    ZUZAVNode_imp* imp = m_pImp;
    m_pImp = nullptr;
    if (imp) {
        // A player is torn down under the engine mutex; from inside an
        // advance that happens once the advance is over.
        swfplayer::run_when_engine_unlocked([imp] { imp->release(); });
    }
}

ZUZAVNode* ZUZAVNode::create(const char* file)
{
    CCLogTrace("ZUZAVNode::create %s", file ? file : "");
    ZUZAVNode* node = new ZUZAVNode();
    if (!node->initWithSWFFile(file)) {
        node->release();
        return nullptr;
    }
    node->autorelease();
    ZEZavoDAV::sharedInstance()->addCache(node);
    return node;
}

bool ZUZAVNode::initWithSWFFile(const char* file)
{
    const char* name = file ? file : "";
    CCLogTrace("ZUZAVNode::initWithSWFFile[begin][%s]", name);
    if (m_pImp) {
        // A second load replaces the first movie.
        ZUZAVNode_imp* old = m_pImp;
        m_pImp = nullptr;
        swfplayer::run_when_engine_unlocked([old] { old->release(); });
    }
    m_pImp = new ZUZAVNode_imp();
    if (!m_pImp->initWithSWFFile(file)) {
        CCLog("ZUZAVNode::initWithSWFFile[failed][%s]", name);
        return false;
    }
    swfplayer::movie_root* root = m_pImp->m_root.get();
    const swfplayer::rect& frame = root->get_movie_def()->get_frame_rect();
    m_fStageWidthTwips = frame.x_max - frame.x_min;
    m_fStageHeightTwips = frame.y_max - frame.y_min;
    const float widthPixels = static_cast<float>(root->get_movie_width());
    const float heightPixels = static_cast<float>(root->get_movie_height());
    m_fPixelPerTwipX = m_fStageWidthTwips > 0 ? widthPixels / m_fStageWidthTwips : 0;
    m_fPixelPerTwipY = m_fStageHeightTwips > 0 ? -(heightPixels / m_fStageHeightTwips) : 0;
    m_scaleX = m_scaleY = m_fAnchorScale = 1;
    m_swfAnchorPoint = CCPoint(0, 0);
    if (!m_pTouchQueue) {
        m_pTouchQueue = CCArray::createWithCapacity(32);
        m_pTouchQueue->retain();
    }
    setContentSize(CCSize(widthPixels, heightPixels));
    ZUZAVNode::setScale(1);
    m_bGrouped = m_bRunning = m_bRepeat = false;
    m_pFrameTarget = nullptr;
    m_pEndTarget = nullptr;
    m_nFrameCount = root->get_frame_count();
    if (m_pImp->m_player.get()) m_pImp->m_player->register_lua_callback(&ZUZAVNode::asCallLua, this);
    CCLogTrace("ZUZAVNode::initWithSWFFile[sus][%s]", name);
    return true;
}

swfplayer::player* ZUZAVNode::getPlayer() { return m_pImp ? m_pImp->m_player.get() : nullptr; }

CCString* ZUZAVNode::movieName()
{
    swfplayer::movie_root* root = rootOf(m_pImp);
    swfplayer::character* movie = root ? root->get_root_movie() : nullptr;
    // The name is data, never a format.
    return CCString::create(movie ? movie->get_name().c_str() : "");
}

void ZUZAVNode::setMovieName(const char* name)
{
    swfplayer::movie_root* root = rootOf(m_pImp);
    swfplayer::character* movie = root ? root->get_root_movie() : nullptr;
    if (movie && name) movie->set_name(name);
}

void ZUZAVNode::seResDir(const char* dir)
{
    if (swfplayer::player* p = getPlayer()) p->set_workdir(dir ? dir : "");
}

void ZUZAVNode::registerBuiltinMember(const char* name, swfplayer::as_c_function_ptr function)
{
    if (swfplayer::player* p = getPlayer()) p->register_builtin_member(name, as_value(function));
}

void ZUZAVNode::reloadShader()
{
    if (swfplayer::player* p = getPlayer()) p->notify_reload_observers();
}

double ZUZAVNode::getFPS()
{
    swfplayer::movie_root* root = rootOf(m_pImp);
    return root ? root->get_frame_rate() : 0.0;
}

void ZUZAVNode::setFPS(double fps) { CCLogTrace("ZUZAVNode::SetFPS %f", fps); }

void ZUZAVNode::setNodeStatus()
{
    CCLogTrace("ZUZAVNode::setNodeStatus");
    setStatus(kCCNodeStatusDestroy);
}

// Playback ------------------------------------------------------------------

void ZUZAVNode::runAction()
{
    if (m_bRunning) return;
    if (m_bGrouped) {
        // Only a group may start its members one at a time; a grouped node
        // that left its group simply starts.
        ZUZAVNodeGroup* group = dynamic_cast<ZUZAVNodeGroup*>(getParent());
        if (group && group->getSingleton()) group->stopAction();
    }
    swfplayer::movie_root* root = rootOf(m_pImp);
    if (!root) return;
    m_bRunning = true;
    root->goto_frame(0);
    root->set_play_run();
    scheduleUpdate();
}

void ZUZAVNode::stopAction()
{
    CCLogTrace("stopAction");
    if (!m_bRunning) return;
    unscheduleUpdate();
    m_bRunning = false;
}

void ZUZAVNode::runNextAction(CCObject*) { runAction(); }

void ZUZAVNode::setNextAction(ZUZAVNode* next)
{
    // Scripts reach this: refused (a script error inside a script call),
    // never an end of the host.
    if (!next) return refuseInput("next swf action should not be NULL");
    m_pEndTarget = next;
    m_pfnEndSelector = callfuncO_selector(ZUZAVNode::runNextAction);
}

void ZUZAVNode::addFrameListener(int frame, CCObject* target, SEL_CallFuncO selector)
{
    if (!target) return refuseInput("swf action should not be NULL");
    if (frame == -1) {
        m_pEndTarget = target;
        m_pfnEndSelector = selector;
    } else if (frame > 0) {
        m_pFrameTarget = target;
        m_pfnFrameSelector = selector;
        m_nListenFrame = frame;
    }
}

// Frame ---------------------------------------------------------------------

namespace {

// While the movie plays or draws, the engine objects it makes (movies it
// loads) are listed under the package that made it, whoever's code runs
// around it.
class MovieAccountScope {
public:
    explicit MovieAccountScope(const ZUZAVNode_imp* imp)
        : m_before(PackageMemory::setActive(imp ? imp->m_account : 0)) {}
    ~MovieAccountScope() { PackageMemory::setActive(m_before); }
    MovieAccountScope(const MovieAccountScope&) = delete;
    MovieAccountScope& operator=(const MovieAccountScope&) = delete;

private:
    int m_before;
};

}  // namespace

void ZUZAVNode::update(float dt)
{
    swfplayer::movie_root* root = rootOf(m_pImp);
    if (!root) return;
    // A script reached from the movie may take this node away; it goes
    // when this update is over.
    CCObjectKeptAlive keep(this);
    swfplayer::gc_ptr<swfplayer::movie_root> holdRoot(root);
    if (m_pTouchQueue && m_pTouchQueue->count() > 0) {
        CCArray* records = CCArray::createWithArray(m_pTouchQueue);
        m_pTouchQueue->removeAllObjects();
        for (unsigned int i = 0; i < records->count(); ++i) {
            ZUZAVNode_touchContainer* r = static_cast<ZUZAVNode_touchContainer*>(records->objectAtIndex(i));
            root->notify_mouse_state(static_cast<int>(r->m_obPoint.x), static_cast<int>(r->m_obPoint.y), r->m_nState);
        }
    }
    const int frame = root->get_current_frame();
    if (m_pFrameTarget && frame == m_nListenFrame) (m_pFrameTarget->*m_pfnFrameSelector)(this);
    const bool last = !m_bRepeat && frame == m_nFrameCount - 1;
    {
        MovieAccountScope account(m_pImp);
        root->advance(dt);
    }
    if (last) {
        CCLogTrace("This ZUZAVNode is at the last frame and no repeat, so stop flash now");
        stopAction();
        if (m_pEndTarget) (m_pEndTarget->*m_pfnEndSelector)(this);
    }
}

void ZUZAVNode::draw()
{
    swfplayer::movie_root* root = rootOf(m_pImp);
    if (!m_bRunning || !root) return;
    // The movie draws with GL calls of its own: the sprites that wait to
    // be drawn together go first.
    SpriteDrawQueue::drainIfWaiting();
    glEnable(GL_BLEND);
    ccGLBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    kmMat4 projection, modelView, mvp;
    kmGLGetMatrix(KM_GL_PROJECTION, &projection);
    kmGLGetMatrix(KM_GL_MODELVIEW, &modelView);
    kmMat4Multiply(&mvp, &projection, &modelView);
    ccGLUseProgram(0);
    ccGLBindVAO(0);
    {
        MovieAccountScope account(m_pImp);
        root->display(mvp.mat);
    }
    // The movie's handler changed program, textures, the active unit and
    // vertex arrays behind the engine's cache: make the cache forget them
    // (the cached program is 0, so the engine's next program binds).
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_None);
    glActiveTexture(GL_TEXTURE0);
    ccGLResetTextureStateCache();
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) CCLog("OpenGL error 0x%04X in %s %s %d\n", error, __FILE__, "draw", __LINE__);
    ccGLBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void ZUZAVNode::onEnter()
{
    CCLogTrace("onEnter");
    CCSprite::onEnter();
    // A node that left its parent in its own "enter" event (its exit ran,
    // it runs no more) is not on the stage: listed, it would be kept while
    // out of the scene.
    if (isRunning()) ZEZavoDAV::sharedInstance()->addSWFNode(this);
}

void ZUZAVNode::onExit()
{
    // A stopped node leaves the stage list and runs the engine's exit all
    // the same: otherwise the list would keep it alive forever and its
    // children would never hear of the exit.
    CCLogTrace("onExit");
    CCObjectKeptAlive keep(this);
    if (ZEZavoDAV* manager = ZEZavoDAV::existingInstance()) manager->removeSWFNode(this);
    if (m_bRunning) {
        unscheduleUpdate();
        m_bRunning = false;
        if (as_object* event = newEventObject("onExit")) {
            swfplayer::gc_ptr<as_object> hold(event);
            callback("onExit", as_value(event));
        }
    }
    CCSprite::onExit();
}

// Transform and coordinate mapping ---------------------------------------------

float ZUZAVNode::contentWidth() const
{
    swfplayer::player* p = m_pImp ? m_pImp->m_player.get() : nullptr;
    return p ? p->m_content_width : 0;
}

float ZUZAVNode::contentHeight() const
{
    swfplayer::player* p = m_pImp ? m_pImp->m_player.get() : nullptr;
    return p ? p->m_content_height : 0;
}

void ZUZAVNode::calOffsetCoords(float& x, float& y, float c)
{
    const CCSize& size = getContentSize();
    const float ax = size.width * m_swfAnchorPoint.x * c;
    const float ay = size.height * m_swfAnchorPoint.y * c;
    const float h = std::sqrt(ax * ax + ay * ay);
    const float phi = kDegreesPerRadian * std::atan2(ay, ax);
    const float a = CCSprite::getRotation() + phi;
    x = std::cos(a / kDegreesPerRadian) * h;
    y = -std::sin(a / kDegreesPerRadian) * h;
}

void ZUZAVNode::setScale(float s)
{
    CCLogTrace("ZUZAVNode:setScale:%f", s);
    m_fScale = m_scaleX = m_scaleY = s;
    float bx = 0, by = 0;
    calOffsetCoords(bx, by, m_fAnchorScale);
    setScaleX(m_fPixelPerTwipX * m_scaleX);
    setScaleY(m_fPixelPerTwipY * m_scaleY);
    m_fAnchorScale = s;
    float ax = 0, ay = 0;
    calOffsetCoords(ax, ay, s);
    CCLogTrace("OFFSET:x:%.2f,y:%.2f", bx - ax, by - ay);
    const CCPoint& p = CCSprite::getPosition();
    CCSprite::setPosition(CCPoint(p.x + (bx - ax), p.y + (by - ay)));
    if (swfplayer::render_handler* handler = swfplayer::get_render_handler()) handler->set_ccScale(s);
}

float ZUZAVNode::getScale() { return m_fScale; }

float ZUZAVNode::scale()
{
    if (m_scaleX != m_scaleY) refuseInput("CCNode#scale. ScaleX != ScaleY. Don't know which one to return");
    return m_scaleX;
}

void ZUZAVNode::setScaleX(float v)
{
    CCLogTrace("ZUZAVNode:setScaleX:%f", v);
    m_scaleX = v;
    CCSprite::setScaleX(v);
}

void ZUZAVNode::setScaleY(float v)
{
    CCLogTrace("ZUZAVNode:setScaleY:%f", v);
    m_scaleY = v;
    CCSprite::setScaleY(v);
}

void ZUZAVNode::setPosition(const CCPoint& p)
{
    const CCPoint& current = CCSprite::getPosition();
    m_fFlashX += p.x - current.x;
    m_fFlashY -= p.y - current.y;
    CCSprite::setPosition(p);
}

float ZUZAVNode::getPositionX()
{
    CCLogTrace("ZUZAVNode::getPositionX:%f", m_fFlashX);
    return m_fFlashX + (1 - m_fScale) * contentWidth() / 2;
}

float ZUZAVNode::getPositionY()
{
    CCLogTrace("ZUZAVNode::getPositionY:%f", m_fFlashY);
    return m_fFlashY + (1 - m_fScale) * contentHeight() / 2;
}

void ZUZAVNode::setRotation(float r)
{
    float bx = 0, by = 0;
    calOffsetCoords(bx, by, m_fAnchorScale);
    CCSprite::setRotation(r - m_fFlashRotation);
    float ax = 0, ay = 0;
    calOffsetCoords(ax, ay, m_fAnchorScale);
    const CCPoint& p = CCSprite::getPosition();
    CCSprite::setPosition(CCPoint(p.x + (bx - ax), p.y + (by - ay)));
    CCLogTrace("ZUZAVNode:setRotation:%f", m_fFlashRotation);
}

float ZUZAVNode::getRotation()
{
    CCLogTrace("ZUZAVNode:getRotation:%f", m_fFlashRotation);
    return m_fFlashRotation + CCSprite::getRotation();
}

void ZUZAVNode::setAnchorPoint(const CCPoint& p)
{
    m_swfAnchorPoint = p;
    CCLogTrace("ZUZAVNode anchorPoint:%f %f", p.x, p.y);
}

const CCPoint& ZUZAVNode::getAnchorPoint() { return m_swfAnchorPoint; }

void ZUZAVNode::setFlipX(bool flag)
{
    if (flag) setScaleX(-m_fPixelPerTwipX);
}

void ZUZAVNode::setFlipY(bool flag)
{
    if (flag) setScaleY(-m_fPixelPerTwipY);
}

void ZUZAVNode::setFlashPosition(float x, float y)
{
    m_fFlashX = m_fFlashOriginX = x;
    m_fFlashY = m_fFlashOriginY = y;
}

void ZUZAVNode::setFlashScale(float s)
{
    CCLogTrace("ZUZAVNode:setFlashScale:%f", s);
    m_fFlashScale = s;
}

void ZUZAVNode::setFlashRotation(float r)
{
    m_fFlashRotation = r;
    CCLogTrace("ZUZAVNode:setFlashRotation:%f", r);
}

CCRect ZUZAVNode::getTouchableRect()
{
    const float cw = contentWidth(), ch = contentHeight();
    CCLogTrace("ZUZAVNode::getNodeContentSize %f %f", cw, ch);
    const CCSize n = getContentSize();
    const CCSize w = CCDirector::sharedDirector()->getWinSize();
    const float x = (w.width - n.width) / 2 + m_fFlashX;
    const float y = w.height + ((n.height - w.height) / 2 - m_fFlashY) - ch;
    const CCPoint anchor(n.width > 0 ? (m_fFlashOriginX + cw / 2) / n.width : 0,
                         n.height > 0 ? (m_fFlashOriginY + ch / 2) / n.height : 0);
    setAnchorPoint(anchor);
    CCLogTrace("ZUZAVNode:setAnchorPoint:%f,%f -- %f,%f", anchor.x, anchor.y, x, y);
    return CCRect(x, y, cw, ch);
}

void ZUZAVNode::resetPosition()
{
    const CCSize w = CCDirector::sharedDirector()->getWinSize();
    const float cw = contentWidth(), ch = contentHeight();
    if (ch <= 0) return;
    const float k = w.height / ch;
    setScale(k);
    setPosition(CCPoint((w.width - cw * k) / 2, ch * k));
}

CCPoint ZUZAVNode::getSwfCoord(CCPoint p)
{
    const CCPoint& pos = CCSprite::getPosition();
    CCLogTrace("position (%0.2f, %0.2f)", pos.x, pos.y);
    const float dx = p.x - pos.x;
    const float dy = pos.y - p.y;
    const float t = getRotation() / kDegreesPerRadian;
    const float x = dx * std::cos(t) + dy * std::sin(t);
    const float y = -dx * std::sin(t) + dy * std::cos(t);
    CCLogTrace("ZUZAVNode point (%0.2f, %0.2f)", x, y);
    // A scale of 0 maps nothing: the movie gets the unscaled offset.
    const float sx = m_scaleX != 0 ? x * m_fPixelPerTwipX / m_scaleX : x;
    const float sy = m_scaleY != 0 ? y * m_fPixelPerTwipY / m_scaleY : y;
    return CCPoint(sx, sy);
}

// Input ---------------------------------------------------------------------

void ZUZAVNode::queueTouch(const CCPoint& stagePoint, int state)
{
    if (!m_pTouchQueue) return;
    m_pTouchQueue->addObject(new ZUZAVNode_touchContainer(stagePoint, state));
}

unsigned int ZUZAVNode::queuedTouchCount() const { return m_pTouchQueue ? m_pTouchQueue->count() : 0; }

bool ZUZAVNode::isTouchHandled(const CCPoint& p)
{
    swfplayer::movie_root* root = rootOf(m_pImp);
    return root ? root->isTouchHandled(p.x, p.y) : false;
}

bool ZUZAVNode::touchAt(const CCPoint& location, TouchPhase phase, CCPoint* moviePoint)
{
    const CCPoint p = getSwfCoord(location);
    if (moviePoint) *moviePoint = p;
    // A press is a release and a press at the point, so the movie's button
    // logic sees the pointer arrive before it goes down.
    if (phase == kTouchDown) queueTouch(p, 0);
    queueTouch(p, phase == kTouchUp ? 0 : 1);
    return phase == kTouchMove ? true : isTouchHandled(p);
}

bool ZUZAVNode::ccTouchBegan(CCTouch* touch, CCEvent*)
{
    // The dispatcher's touch is always claimed.
    touchAt(touch->getLocation(), kTouchDown);
    return true;
}

void ZUZAVNode::ccTouchMoved(CCTouch* touch, CCEvent*) { touchAt(touch->getLocation(), kTouchMove); }

void ZUZAVNode::ccTouchEnded(CCTouch* touch, CCEvent*) { touchAt(touch->getLocation(), kTouchUp); }

bool ZUZAVNode::nodeTouchBegan(CCTouch* touch)
{
    CCLogTrace("swf nodeTouchBegan");
    return touchAt(touch->getLocation(), kTouchDown);
}

bool ZUZAVNode::nodeTouchMoved(CCTouch* touch) { return touchAt(touch->getLocation(), kTouchMove); }

bool ZUZAVNode::nodeTouchEnded(CCTouch* touch) { return touchAt(touch->getLocation(), kTouchUp); }

namespace {

CCTouch* firstTouch(CCSet* touches)
{
    if (!touches || touches->count() == 0) return nullptr;
    return dynamic_cast<CCTouch*>(touches->anyObject());
}

}  // namespace

bool ZUZAVNode::nodeTouchesBegan(CCSet* touches)
{
    CCTouch* touch = firstTouch(touches);
    if (!touch) return false;
    CCPoint p;
    const bool handled = touchAt(touch->getLocation(), kTouchDown, &p);
    CCLogTrace("CCEditNode ZUZAVNode %s::luaTouchBegan (%0.2f, %0.2f) isClicked:%d", description(), p.x, p.y, handled ? 1 : 0);
    return handled;
}

bool ZUZAVNode::nodeTouchesMoved(CCSet* touches)
{
    CCTouch* touch = firstTouch(touches);
    if (touch) touchAt(touch->getLocation(), kTouchMove);
    return true;
}

bool ZUZAVNode::nodeTouchesEnded(CCSet* touches)
{
    CCTouch* touch = firstTouch(touches);
    if (!touch) return false;
    CCPoint p;
    const bool handled = touchAt(touch->getLocation(), kTouchUp, &p);
    CCLogTrace("CCEditNode ZUZAVNode %s::luaTouchEnded (%0.2f, %0.2f) isClicked:%d", description(), p.x, p.y, handled ? 1 : 0);
    return handled;
}

bool ZUZAVNode::luaTouchBegan(float x, float y)
{
    const bool handled = touchAt(CCPoint(x, y), kTouchDown);
    CCLogTrace("ZUZAVNode %s::luaTouchBegan (%0.2f, %0.2f) isClicked:%d", description(), x, y, handled ? 1 : 0);
    return handled;
}

bool ZUZAVNode::luaTouchMoved(float x, float y) { return touchAt(CCPoint(x, y), kTouchMove); }

bool ZUZAVNode::luaTouchEnded(float x, float y)
{
    const bool handled = touchAt(CCPoint(x, y), kTouchUp);
    CCLogTrace("ZUZAVNode %s::luaTouchEnded (%0.2f, %0.2f) isClicked:%d", description(), x, y, handled ? 1 : 0);
    return handled;
}

bool ZUZAVNode::luaTouchCancelled(float x, float y)
{
    CCLogTrace("ZUZAVNode %s::luaTouchCancelled (%0.2f, %0.2f)", description(), x, y);
    return luaTouchEnded(x, y);
}

as_object* ZUZAVNode::newEventObject(const char* event)
{
    swfplayer::player* p = getPlayer();
    if (!p) return nullptr;
    as_object* obj = TU_GC_NEW(as_object, (p));
    obj->set_member("event", as_value(event));
    return obj;
}

bool ZUZAVNode::luaSlideScreen(float offset_x, float offset_y)
{
    CCLogTrace("luaSlideScreen[%f,%f]", offset_x, offset_y);
    if (as_object* obj = newEventObject("slide_screen")) {
        swfplayer::gc_ptr<as_object> hold(obj);
        obj->set_member("offset_x", as_value(static_cast<double>(offset_x)));
        obj->set_member("offset_y", as_value(static_cast<double>(offset_y)));
        callback("slide_screen", as_value(obj));
    }
    return true;
}

namespace {

struct GestureMember {
    const char* name;
    double value;
};

}  // namespace

// One recipe for every gesture: the converted points, the trailing
// amounts unconverted, one call of the movie's "gesture" function.
static void sendGesture(ZUZAVNode* node, const char* action, const CCPoint* points, int pointCount,
                        const GestureMember* extra, int extraCount)
{
    swfplayer::player* p = node->getPlayer();
    if (!p) return;
    swfplayer::gc_ptr<as_object> obj = TU_GC_NEW(as_object, (p));
    obj->set_member("event", as_value(KGestureEvent));
    obj->set_member("action", as_value(action));
    static const char* const names[2][2] = {{"x1", "y1"}, {"x2", "y2"}};
    for (int i = 0; i < pointCount; ++i) {
        obj->set_member(names[i][0], as_value(static_cast<double>(points[i].x)));
        obj->set_member(names[i][1], as_value(static_cast<double>(points[i].y)));
    }
    for (int i = 0; i < extraCount; ++i) obj->set_member(extra[i].name, as_value(extra[i].value));
    node->callback(KGestureEvent, as_value(obj.get()));
}

bool ZUZAVNode::luaOnDown(float x, float y)
{
    CCLogTrace("ZUZAVNode::luaOnDown %f, %f", x, y);
    const CCPoint pts[1] = {getSwfCoord(CCPoint(x, y))};
    sendGesture(this, "down", pts, 1, nullptr, 0);
    return true;
}

bool ZUZAVNode::luaOnFling(float x1, float y1, float x2, float y2, float velocityX, float velocityY)
{
    CCLogTrace("ZUZAVNode::luaOnFling %f, %f, %f, %f,%f, %f", x1, y1, x2, y2, velocityX, velocityY);
    const CCPoint pts[2] = {getSwfCoord(CCPoint(x1, y1)), getSwfCoord(CCPoint(x2, y2))};
    const GestureMember extra[2] = {{"velocityX", velocityX}, {"velocityY", velocityY}};
    sendGesture(this, "fling", pts, 2, extra, 2);
    return true;
}

void ZUZAVNode::luaOnLongPress(float x, float y)
{
    CCLogTrace("ZUZAVNode::luaOnLongPress %f, %f", x, y);
    const CCPoint pts[1] = {getSwfCoord(CCPoint(x, y))};
    sendGesture(this, "longPress", pts, 1, nullptr, 0);
}

bool ZUZAVNode::luaOnScroll(float x1, float y1, float x2, float y2, float distanceX, float distanceY)
{
    CCLogTrace("ZUZAVNode::luaOnScroll %f, %f, %f, %f,%f, %f", x1, y1, x2, y2, distanceX, distanceY);
    const CCPoint pts[2] = {getSwfCoord(CCPoint(x1, y1)), getSwfCoord(CCPoint(x2, y2))};
    const GestureMember extra[2] = {{"distanceX", distanceX}, {"distanceY", distanceY}};
    sendGesture(this, "scroll", pts, 2, extra, 2);
    return true;
}

void ZUZAVNode::luaOnShowPress(float x, float y)
{
    CCLogTrace("ZUZAVNode::luaOnShowPress %f, %f", x, y);
    const CCPoint pts[1] = {getSwfCoord(CCPoint(x, y))};
    sendGesture(this, "showPress", pts, 1, nullptr, 0);
}

bool ZUZAVNode::luaOnSingleTapUp(float x, float y)
{
    CCLogTrace("ZUZAVNode::luaOnSingleTapUp %f, %f", x, y);
    const CCPoint pts[1] = {getSwfCoord(CCPoint(x, y))};
    sendGesture(this, "singleTapUp", pts, 1, nullptr, 0);
    return true;
}

// Scripts -------------------------------------------------------------------

void ZUZAVNode::registerASCallLuaScriptHandler(int handler)
{
    unregisterASCallLuaScriptHandler();
    m_nASCallLuaHandler = handler;
    CCLogTrace("[LUA] Add AS call Lua handler: %d", handler);
}

void ZUZAVNode::unregisterASCallLuaScriptHandler()
{
    if (m_nASCallLuaHandler == 0) return;
    // The interpreter the handler lives in, if it still runs: asking for
    // the default one would start a new one when it has closed.
    CCScriptEngineProtocol* running = CCScriptEngineManager::sharedManager()->getScriptEngine();
    if (CCLuaEngine* engine = dynamic_cast<CCLuaEngine*>(running)) engine->removeScriptHandler(m_nASCallLuaHandler);
    CCLogTrace("[LUA] Remove AS call Lua handler: %d", m_nASCallLuaHandler);
    m_nASCallLuaHandler = 0;
}

namespace {

// What the movie's callLua hands the package's handler and takes back.
struct CallLuaCrossing {
    ZUZAVNode* node;
    const char* key;
    const as_value* value;
    as_value result;
};

// Runs inside the door's protected call (CCLuaStack::
// executeCrossingWithHandler): argument 1 the crossing, 2 the handler.
int crossCallLua(lua_State* L)
{
    CallLuaCrossing* c = static_cast<CallLuaCrossing*>(lua_touserdata(L, 1));
    {
        talvo_lua::ValueCrossing toLua(L, "callLua", c->key ? c->key : "", 2);
        lua_pushvalue(L, 2);
        if (c->key)
            lua_pushstring(L, c->key);
        else
            lua_pushnil(L);
        ZUZAVNode::ASObject2LuaValue(L, *c->value, toLua);
    }
    lua_call(L, 2, 1);  // door: the movie's handler, inside the door's protected call that runs this crossing
    talvo_lua::ValueCrossing toMovie(L, "callLua", c->key ? c->key : "", 2);
    c->result = c->node->LuaValue2ASObject(L, lua_gettop(L), toMovie);
    return 0;
}

}  // namespace

as_value ZUZAVNode::asCallLua(void* data, const char* key, as_value value)
{
    ZUZAVNode* node = static_cast<ZUZAVNode*>(data);
    CCLogTrace("AS Call Lua begin key: %s", key ? key : "(null)");
    if (!value.is_object() || value.is_null() || value.to_object() == nullptr) {
        CCLogError("asCallLua[arg is not object]");
        return as_value();
    }
    as_object* obj = value.to_object();
    tu_string action;
    as_value member;
    if (obj->get_member("action", &member) && member.is_string()) action = member.to_tu_string();
    if (key && std::strcmp(key, "push") == 0) {
        if (action == "remove_self") node->setNodeStatus();
        return as_value();
    }
    if (m_nASCallLuaHandler == 0) return as_value();
    // The interpreter of the package that plays now, and only when the
    // movie is that package's: a movie a stopped package left behind (its
    // exit inside the stop, after the interpreter closed) finds none and
    // is refused. Asking for the default engine here would start a new
    // interpreter, and account, inside the stop, and the next package
    // would play in it.
    CCLuaEngine* engine = dynamic_cast<CCLuaEngine*>(CCScriptEngineManager::sharedManager()->getScriptEngine());
    lua_State* running = engine ? engine->getLuaStack()->getLuaState() : nullptr;
    talvo_lua::LuaBudget* budget = talvo_lua::LuaBudget::of(running);
    const int owner = PackageMemory::accountOf(node);
    if (!running || (budget && owner != 0 && owner != budget->engineAccount())) {
        CCLog("callLua(\"%s\"): the movie's package is no longer running; refused", key ? key : "");
        return as_value();
    }
    // The handler may take the node off the stage. The node (and with it
    // the player whose advance is running) lives until the advance is over.
    node->retain();
    struct ReleaseAfterAdvance {
        ZUZAVNode* node;
        ~ReleaseAfterAdvance() {
            ZUZAVNode* n = node;
            swfplayer::run_when_engine_unlocked([n] { n->release(); });
        }
    } releaseLater{node};
    // The value crosses into the package's Lua, the handler runs and its
    // answer crosses back, all inside the door's protected call: what the
    // crossings make is counted and held to the call's deadline and the
    // package's memory as what the handler itself does.
    CallLuaCrossing crossing{node, key, &value, as_value()};
    if (!engine->getLuaStack()->executeCrossingWithHandler(m_nASCallLuaHandler, crossCallLua, &crossing)) {
        CCLog("asCallLua[the Lua handler gave no answer]");
        return as_value();
    }
    return crossing.result;
}

namespace {

// A trace line of the crossing, formatted only when it is kept.
#define CROSSING_TRACE(...)                                                        \
    do {                                                                           \
        if (talvo_lua::ValueCrossing::traces()) CCLogTrace(__VA_ARGS__);           \
    } while (0)

void asToLua(lua_State* L, const as_value& v, int depth, std::set<as_object*>& path, talvo_lua::ValueCrossing& crossing)
{
    crossing.make();
    const int traced = talvo_lua::ValueCrossing::kTracedTextBytes;
    switch (kindOf(v)) {
    case as_value::UNDEFINED:
        CROSSING_TRACE("ASObject2LuaValue nil");
        lua_pushnil(L);
        return;
    case as_value::BOOLEAN:
        CROSSING_TRACE("ASObject2LuaValue bool: %s", v.to_bool() ? "true" : "false");
        lua_pushboolean(L, v.to_bool());
        return;
    case as_value::NUMBER:
        CROSSING_TRACE("ASObject2LuaValue number: %f", v.to_number());
        lua_pushnumber(L, v.to_number());
        return;
    case as_value::STRING: {
        // The movie's text becomes Lua's: a copy for each path that names it.
        const tu_string& text = v.to_tu_string();
        crossing.copies(size_t(text.length()));
        CROSSING_TRACE("ASObject2LuaValue string: %.*s", traced, text.c_str());
        lua_pushstring(L, text.c_str());
        return;
    }
    case as_value::OBJECT: {
        lua_newtable(L);
        as_object* obj = v.to_object();
        if (!obj) {
            CCLog("Error! Cannot convert as_value to object");
            return;
        }
        if (depth >= kConvertDepthLimit || path.count(obj) || !lua_checkstack(L, 4)) return;
        path.insert(obj);
        if (swfplayer::as_array* array = swfplayer::cast_to<swfplayer::as_array>(obj)) {
            CROSSING_TRACE("ASObject2LuaValue array");
            // Its length walks every member, named ones too; each index up
            // to it is looked up, found or not.
            crossing.visits(size_t(obj->members().size()));
            const int size = array->size();
            for (int i = 0; i < size; ++i) {
                char index[16];
                std::snprintf(index, sizeof index, "%d", i);
                // The element as the array holds it: a copy of it would
                // copy its text.
                const tu_stringi name(index);
                auto own = obj->members().find(name);
                as_value inherited;
                const as_value* element = nullptr;
                if (own != obj->members().end()) {
                    element = &own->second;
                } else if (obj->get_member(name, &inherited)) {
                    element = &inherited;
                }
                if (!element) {
                    crossing.visits(1);
                    CROSSING_TRACE("ASObject2LuaValue array index %d has no value", i);
                    continue;
                }
                asToLua(L, *element, depth + 1, path, crossing);
                lua_rawseti(L, -2, i + 1);
            }
        } else {
            CROSSING_TRACE("ASObject2LuaValue object");
            for (auto it = obj->members().begin(); it != obj->members().end(); ++it) {
                crossing.copies(size_t(it->first.size()));
                CROSSING_TRACE("ASObject2LuaValue object key: %.*s", traced, it->first.c_str());
                lua_pushstring(L, it->first.c_str());
                asToLua(L, it->second, depth + 1, path, crossing);
                lua_rawset(L, -3);
            }
        }
        path.erase(obj);
        return;
    }
    default:
        // A property pair has no Lua value; one value is pushed all the same.
        lua_pushnil(L);
        return;
    }
}

}  // namespace

void ZUZAVNode::ASObject2LuaValue(lua_State* L, const as_value& value, talvo_lua::ValueCrossing& crossing)
{
    std::set<as_object*> path;
    asToLua(L, value, 0, path, crossing);
}

bool ZUZAVNode::callback(const char* name, const as_value& value)
{
    swfplayer::player* p = getPlayer();
    if (!p || !name) return false;
    swfplayer::gc_ptr<swfplayer::player> hold(p);
    return p->call_registered_function(name, value, nullptr);
}

bool ZUZAVNode::callback(const char* name, lua_State* L, int index)
{
    // Inside the script's call that asked for it (the binding's).
    talvo_lua::ValueCrossing crossing(L, "node:callback");
    return callback(name, LuaValue2ASObject(L, index, crossing));
}

void ZUZAVNode::transParam(lua_State* L, int index)
{
    CCLogTrace("ZUZAVNode transParam");
    swfplayer::player* p = getPlayer();
    talvo_lua::ValueCrossing crossing(L, "node:transParam");
    const as_value v = LuaValue2ASObject(L, index, crossing);
    if (p) p->set_param(v);
}

as_value ZUZAVNode::LuaValue2ASObject(lua_State* L, int index, talvo_lua::ValueCrossing& crossing)
{
    return luaToAS(L, index, 0, crossing);
}

as_value ZUZAVNode::luaToAS(lua_State* L, int index, int depth, talvo_lua::ValueCrossing& crossing)
{
    crossing.make();
    // A binding called without its value argument hands over index 0,
    // which names no value.
    switch (index == 0 ? LUA_TNONE : lua_type(L, index)) {
    case LUA_TNONE:
        CROSSING_TRACE("LuaValue2ASObject[LUA_TNONE]");
        return as_value();
    case LUA_TNIL:
        CROSSING_TRACE("LuaValue2ASObject[LUA_TNIL]");
        return as_value();
    case LUA_TBOOLEAN:
        CROSSING_TRACE("LuaValue2ASObject[VALUE_BOOLEAN]");
        return as_value(lua_toboolean(L, index) != 0);
    case LUA_TNUMBER:
        CROSSING_TRACE("LuaValue2ASObject[VALUE_DOUBLE][%f]", lua_tonumber(L, index));
        return as_value(static_cast<double>(lua_tonumber(L, index)));
    case LUA_TSTRING:
        // Lua's one text is the movie's copy: each path copies it.
        crossing.copies(lua_objlen(L, index));
        CROSSING_TRACE("LuaValue2ASObject[LUA_TSTRING][%.*s]", talvo_lua::ValueCrossing::kTracedTextBytes,
                       lua_tostring(L, index));
        return as_value(lua_tostring(L, index));
    case LUA_TTABLE: {
        CROSSING_TRACE("LuaValue2ASObject[VALUE_OBJECT]");
        swfplayer::player* p = getPlayer();
        if (!p) return as_value();
        if (index < 0 && index > LUA_REGISTRYINDEX) index = lua_gettop(L) + index + 1;
        // Tables nested deeper than the limit (a table that holds itself)
        // arrive empty.
        const bool followed = depth < kConvertDepthLimit && lua_checkstack(L, 4);
        int length = 0;
        if (followed && isLuaList(L, index, &length)) {
            // A list arrives as an Array, as an Array leaves for Lua.
            CROSSING_TRACE("LuaValue2ASObject[array] length %d", length);
            swfplayer::gc_ptr<swfplayer::as_array> list = TU_GC_NEW(swfplayer::as_array, (p));
            for (int i = 1; i <= length; ++i) {
                lua_rawgeti(L, index, i);
                list->push(luaToAS(L, lua_gettop(L), depth + 1, crossing));
                lua_pop(L, 1);
            }
            return as_value(list.get());
        }
        swfplayer::gc_ptr<as_object> obj = TU_GC_NEW(as_object, (p));
        if (!followed) return as_value(obj.get());
        lua_pushnil(L);
        while (lua_next(L, index) != 0) {
            // Keys without text (tables, booleans, functions) are skipped,
            // each visited all the same.
            const int keyType = lua_type(L, -2);
            if (keyType != LUA_TSTRING && keyType != LUA_TNUMBER) {
                crossing.visits(1);
            } else {
                lua_pushvalue(L, -2);
                const char* name = lua_tostring(L, -1);
                crossing.copies(lua_objlen(L, -1));
                CROSSING_TRACE("-------- LUA_TTABLE key -- %.*s", talvo_lua::ValueCrossing::kTracedTextBytes, name);
                const tu_string key(name);
                lua_pop(L, 1);
                obj->set_member(key, luaToAS(L, lua_gettop(L), depth + 1, crossing));
            }
            lua_pop(L, 1);
        }
        return as_value(obj.get());
    }
    case LUA_TLIGHTUSERDATA:
    case LUA_TFUNCTION:
    case LUA_TUSERDATA:
    case LUA_TTHREAD:
        CROSSING_TRACE("LuaValue2ASObject[LUA_TTHREAD]");
        crossing.cannotCross(lua_typename(L, lua_type(L, index)), "the movie");
        return as_value();
    default:
        CROSSING_TRACE("LuaValue2ASObject[default]");
        return as_value();
    }
}

void ZUZAVNode::heldObjects(CCHeldObjects& held)
{
    CCSprite::heldObjects(held);
    held.kept(m_pTouchQueue);
}
