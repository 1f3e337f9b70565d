#include "base_nodes/CCNode.h"
#include "actions/ActionTargets.h"
#include "base_nodes/NodeEventHold.h"
#include "platform/DebugTrace.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "CCCamera.h"
#include "CCDirector.h"
#include "CCScheduler.h"
#include "actions/CCAction.h"
#include "actions/CCActionManager.h"
#include "cocoa/CCString.h"
#include "cocoa/CCWalkHold.h"
#include "effects/CCGrid.h"
#include "support/FrameBudget.h"
#include "support/CheckedAllocation.h"
#include "support/InputCheck.h"
#include "support/NestingLimit.h"
#include "kmath/kmath.h"
#include "script_support/CCScriptSupport.h"
#include "shaders/CCGLProgram.h"
#include "sprite_nodes/SpriteDrawQueue.h"
#include "support/CCPointExtension.h"
#include "support/TransformUtils.h"

#include "support/component/CCComponent.h"
#include "support/component/CCComponentContainer.h"
#include "touch_dispatcher/CCTouch.h"

NS_CC_BEGIN

// A walk over a node's children for one of its events, over the children
// it had when the event began: a child's handler may remove itself, a
// sibling or the parent, or add children. The walk reads the node's own
// list while nothing changes it; before the list first changes, the
// children as they were are copied and held until the walk is over
// (childrenWillChange), so a walk that changes nothing copies nothing.
// A child that has left the parent meanwhile gets nothing.
class CCNode::ChildWalk {
public:
    explicit ChildWalk(CCNode* parent) : m_parent(parent), m_outer(parent->m_pChildWalks) {
        parent->m_pChildWalks = this;
    }
    ~ChildWalk() {
        // Walks end innermost first; an error that unwinds several still
        // finds its own.
        ChildWalk** link = &m_parent->m_pChildWalks;
        while (*link && *link != this) link = &(*link)->m_outer;
        if (*link) *link = m_outer;
        for (CCNode* child : m_saved) child->release();
    }
    ChildWalk(const ChildWalk&) = delete;
    ChildWalk& operator=(const ChildWalk&) = delete;

    // The list is about to change: the rest of the walk goes over a copy.
    void save() {
        if (m_bSaved) return;
        m_bSaved = true;
        CCArray* children = m_parent->m_pChildren;
        const unsigned int n = children ? children->count() : 0;
        m_saved.reserve(n);
        for (unsigned int i = 0; i < n; ++i) {
            CCNode* child = static_cast<CCNode*>(children->data->arr[i]);
            child->retain();
            m_saved.push_back(child);
        }
    }

    template <typename Event>
    void each(Event event) {
        for (unsigned int i = 0;; ++i) {
            CCNode* child;
            if (m_bSaved) {
                if (i >= m_saved.size()) break;
                child = m_saved[i];
            } else {
                // A list a script changed through its own handle (no
                // notice) is read as it is now, each child once held.
                CCArray* children = m_parent->m_pChildren;
                if (!children || i >= children->data->num) break;
                child = static_cast<CCNode*>(children->data->arr[i]);
            }
            if (child->m_pParent != m_parent) continue;
            NodeEventHold hold(child);
            event(child);
        }
    }

    ChildWalk* outer() const { return m_outer; }

private:
    CCNode* m_parent;
    ChildWalk* m_outer;
    bool m_bSaved = false;
    std::vector<CCNode*> m_saved;
};

// Out of line: most nodes have no children, and their events stay light.
__attribute__((noinline)) void CCNode::childrenEvent(void (CCNode::*event)())
{
    ChildWalk children(this);
    children.each([event](CCNode* child) { (child->*event)(); });
}

void CCNode::saveChildWalks()
{
    for (ChildWalk* walk = m_pChildWalks; walk; walk = walk->outer()) walk->save();
}

// The levels a node holds that are not its children, and the nodes that
// hold it that are not its parent: each holder retains what it holds, and
// takes the link away (dropLevel) before it lets go.
struct CCNode::NestingLinks {
    std::vector<CCNode*> held;
    std::vector<CCNode*> holders;
};

namespace {

void eraseOne(std::vector<CCNode*>& nodes, CCNode* node)
{
    for (auto it = nodes.begin(); it != nodes.end(); ++it) {
        if (*it == node) {
            nodes.erase(it);
            return;
        }
    }
}

}  // namespace

unsigned int CCNode::s_globalOrderOfArrival = 1;

CCNode::CCNode(void)
    : m_fRotationX(0.0f)
    , m_fRotationY(0.0f)
    , m_fScaleX(1.0f)
    , m_fScaleY(1.0f)
    , m_fVertexZ(0.0f)
    , m_obPosition(CCPointZero)
    , m_fSkewX(0.0f)
    , m_fSkewY(0.0f)
    , m_obAnchorPointInPoints(CCPointZero)
    , m_obAnchorPoint(CCPointZero)
    , m_obContentSize(CCSizeZero)
    , m_sAdditionalTransform(CCAffineTransformMakeIdentity())
    , m_sTransform(CCAffineTransformMakeIdentity())
    , m_sInverse(CCAffineTransformMakeIdentity())
    , m_pCamera(nullptr)
    , m_pGrid(nullptr)
    , m_nZOrder(0)
    , m_pChildren(nullptr)
    , m_pParent(nullptr)
    , m_nTag(kCCNodeTagInvalid)
    , m_pUserData(nullptr)
    , m_pUserObject(nullptr)
    , m_pShaderProgram(nullptr)
    , m_eGLServerState(ccGLServerState(0))
    , m_uOrderOfArrival(0)
    , m_pScheduler(nullptr)
    , m_pActionManager(nullptr)
    , m_bRunning(false)
    , m_bTransformDirty(true)
    , m_bInverseDirty(true)
    , m_bAdditionalTransformDirty(false)
    , m_bVisible(true)
    , m_bIgnoreAnchorPointForPosition(false)
    , m_bReorderChildDirty(false)
    , m_nScriptHandler(0)
    , m_nUpdateScriptHandler(0)
    , m_eScriptType(0)
    , m_pComponentContainer(nullptr)
    , m_bNodeTouchEnabled(false)
    , m_bNodeTouchPassEnabled(false)
    , m_dFPS(4.0)
    , m_nStatus(kCCNodeStatusCreated)
{
    CCDirector* director = CCDirector::sharedDirector();
    m_pActionManager = director->getActionManager();
    CC_SAFE_RETAIN(m_pActionManager);
    m_pScheduler = director->getScheduler();
    CC_SAFE_RETAIN(m_pScheduler);

    CCScriptEngineProtocol* engine = CCScriptEngineManager::sharedManager()->getScriptEngine();
    m_eScriptType = engine != nullptr ? engine->getScriptType() : 0;
    m_pComponentContainer = new CCComponentContainer(this);
}

CCNode::~CCNode(void)
{
    // Actions kept after this node may still point at it.
    actionTargetDied(this);
    unregisterScriptHandler();
    if (m_nUpdateScriptHandler) {
        CCScriptEngineProtocol* engine = CCScriptEngineManager::sharedManager()->getScriptEngine();
        if (engine) engine->removeScriptHandler(m_nUpdateScriptHandler);
    }

    CC_SAFE_RELEASE(m_pActionManager);
    CC_SAFE_RELEASE(m_pScheduler);
    CC_SAFE_RELEASE(m_pCamera);
    CC_SAFE_RELEASE(m_pGrid);
    CC_SAFE_RELEASE(m_pShaderProgram);
    CC_SAFE_RELEASE(m_pUserObject);

    if (m_pChildren && m_pChildren->count() > 0) {
        CCObject* child = nullptr;
        CCARRAY_FOREACH(m_pChildren, child) {
            CCNode* node = static_cast<CCNode*>(child);
            if (node) node->m_pParent = nullptr;
        }
    }
    CC_SAFE_RELEASE(m_pChildren);

    m_pComponentContainer->removeAll();
    CC_SAFE_DELETE(m_pComponentContainer);

    // Holders drop their links before they let go; what is left is taken
    // off the other ends all the same.
    if (m_pNestingLinks) {
        for (CCNode* below : m_pNestingLinks->held)
            if (below->m_pNestingLinks) eraseOne(below->m_pNestingLinks->holders, this);
        for (CCNode* holder : m_pNestingLinks->holders)
            if (holder->m_pNestingLinks) eraseOne(holder->m_pNestingLinks->held, this);
        delete m_pNestingLinks;
    }
}

bool CCNode::init()
{
    return true;
}

// Children are let go of without their cleanup, which would walk the
// whole subtree on the stack: each node of a stopped package gets its own
// turn. The scheduler and the action manager are kept: methods use them
// unchecked, and the collection has already taken this node off both.
void CCNode::heldObjects(CCHeldObjects& held)
{
    CCObject::heldObjects(held);
    if (held.lettingGo()) {
        removeAllChildrenWithCleanup(false);
    } else if (held.listing()) {
        held.held(m_pChildren);
        held.held(m_pActionManager);
        held.held(m_pScheduler);
    }
    held.member(m_pUserObject);
    held.kept(m_pGrid);
    held.kept(m_pShaderProgram);
    held.kept(m_pCamera);
    m_pComponentContainer->heldObjects(held);
}

CCNode* CCNode::create(void)
{
    CCNode* pRet = new CCNode();
    if (pRet && pRet->init()) {
        pRet->autorelease();
    } else {
        CC_SAFE_DELETE(pRet);
    }
    return pRet;
}

const char* CCNode::description()
{
    return CCString::createWithFormat("<CCNode | Tag = %d>", m_nTag)->getCString();
}

void CCNode::sendNodeEvent(int event)
{
    CCScriptEngineProtocol* engine = CCScriptEngineManager::sharedManager()->getScriptEngine();
    if (engine) {
        engine->executeNodeEvent(this, event);
    }
}

// ------------------------------------------------------------ frame rate

double CCNode::getFPS()
{
    return m_dFPS;
}

void CCNode::setFPS(float fps)
{
    // No rate at all would leave the director no interval to draw at.
    if (!(fps > 0)) {
        refuseInputFormat("setFPS(%g): a node asks for a number of frames a second above 0; refused", fps);
        return;
    }
    // A rate below one frame a second is most often the seconds between
    // frames given for a rate (setFPS(1/30) for 30 frames a second): it is
    // taken as given, and said.
    if (fps < 1)
        warnAuthorFormat("setFPS(%g) asks for a frame every %g s: setFPS takes frames a second (setFPS(%g) for a "
                         "frame every %g s)",
                         fps, 1 / fps, 1 / fps, fps);
    m_dFPS = fps;
    TALVO_TRACE("[DYNAMIC FPS] CCNode update talvo2d fps: %f", fps);
    CCDirector::sharedDirector()->updateFPS(fps);
}

// ------------------------------------------------------------ properties

void CCNode::setZOrder(int z)
{
    _setZOrder(z);
    if (m_pParent) {
        m_pParent->reorderChild(this, z);
    }
}

void CCNode::_setZOrder(int z) { m_nZOrder = z; }
int CCNode::getZOrder() { return m_nZOrder; }

float CCNode::getVertexZ() { return m_fVertexZ; }
void CCNode::setVertexZ(float var) { m_fVertexZ = var; }

float CCNode::getRotation()
{
    CCAssert(m_fRotationX == m_fRotationY, "CCNode#rotation. RotationX != RotationY. Don't know which one to return");
    return m_fRotationX;
}

void CCNode::setRotation(float newRotation)
{
    m_fRotationX = m_fRotationY = newRotation;
    m_bTransformDirty = m_bInverseDirty = true;
}

float CCNode::getRotationX() { return m_fRotationX; }
void CCNode::setRotationX(float fRotationX)
{
    m_fRotationX = fRotationX;
    m_bTransformDirty = m_bInverseDirty = true;
}

float CCNode::getRotationY() { return m_fRotationY; }
void CCNode::setRotationY(float fRotationY)
{
    m_fRotationY = fRotationY;
    m_bTransformDirty = m_bInverseDirty = true;
}

float CCNode::getScale(void)
{
    CCAssert(m_fScaleX == m_fScaleY, "CCNode#scale. ScaleX != ScaleY. Don't know which one to return");
    return m_fScaleX;
}

void CCNode::setScale(float scale)
{
    m_fScaleX = m_fScaleY = scale;
    m_bTransformDirty = m_bInverseDirty = true;
}

float CCNode::getScaleX() { return m_fScaleX; }
void CCNode::setScaleX(float newScaleX)
{
    m_fScaleX = newScaleX;
    m_bTransformDirty = m_bInverseDirty = true;
}

float CCNode::getScaleY() { return m_fScaleY; }
void CCNode::setScaleY(float newScaleY)
{
    m_fScaleY = newScaleY;
    m_bTransformDirty = m_bInverseDirty = true;
}

const CCPoint& CCNode::getPosition() { return m_obPosition; }
void CCNode::setPosition(const CCPoint& newPosition)
{
    m_obPosition = newPosition;
    m_bTransformDirty = m_bInverseDirty = true;
}

void CCNode::getPosition(float* x, float* y)
{
    *x = m_obPosition.x;
    *y = m_obPosition.y;
}

void CCNode::setPosition(float x, float y) { setPosition(ccp(x, y)); }
float CCNode::getPositionX(void) { return m_obPosition.x; }
float CCNode::getPositionY(void) { return m_obPosition.y; }
void CCNode::setPositionX(float x) { setPosition(ccp(x, m_obPosition.y)); }
void CCNode::setPositionY(float y) { setPosition(ccp(m_obPosition.x, y)); }

float CCNode::getSkewX() { return m_fSkewX; }
void CCNode::setSkewX(float newSkewX)
{
    m_fSkewX = newSkewX;
    m_bTransformDirty = m_bInverseDirty = true;
}

float CCNode::getSkewY() { return m_fSkewY; }
void CCNode::setSkewY(float newSkewY)
{
    m_fSkewY = newSkewY;
    m_bTransformDirty = m_bInverseDirty = true;
}

const CCPoint& CCNode::getAnchorPointInPoints() { return m_obAnchorPointInPoints; }
const CCPoint& CCNode::getAnchorPoint() { return m_obAnchorPoint; }

void CCNode::setAnchorPoint(const CCPoint& point)
{
    if (!point.equals(m_obAnchorPoint)) {
        m_obAnchorPoint = point;
        m_obAnchorPointInPoints = ccp(m_obContentSize.width * m_obAnchorPoint.x, m_obContentSize.height * m_obAnchorPoint.y);
        m_bTransformDirty = m_bInverseDirty = true;
    }
}

const CCSize& CCNode::getContentSize() const { return m_obContentSize; }

void CCNode::setContentSize(const CCSize& size)
{
    if (!size.equals(m_obContentSize)) {
        m_obContentSize = size;
        m_obAnchorPointInPoints = ccp(m_obContentSize.width * m_obAnchorPoint.x, m_obContentSize.height * m_obAnchorPoint.y);
        m_bTransformDirty = m_bInverseDirty = true;
    }
}

CCRect CCNode::getTouchableRect()
{
    float x = getPositionX();
    float y = getPositionY();
    const CCSize& size = getContentSize();
    return CCRectMake(x - size.width / 2, y - size.height / 2, size.width, size.height);
}

bool CCNode::isVisible() { return m_bVisible; }
void CCNode::setVisible(bool var) { m_bVisible = var; }

void CCNode::setOrderOfArrival(unsigned int uOrderOfArrival) { m_uOrderOfArrival = uOrderOfArrival; }
unsigned int CCNode::getOrderOfArrival() { return m_uOrderOfArrival; }

ccGLServerState CCNode::getGLServerState() { return m_eGLServerState; }
void CCNode::setGLServerState(ccGLServerState glServerState) { m_eGLServerState = glServerState; }

bool CCNode::isIgnoreAnchorPointForPosition() { return m_bIgnoreAnchorPointForPosition; }
void CCNode::ignoreAnchorPointForPosition(bool newValue)
{
    if (newValue != m_bIgnoreAnchorPointForPosition) {
        m_bIgnoreAnchorPointForPosition = newValue;
        m_bTransformDirty = m_bInverseDirty = true;
    }
}

CCArray* CCNode::getChildren() { return m_pChildren; }
unsigned int CCNode::getChildrenCount(void) const { return m_pChildren ? m_pChildren->count() : 0; }

CCNode* CCNode::getParent() { return m_pParent; }
bool CCNode::listsChild(const CCNode* child) const
{
    for (unsigned int i = m_pChildren ? m_pChildren->count() : 0; i > 0; --i) {
        if (m_pChildren->objectAtIndex(i - 1) == child) return true;
    }
    return false;
}
void CCNode::setParent(CCNode* var)
{
    // A parent holds its children; a parent named by hand that does not
    // list the node would be read after it is freed, and a node its
    // parent still lists must keep the way up to it (the nesting limit
    // and the walks that skip children gone meanwhile read it). Children
    // are added at the end, so the search starts there.
    if (var == m_pParent) return;
    CCNode* asked = var ? var : m_pParent;
    const bool listed = asked->listsChild(this);
    if (var && !listed) {
        refuseInput("setParent: the node is not a child of that parent; refused");
        return;
    }
    if (!var && listed) {
        refuseInput("setParent: the node is still its parent's child (removeFromParent takes it away); refused");
        return;
    }
    m_pParent = var;
}

CCGridBase* CCNode::getGrid() { return m_pGrid; }
void CCNode::setGrid(CCGridBase* pGrid)
{
    CC_SAFE_RETAIN(pGrid);
    CC_SAFE_RELEASE(m_pGrid);
    m_pGrid = pGrid;
}

int CCNode::getTag() const { return m_nTag; }
void CCNode::setTag(int var) { m_nTag = var; }

void* CCNode::getUserData() { return m_pUserData; }
void CCNode::setUserData(void* var) { m_pUserData = var; }

CCObject* CCNode::getUserObject() { return m_pUserObject; }
void CCNode::setUserObject(CCObject* pUserObject)
{
    CC_SAFE_RETAIN(pUserObject);
    CC_SAFE_RELEASE(m_pUserObject);
    m_pUserObject = pUserObject;
}

CCGLProgram* CCNode::getShaderProgram() { return m_pShaderProgram; }
void CCNode::setShaderProgram(CCGLProgram* pShaderProgram)
{
    // Drawing needs a program: one in use is never taken away (the next
    // draw would stop on the missing program).
    if (!pShaderProgram) {
        if (m_pShaderProgram) refuseInput("setShaderProgram: a node needs a shader program; nil refused");
        return;
    }
    CC_SAFE_RETAIN(pShaderProgram);
    CC_SAFE_RELEASE(m_pShaderProgram);
    m_pShaderProgram = pShaderProgram;
}

CCCamera* CCNode::getCamera()
{
    if (!m_pCamera) {
        m_pCamera = new CCCamera();
    }
    return m_pCamera;
}

bool CCNode::isRunning() { return m_bRunning; }

void CCNode::registerScriptHandler(int nHandler)
{
    unregisterScriptHandler();
    m_nScriptHandler = nHandler;
}

void CCNode::unregisterScriptHandler(void)
{
    if (m_nScriptHandler) {
        CCScriptEngineProtocol* engine = CCScriptEngineManager::sharedManager()->getScriptEngine();
        if (engine) engine->removeScriptHandler(m_nScriptHandler);
        m_nScriptHandler = 0;
    }
}

// -------------------------------------------------------------- children

void CCNode::childrenAlloc(void)
{
    m_pChildren = CCArray::createWithCapacity(4);
    m_pChildren->retain();
}

bool CCNode::roomForChildren(unsigned int extra, const char* call)
{
    const bool made = !m_pChildren;
    if (made) childrenAlloc();
    if (m_pChildren->roomFor(extra)) return true;
    // A node that had no list has none again (getChildren stays nil).
    if (made) {
        m_pChildren->release();
        m_pChildren = nullptr;
    }
    refuseOutOfMemory(call);
    return false;
}

CCNode* CCNode::getChildByTag(int aTag)
{
    CCAssert(aTag != kCCNodeTagInvalid, "Invalid tag");
    if (m_pChildren && m_pChildren->count() > 0) {
        CCObject* child = nullptr;
        CCARRAY_FOREACH(m_pChildren, child) {
            CCNode* pNode = static_cast<CCNode*>(child);
            if (pNode && pNode->m_nTag == aTag) return pNode;
        }
    }
    return nullptr;
}

CCNode::NestingLinks& CCNode::nestingLinks()
{
    if (!m_pNestingLinks) m_pNestingLinks = new NestingLinks();
    return *m_pNestingLinks;
}

bool CCNode::holdsLevels() const
{
    return m_pNestingLinks && !m_pNestingLinks->held.empty();
}

unsigned int CCNode::nestingHeightOf(CCNode* node)
{
    // Counted on a stack of its own, each node and link once (a scene or
    // a sprite may be held at several places), and written back to every
    // node counted: the counts are exact, so every link still has its
    // upper node above its lower one. Only asked when the bound kept
    // would refuse.
    struct Frame {
        CCNode* node;
        unsigned int next;
        unsigned int height;
    };
    std::unordered_map<CCNode*, unsigned int> counted;
    std::vector<Frame> todo{{node, 0, 0}};
    while (!todo.empty()) {
        Frame& at = todo.back();
        CCArray* children = at.node->m_pChildren;
        const unsigned int childCount = children ? children->count() : 0;
        const unsigned int heldCount = at.node->m_pNestingLinks ? at.node->m_pNestingLinks->held.size() : 0;
        if (at.next < childCount + heldCount) {
            const unsigned int i = at.next++;
            CCNode* below = i < childCount ? static_cast<CCNode*>(children->objectAtIndex(i))
                                           : at.node->m_pNestingLinks->held[i - childCount];
            const auto done = counted.find(below);
            if (done != counted.end()) {
                at.height = std::max(at.height, done->second + 1);
            } else if (todo.size() >= static_cast<size_t>(kNestingDepthLimit)) {
                // Deeper than any tree the limit lets be made.
                return kNestingDepthLimit;
            } else {
                todo.push_back({below, 0, 0});
            }
            continue;
        }
        const Frame finished = at;
        todo.pop_back();
        finished.node->m_uNestingHeight = finished.height;
        counted.emplace(finished.node, finished.height);
        if (!todo.empty()) todo.back().height = std::max(todo.back().height, finished.height + 1);
    }
    return node->m_uNestingHeight;
}

// Every node's cached height is at least each of its levels' plus one, so
// one walk up from here, along parents and holders, raises what a new
// level below needs and stops where the heights already suffice: that is
// at once, mostly. A level that is this node or above it is met on the
// way, as the heights along a way up from it never suffice; a height that
// would reach the limit is refused. A refusal puts the heights back to
// bounds that hold without the new level.
//
// The walk goes up by ways: the first from this node through its parents,
// where nearly every walk ends; each node raised that has holders (a
// transition holding a scene, a render texture its sprite) adds a way
// from each holder, walked once the way before has ended. Nothing is
// allocated unless a node with holders is raised.
CCNode::Nesting CCNode::raiseHeightsAbove(CCNode* below)
{
    const unsigned int limit = static_cast<unsigned int>(kNestingDepthLimit);
    // The ways still to walk, from a holder with the height it needs.
    std::vector<std::pair<CCNode*, unsigned int>> ways;
    // The nodes raised past the first way, in the order raised (the first
    // way's are counted: its parents find them again).
    std::vector<CCNode*> raisedAbove;
    unsigned int raisedOnFirst = 0;
    bool firstWay = true;
    CCNode* from = this;
    unsigned int need = below->m_uNestingHeight + 1;
    Nesting result = Nesting::kFits;
    for (;;) {
        for (CCNode* at = from; at; at = at->m_pParent, ++need) {
            if (at == below) {
                result = firstWay ? Nesting::kCycle : Nesting::kCycleThroughLevel;
                break;
            }
            if (at->m_uNestingHeight >= need) break;
            if (need >= limit) {
                result = Nesting::kTooDeep;
                break;
            }
            at->m_uNestingHeight = need;
            if (firstWay)
                ++raisedOnFirst;
            else
                raisedAbove.push_back(at);
            if (at->m_pNestingLinks) {
                for (CCNode* holder : at->m_pNestingLinks->holders) ways.emplace_back(holder, need + 1);
            }
        }
        if (result != Nesting::kFits || ways.empty()) break;
        from = ways.back().first;
        need = ways.back().second;
        ways.pop_back();
        firstWay = false;
    }
    if (result != Nesting::kFits) {
        // Each node raised gets the bound its levels give, in the order it
        // was raised: a node's levels that were raised come before it.
        CCNode* at = this;
        for (unsigned int i = 0; i < raisedOnFirst; ++i, at = at->m_pParent) at->m_uNestingHeight = heightFromLevels(at);
        for (CCNode* node : raisedAbove) node->m_uNestingHeight = heightFromLevels(node);
    }
    return result;
}

unsigned int CCNode::heightFromLevels(CCNode* node)
{
    unsigned int height = 0;
    CCArray* children = node->m_pChildren;
    for (unsigned int i = 0; children && i < children->data->num; ++i)
        height = std::max(height, static_cast<CCNode*>(children->data->arr[i])->m_uNestingHeight + 1);
    if (node->m_pNestingLinks) {
        for (CCNode* level : node->m_pNestingLinks->held) height = std::max(height, level->m_uNestingHeight + 1);
    }
    return height;
}

bool CCNode::acceptNestingWalk(CCNode* below, const char* who, const char* what)
{
    Nesting result = raiseHeightsAbove(below);
    if (result == Nesting::kTooDeep) {
        // The height kept may be from levels gone since.
        nestingHeightOf(below);
        result = raiseHeightsAbove(below);
    }
    switch (result) {
    case Nesting::kFits:
        return true;
    case Nesting::kCycle:
        refuseInputFormat("%s: %s is this node or one of its parents; refused", who, what);
        return false;
    case Nesting::kCycleThroughLevel:
        refuseInputFormat("%s: %s holds this node (through children, a transition's scenes or a render texture's "
                          "sprite); refused",
                          who, what);
        return false;
    case Nesting::kTooDeep:
        break;
    }
    refuseInputFormat("%s: nodes nested deeper than the nesting limit of %d levels; refused", who, kNestingDepthLimit);
    return false;
}

bool CCNode::holdLevel(CCNode* below, const char* who, const char* what)
{
    if (!below || !acceptNesting(below, who, what)) return false;
    nestingLinks().held.push_back(below);
    below->nestingLinks().holders.push_back(this);
    return true;
}

void CCNode::dropLevel(CCNode* below)
{
    if (!below || !m_pNestingLinks || !below->m_pNestingLinks) return;
    eraseOne(m_pNestingLinks->held, below);
    eraseOne(below->m_pNestingLinks->holders, this);
}

bool CCNode::acceptsNewWork(const char* who)
{
    if (!isFinished()) return true;
    refuseInputFormat("%s: the node is being freed; refused", who);
    return false;
}

void CCNode::addChild(CCNode* child, int zOrder, int tag)
{
    CCAssert(child != nullptr, "Argument must be non-nil");
    CCAssert(child == nullptr || child->m_pParent == nullptr, "child already added. It can't be added again");
    if (!child) return;
    if (!acceptsNewWork("addChild")) return;
    if (child->m_pParent) {
        // Refused: a second parent would corrupt both trees. A script can
        // ask for it, so it is refused in both flavours, at the script's line.
        refuseInput("child already added. It can't be added again");
        return;
    }
    // A node inside its own subtree would make every walk of the tree
    // endless; one nested past the limit would not fit the stack.
    if (!acceptNesting(child, "addChild", "the child")) return;
    // The list's room first: nothing below may be left halfway.
    if (!roomForChildren(1, "CCNode:addChild")) return;

    insertChild(child, zOrder);
    child->m_nTag = tag;
    // The link is the engine's own, set here; an override of setParent is
    // told of it and cannot undo it.
    // A setParent override that took the child away again (its own
    // removeFromParent) leaves nothing to enter.
    if (!child->linkParent(this)) return;
    child->setOrderOfArrival(s_globalOrderOfArrival++);

    if (m_bRunning) {
        NodeEventHold hold(child->eventsMayRunScripts() ? child : nullptr);
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void CCNode::addChild(CCNode* child, int zOrder)
{
    CCAssert(child != nullptr, "Argument must be non-nil");
    if (!child) return;
    addChild(child, zOrder, child->m_nTag);
}

void CCNode::addChild(CCNode* child)
{
    CCAssert(child != nullptr, "Argument must be non-nil");
    if (!child) return;
    addChild(child, child->m_nZOrder, child->m_nTag);
}

void CCNode::removeFromParent() { removeFromParentAndCleanup(true); }

void CCNode::removeFromParentAndCleanup(bool cleanup)
{
    if (m_pParent != nullptr) {
        m_pParent->removeChild(this, cleanup);
    }
}

void CCNode::removeChild(CCNode* child) { removeChild(child, true); }

void CCNode::removeChild(CCNode* child, bool cleanup)
{
    if (m_pChildren == nullptr || child == nullptr) {
        return;
    }
    if (m_pChildren->containsObject(child)) {
        detachChild(child, cleanup);
    }
}

void CCNode::removeChildByTag(int tag) { removeChildByTag(tag, true); }

void CCNode::removeChildByTag(int tag, bool cleanup)
{
    CCAssert(tag != kCCNodeTagInvalid, "Invalid tag");
    CCNode* child = getChildByTag(tag);
    if (child == nullptr) {
        TALVO_TRACE("talvo2d: removeChildByTag(tag = %d): child not found!", tag);
    } else {
        removeChild(child, cleanup);
    }
}

void CCNode::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void CCNode::removeAllChildrenWithCleanup(bool cleanup)
{
    if (!m_pChildren || m_pChildren->count() == 0) return;
    // A child's handler may take away this node's last reference.
    NodeEventHold self(this);
    {
        ChildWalk children(this);
        children.each([this, cleanup](CCNode* pNode) {
            // A child that has already left (its exit ran) gets no second one.
            if (m_bRunning && pNode->m_bRunning) {
                pNode->onExitTransitionDidStart();
                pNode->onExit();
            }
            if (cleanup) {
                pNode->cleanup();
            }
            if (pNode->m_pParent == this) pNode->m_pParent = nullptr;
        });
    }
    // What a handler added meanwhile stays, in its order; the rest goes,
    // let go of last first as a whole list's removal lets go. In place: a
    // removal asks for no memory, since it could not be refused (a child
    // kept out of a list the allocator refused would keep this parent).
    childrenWillChange();
    const CCObjectKeptAlive kept(m_pChildren);
    ccArray* list = m_pChildren->data;
    CCObject** const first = list->arr;
    CCObject** const end = std::stable_partition(first, first + list->num, [this](CCObject* o) {
        return static_cast<CCNode*>(o)->m_pParent == this;
    });
    const unsigned int staying = static_cast<unsigned int>(end - first);
    while (list->num > staying) {
        list->num--;
        list->arr[list->num]->release();
    }
}

void CCNode::detachChild(CCNode* child, bool doCleanup)
{
    NodeEventHold hold(child->eventsMayRunScripts() ? child : nullptr);
    // A child whose exit already ran (its own handler removes it) gets no
    // second one.
    if (m_bRunning && child->m_bRunning) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (doCleanup) {
        child->cleanup();
    }
    // A handler above may have taken the child away already, or put it
    // back (its exit handler added it to this node again, so it entered
    // again): it stays where the handler left it, not dropped while it
    // runs.
    if (child->m_pParent != this || (m_bRunning && child->isRunning())) return;
    child->m_pParent = nullptr;
    childrenWillChange();
    m_pChildren->removeObject(child);
}

void CCNode::insertChild(CCNode* child, int z)
{
    m_bReorderChildDirty = true;
    childrenWillChange();
    m_pChildren->addObject(child);
    child->_setZOrder(z);
}

void CCNode::reorderChild(CCNode* child, int zOrder)
{
    CCAssert(child != nullptr, "Child must be non-nil");
    if (!child) return;
    m_bReorderChildDirty = true;
    child->setOrderOfArrival(s_globalOrderOfArrival++);
    child->_setZOrder(zOrder);
}

void CCNode::sortAllChildren()
{
    if (!m_bReorderChildDirty) {
        return;
    }
    if (m_pChildren) {
        childrenWillChange();
        // Insertion sort: stable, and linear when little has changed.
        int length = (int)m_pChildren->data->num;
        CCNode** x = (CCNode**)m_pChildren->data->arr;
        for (int i = 1; i < length; i++) {
            CCNode* tempItem = x[i];
            int j = i - 1;
            while (j >= 0 && (tempItem->m_nZOrder < x[j]->m_nZOrder ||
                              (tempItem->m_nZOrder == x[j]->m_nZOrder &&
                               tempItem->m_uOrderOfArrival < x[j]->m_uOrderOfArrival))) {
                x[j + 1] = x[j];
                j = j - 1;
            }
            x[j + 1] = tempItem;
        }
    }
    m_bReorderChildDirty = false;
}

// ----------------------------------------------------------- drawing

void CCNode::draw()
{
}

void CCNode::visit()
{
    if (!m_bVisible) {
        return;
    }
    // A plain node without children or grid draws nothing: pushing,
    // multiplying and popping its matrix would change nothing on screen,
    // and its transform is computed when something asks for it. It costs
    // less than asking the budget would, so it does not ask.
    if ((m_pChildren == nullptr || m_pChildren->count() == 0) && m_pGrid == nullptr &&
        typeid(*this) == typeid(CCNode)) {
        m_uOrderOfArrival = 0;
        checkStatus();
        return;
    }
    visitWalk();
}

// Out of line: what the walk holds costs the plain nodes above nothing.
__attribute__((noinline)) void CCNode::visitWalk()
{
    // Past the frame's budget a visit draws nothing more: each one in
    // progress goes on over its children, which return at once.
    if (frameBudgetSpent()) {
        return;
    }
    // Sprites drawn in this visit may wait to be drawn with their
    // neighbours; the outermost visit draws what still waits as it ends.
    SpriteDrawQueue::VisitScope drawing;
    // A script's draw or visit may let go of this node or of what it
    // holds: what goes is freed when the outermost walk ends, and this
    // node, held by its visit, is visited to its end as one that a script
    // still holds would be.
    CCWalkHold walking;
    NodeEventHold visiting(this);
    kmGLPushMatrix();

    // The grid that began this visit's drawing ends it, whatever a script
    // the visit calls does to the node's grid meanwhile (the walk's hold
    // keeps it).
    CCGridBase* const grid = m_pGrid && m_pGrid->isActive() ? m_pGrid : nullptr;
    if (grid) {
        grid->beforeDraw();
    }

    this->transform();

    CCNode* pNode = nullptr;
    unsigned int i = 0;

    if (m_pChildren && m_pChildren->count() > 0) {
        sortAllChildren();
        ccArray* arrayData = m_pChildren->data;
        for (; i < arrayData->num; i++) {
            pNode = (CCNode*)arrayData->arr[i];
            if (pNode && pNode->m_nZOrder < 0) {
                pNode->visit();
            } else {
                break;
            }
        }
        this->draw();
        for (; i < arrayData->num; i++) {
            pNode = (CCNode*)arrayData->arr[i];
            if (pNode) {
                pNode->visit();
            }
        }
    } else {
        this->draw();
    }

    m_uOrderOfArrival = 0;

    if (grid) {
        grid->afterDraw(this);
    }

    kmGLPopMatrix();

    checkStatus();
}

void CCNode::checkStatus()
{
    switch (m_nStatus) {
    case kCCNodeStatusCreated:
        m_nStatus = kCCNodeStatusDrawnOnce;
        break;
    case kCCNodeStatusDrawnOnce:
        m_nStatus = kCCNodeStatusDrawnTwice;
        break;
    case kCCNodeStatusDrawnTwice:
        m_nStatus = kCCNodeStatusSteady;
        if (m_eScriptType != 0) sendNodeEvent(KCCNodeOnShow);
        break;
    case kCCNodeStatusDestroy:
        m_nStatus = kCCNodeStatusSteady;
        if (m_eScriptType != 0) sendNodeEvent(KCCNodeOnDestroy);
        break;
    default:
        break;
    }
}

void CCNode::transformAncestors()
{
    if (m_pParent != nullptr) {
        m_pParent->transformAncestors();
        m_pParent->transform();
    }
}

void CCNode::transform()
{
    kmMat4 transfrom4x4;
    CCAffineTransform tmpAffine = this->nodeToParentTransform();
    CGAffineToGL(&tmpAffine, transfrom4x4.mat);
    transfrom4x4.mat[14] = m_fVertexZ;
    kmGLMultMatrix(&transfrom4x4);

    if (m_pCamera != nullptr && !(m_pGrid != nullptr && m_pGrid->isActive())) {
        bool translate = (m_obAnchorPointInPoints.x != 0.0f || m_obAnchorPointInPoints.y != 0.0f);
        if (translate) kmGLTranslatef(m_obAnchorPointInPoints.x, m_obAnchorPointInPoints.y, 0);
        m_pCamera->locate();
        if (translate) kmGLTranslatef(-m_obAnchorPointInPoints.x, -m_obAnchorPointInPoints.y, 0);
    }
}

// -------------------------------------------------------------- lifecycle

// Past the budget of the frame (or of the script call) that enters or
// leaves a tree, each event walk does nothing more: a node not reached is
// left as it was (not running, or running still), and one whose children
// were cut short ends its own part, so that every node is in one state or
// the other and its own exit, or the package's stop, finds it so. The
// package is stopped over that budget, and its stop gives back what any
// of its nodes registered.
void CCNode::onEnter()
{
    if (frameBudgetSpent()) return;
    NodeEventHold hold(eventsMayRunScripts() ? this : nullptr);
    if (m_pChildren && m_pChildren->data->num > 0) childrenEvent(&CCNode::onEnter);
    this->resumeSchedulerAndActions();
    m_bRunning = true;
    if (m_eScriptType != 0) sendNodeEvent(kCCNodeOnEnter);
    CCDirector::sharedDirector()->updateFPS((float)getFPS());
}

void CCNode::onEnterTransitionDidFinish()
{
    if (frameBudgetSpent()) return;
    NodeEventHold hold(eventsMayRunScripts() ? this : nullptr);
    if (m_pChildren && m_pChildren->data->num > 0) childrenEvent(&CCNode::onEnterTransitionDidFinish);
    if (m_eScriptType == 2) sendNodeEvent(kCCNodeOnEnterTransitionDidFinish);
}

void CCNode::onExitTransitionDidStart()
{
    if (frameBudgetSpent()) return;
    NodeEventHold hold(eventsMayRunScripts() ? this : nullptr);
    if (m_pChildren && m_pChildren->data->num > 0) childrenEvent(&CCNode::onExitTransitionDidStart);
    if (m_eScriptType == 2) sendNodeEvent(kCCNodeOnExitTransitionDidStart);
}

void CCNode::onExit()
{
    if (frameBudgetSpent()) return;
    NodeEventHold hold(eventsMayRunScripts() ? this : nullptr);
    this->pauseSchedulerAndActions();
    m_bRunning = false;
    if (m_eScriptType != 0) sendNodeEvent(kCCNodeOnExit);
    if (m_pChildren && m_pChildren->data->num > 0) childrenEvent(&CCNode::onExit);
    CCDirector::sharedDirector()->removeFPS((float)getFPS());
}

void CCNode::cleanup()
{
    // The scheduler or the action manager may hold the last reference (a
    // script's node kept only by its own scheduled update): the node stays
    // until its cleanup is over.
    NodeEventHold hold(this);
    this->stopAllActions();
    this->unscheduleAllSelectors();
    if (m_eScriptType != 0) sendNodeEvent(kCCNodeOnCleanup);
    if (m_pChildren && m_pChildren->data->num > 0) childrenEvent(&CCNode::cleanup);
}

// ---------------------------------------------------------------- actions

void CCNode::setActionManager(CCActionManager* actionManager)
{
    // Every node runs its actions somewhere: one in use is never taken away.
    if (!actionManager) {
        refuseInput("setActionManager: a node needs an action manager; nil refused");
        return;
    }
    if (actionManager != m_pActionManager) {
        this->stopAllActions();
        CC_SAFE_RETAIN(actionManager);
        CC_SAFE_RELEASE(m_pActionManager);
        m_pActionManager = actionManager;
    }
}

CCActionManager* CCNode::getActionManager() { return m_pActionManager; }

CCAction* CCNode::runAction(CCAction* action)
{
    // A script's action that finished is freed unless the script kept it:
    // its handle then gives nil here, which is what an author meets.
    CCAssert(action != nullptr, "runAction: the action given is nil, or one that finished and was freed (an action "
                                "is freed when it ends unless the script keeps it with retain())");
    if (!action || !m_pActionManager) return action;
    m_pActionManager->addAction(action, this, !m_bRunning);
    return action;
}

void CCNode::stopAllActions()
{
    if (m_pActionManager) m_pActionManager->removeAllActionsFromTarget(this);
}

void CCNode::stopAction(CCAction* action)
{
    if (m_pActionManager) m_pActionManager->removeAction(action);
}

void CCNode::stopActionByTag(int tag)
{
    CCAssert(tag != kCCActionTagInvalid, "Invalid tag");
    if (m_pActionManager) m_pActionManager->removeActionByTag(tag, this);
}

CCAction* CCNode::getActionByTag(int tag)
{
    CCAssert(tag != kCCActionTagInvalid, "Invalid tag");
    return m_pActionManager ? m_pActionManager->getActionByTag(tag, this) : nullptr;
}

unsigned int CCNode::numberOfRunningActions()
{
    return m_pActionManager ? m_pActionManager->numberOfRunningActionsInTarget(this) : 0;
}

// ------------------------------------------------------------- scheduling

void CCNode::setScheduler(CCScheduler* scheduler)
{
    // Every node is scheduled somewhere: one in use is never taken away.
    if (!scheduler) {
        refuseInput("setScheduler: a node needs a scheduler; nil refused");
        return;
    }
    if (scheduler != m_pScheduler) {
        this->unscheduleAllSelectors();
        CC_SAFE_RETAIN(scheduler);
        CC_SAFE_RELEASE(m_pScheduler);
        m_pScheduler = scheduler;
    }
}

CCScheduler* CCNode::getScheduler() { return m_pScheduler; }

void CCNode::scheduleUpdate() { scheduleUpdateWithPriority(0); }

void CCNode::scheduleUpdateWithPriority(int priority)
{
    m_pScheduler->scheduleUpdateForTarget(this, priority, !m_bRunning);
}

void CCNode::scheduleUpdateWithPriorityLua(int nHandler, int priority)
{
    unscheduleUpdate();
    m_nUpdateScriptHandler = nHandler;
    m_pScheduler->scheduleUpdateForTarget(this, priority, !m_bRunning);
}

void CCNode::unscheduleUpdate()
{
    m_pScheduler->unscheduleUpdateForTarget(this);
    if (m_nUpdateScriptHandler) {
        CCScriptEngineProtocol* engine = CCScriptEngineManager::sharedManager()->getScriptEngine();
        if (engine) engine->removeScriptHandler(m_nUpdateScriptHandler);
        m_nUpdateScriptHandler = 0;
    }
}

void CCNode::schedule(SEL_SCHEDULE selector)
{
    this->schedule(selector, 0.0f, kCCRepeatForever, 0.0f);
}

void CCNode::schedule(SEL_SCHEDULE selector, float interval)
{
    this->schedule(selector, interval, kCCRepeatForever, 0.0f);
}

void CCNode::schedule(SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay)
{
    CCAssert(selector, "Argument must be non-nil");
    CCAssert(interval >= 0, "Argument must be positive");
    if (!selector) return;
    m_pScheduler->scheduleSelector(selector, this, interval, repeat, delay, !m_bRunning);
}

void CCNode::scheduleOnce(SEL_SCHEDULE selector, float delay)
{
    this->schedule(selector, 0.0f, 0, delay);
}

void CCNode::unschedule(SEL_SCHEDULE selector)
{
    if (selector == nullptr) return;
    m_pScheduler->unscheduleSelector(selector, this);
}

void CCNode::unscheduleAllSelectors()
{
    m_pScheduler->unscheduleAllForTarget(this);
}

void CCNode::resumeSchedulerAndActions()
{
    m_pScheduler->resumeTarget(this);
    if (m_pActionManager) m_pActionManager->resumeTarget(this);
}

void CCNode::pauseSchedulerAndActions()
{
    m_pScheduler->pauseTarget(this);
    if (m_pActionManager) m_pActionManager->pauseTarget(this);
}

void CCNode::update(float fDelta)
{
    if (m_nUpdateScriptHandler) {
        CCScriptEngineProtocol* engine = CCScriptEngineManager::sharedManager()->getScriptEngine();
        if (engine) engine->executeSchedule(m_nUpdateScriptHandler, fDelta, this);
    }
    if (m_pComponentContainer && !m_pComponentContainer->isEmpty()) {
        m_pComponentContainer->visit(fDelta);
    }
}

// ------------------------------------------------------------- transforms

CCRect CCNode::boundingBox()
{
    CCRect rect = CCRectMake(0, 0, m_obContentSize.width, m_obContentSize.height);
    return CCRectApplyAffineTransform(rect, nodeToParentTransform());
}

CCAffineTransform CCNode::nodeToParentTransform(void)
{
    if (m_bTransformDirty) {
        float x = m_obPosition.x;
        float y = m_obPosition.y;

        if (m_bIgnoreAnchorPointForPosition) {
            x += m_obAnchorPointInPoints.x;
            y += m_obAnchorPointInPoints.y;
        }

        float cx = 1, sx = 0, cy = 1, sy = 0;
        if (m_fRotationX || m_fRotationY) {
            float radiansX = -CC_DEGREES_TO_RADIANS(m_fRotationX);
            float radiansY = -CC_DEGREES_TO_RADIANS(m_fRotationY);
            cx = cosf(radiansX);
            sx = sinf(radiansX);
            // A plain rotation turns both axes by the same angle.
            if (radiansY == radiansX) {
                cy = cx;
                sy = sx;
            } else {
                cy = cosf(radiansY);
                sy = sinf(radiansY);
            }
        }

        bool needsSkewMatrix = (m_fSkewX || m_fSkewY);

        if (!needsSkewMatrix && !m_obAnchorPointInPoints.equals(CCPointZero)) {
            x += cy * -m_obAnchorPointInPoints.x * m_fScaleX + -sx * -m_obAnchorPointInPoints.y * m_fScaleY;
            y += sy * -m_obAnchorPointInPoints.x * m_fScaleX + cx * -m_obAnchorPointInPoints.y * m_fScaleY;
        }

        m_sTransform = CCAffineTransformMake(cy * m_fScaleX, sy * m_fScaleX, -sx * m_fScaleY, cx * m_fScaleY, x, y);

        if (needsSkewMatrix) {
            CCAffineTransform skewMatrix = CCAffineTransformMake(1.0f, tanf(CC_DEGREES_TO_RADIANS(m_fSkewY)),
                                                                 tanf(CC_DEGREES_TO_RADIANS(m_fSkewX)), 1.0f,
                                                                 0.0f, 0.0f);
            m_sTransform = CCAffineTransformConcat(skewMatrix, m_sTransform);
            if (!m_obAnchorPointInPoints.equals(CCPointZero)) {
                m_sTransform = CCAffineTransformTranslate(m_sTransform, -m_obAnchorPointInPoints.x, -m_obAnchorPointInPoints.y);
            }
        }

        if (m_bAdditionalTransformDirty) {
            m_sTransform = CCAffineTransformConcat(m_sTransform, m_sAdditionalTransform);
            m_bAdditionalTransformDirty = false;
        }

        m_bTransformDirty = false;
    }
    return m_sTransform;
}

void CCNode::setAdditionalTransform(const CCAffineTransform& additionalTransform)
{
    m_sAdditionalTransform = additionalTransform;
    m_bTransformDirty = true;
    m_bInverseDirty = true;
    m_bAdditionalTransformDirty = true;
}

CCAffineTransform CCNode::parentToNodeTransform(void)
{
    if (m_bInverseDirty) {
        m_sInverse = CCAffineTransformInvert(this->nodeToParentTransform());
        m_bInverseDirty = false;
    }
    return m_sInverse;
}

CCAffineTransform CCNode::nodeToWorldTransform()
{
    CCAffineTransform t = this->nodeToParentTransform();
    for (CCNode* p = m_pParent; p != nullptr; p = p->m_pParent) {
        t = CCAffineTransformConcat(t, p->nodeToParentTransform());
    }
    return t;
}

CCAffineTransform CCNode::worldToNodeTransform(void)
{
    return CCAffineTransformInvert(this->nodeToWorldTransform());
}

CCPoint CCNode::convertToNodeSpace(const CCPoint& worldPoint)
{
    return CCPointApplyAffineTransform(worldPoint, worldToNodeTransform());
}

CCPoint CCNode::convertToWorldSpace(const CCPoint& nodePoint)
{
    return CCPointApplyAffineTransform(nodePoint, nodeToWorldTransform());
}

CCPoint CCNode::convertToNodeSpaceAR(const CCPoint& worldPoint)
{
    CCPoint nodePoint = convertToNodeSpace(worldPoint);
    return ccpSub(nodePoint, m_obAnchorPointInPoints);
}

CCPoint CCNode::convertToWorldSpaceAR(const CCPoint& nodePoint)
{
    CCPoint pt = ccpAdd(nodePoint, m_obAnchorPointInPoints);
    return convertToWorldSpace(pt);
}

CCPoint CCNode::convertToWindowSpace(const CCPoint& nodePoint)
{
    CCPoint worldPoint = this->convertToWorldSpace(nodePoint);
    return CCDirector::sharedDirector()->convertToUI(worldPoint);
}

CCPoint CCNode::convertTouchToNodeSpace(CCTouch* touch)
{
    if (!touch) {
        refuseInput("convertTouchToNodeSpace: no touch given; refused");
        return CCPointZero;
    }
    CCPoint point = touch->getLocation();
    return this->convertToNodeSpace(point);
}

CCPoint CCNode::convertTouchToNodeSpaceAR(CCTouch* touch)
{
    if (!touch) {
        refuseInput("convertTouchToNodeSpaceAR: no touch given; refused");
        return CCPointZero;
    }
    CCPoint point = touch->getLocation();
    return this->convertToNodeSpaceAR(point);
}


void CCNode::updateTransform()
{
    if (m_pChildren && m_pChildren->count() > 0) {
        // A child's script may let go of this node or of the children
        // (see visit).
        CCWalkHold walking;
        NodeEventHold walked(this);
        CCObject* child = nullptr;
        CCARRAY_FOREACH(m_pChildren, child) {
            static_cast<CCNode*>(child)->updateTransform();
        }
    }
}

// ------------------------------------------------------------- components

CCComponent* CCNode::getComponent(const char* pName) const
{
    return m_pComponentContainer->get(pName);
}

bool CCNode::addComponent(CCComponent* pComponent)
{
    return m_pComponentContainer->add(pComponent);
}

bool CCNode::removeComponent(const char* pName)
{
    return m_pComponentContainer->remove(pName);
}

void CCNode::removeAllComponents()
{
    m_pComponentContainer->removeAll();
}


// ------------------------------------------------------------ node touches

bool CCNode::nodeTouchBegan(CCTouch* pTouch)
{
    CC_UNUSED_PARAM(pTouch);
    CCLog("CCNode:请实现子类方法nodeTouchBegan，亲");
    return true;
}

bool CCNode::nodeTouchMoved(CCTouch* pTouch)
{
    CC_UNUSED_PARAM(pTouch);
    CCLog("CCNode:请实现子类方法nodeTouchMoved，亲");
    return true;
}

bool CCNode::nodeTouchEnded(CCTouch* pTouch)
{
    CC_UNUSED_PARAM(pTouch);
    CCLog("CCNode:请实现子类方法nodeTouchEnded，亲");
    return true;
}

bool CCNode::nodeTouchesBegan(CCSet* pTouches)
{
    CC_UNUSED_PARAM(pTouches);
    CCLog("CCNode:请实现子类方法nodeTouchesBegan，亲");
    return true;
}

bool CCNode::nodeTouchesMoved(CCSet* pTouches)
{
    CC_UNUSED_PARAM(pTouches);
    CCLog("CCNode:请实现子类方法nodeTouchesMoved，亲");
    return true;
}

bool CCNode::nodeTouchesEnded(CCSet* pTouches)
{
    CC_UNUSED_PARAM(pTouches);
    CCLog("CCNode:请实现子类方法nodeTouchesEnded，亲");
    return true;
}

bool CCNode::isClicked(CCPoint p)
{
    CCPoint nodeSpacePoint = convertToNodeSpace(p);
    CCLog("CCNode %s nodeSpacePoint (%0.2f, %0.2f)", CCNode::description(), nodeSpacePoint.x, nodeSpacePoint.y);
    CCRect rect = CCRectMake(0, 0, m_obContentSize.width, m_obContentSize.height);
    return rect.containsPoint(nodeSpacePoint);
}

NS_CC_END
