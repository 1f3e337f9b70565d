#include "base_nodes/CCNode.h"
#include "actions/ActionTargets.h"
#include "base_nodes/NodeEventHold.h"
#include "platform/DebugTrace.h"

#include <cmath>
#include <utility>
#include <vector>
#include <typeinfo>
#include <vector>

#include "CCCamera.h"
#include "CCDirector.h"
#include "CCScheduler.h"
#include "actions/CCAction.h"
#include "actions/CCActionManager.h"
#include "cocoa/CCString.h"
#include "effects/CCGrid.h"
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

namespace {

// The children a node had when one of its events began, each held until
// the event is over: a child's handler may remove itself, a sibling or
// the parent, or add children, and the walk goes on over the children as
// they were. A child that has left the parent meanwhile gets nothing.
class ChildrenAtStart {
public:
    explicit ChildrenAtStart(CCArray* children) {
        const unsigned int n = children ? children->count() : 0;
        m_children.reserve(n);
        for (unsigned int i = 0; i < n; ++i) {
            CCNode* child = static_cast<CCNode*>(children->objectAtIndex(i));
            child->retain();
            m_children.push_back(child);
        }
    }
    ~ChildrenAtStart() {
        for (CCNode* child : m_children) child->release();
    }
    ChildrenAtStart(const ChildrenAtStart&) = delete;
    ChildrenAtStart& operator=(const ChildrenAtStart&) = delete;

    template <typename Event>
    void each(CCNode* parent, Event event) {
        for (CCNode* child : m_children)
            if (child->getParent() == parent) event(child);
    }

private:
    std::vector<CCNode*> m_children;
};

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
void CCNode::setParent(CCNode* var)
{
    // A parent holds its children; a parent named by hand that does not
    // list the node would be read after it is freed. Children are added
    // at the end, so the search starts there.
    if (var) {
        CCArray* children = var->m_pChildren;
        bool listed = false;
        for (unsigned int i = children ? children->count() : 0; i > 0 && !listed; --i) {
            listed = children->objectAtIndex(i - 1) == this;
        }
        if (!listed) {
            refuseInput("setParent: the node is not a child of that parent; refused");
            return;
        }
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

unsigned int CCNode::nestingHeightOf(CCNode* node)
{
    // Counted on a stack of its own, each node once: the tree may be as
    // deep as an earlier count allowed, and is counted again only when
    // the bound kept would refuse.
    unsigned int height = 0;
    std::vector<std::pair<CCNode*, unsigned int>> todo{{node, 0}};
    while (!todo.empty()) {
        const auto at = todo.back();
        todo.pop_back();
        if (at.second > height) height = at.second;
        CCArray* children = at.first->m_pChildren;
        for (unsigned int i = 0; children && i < children->count(); ++i) {
            todo.emplace_back(static_cast<CCNode*>(children->objectAtIndex(i)), at.second + 1);
        }
    }
    return height;
}

void CCNode::addChild(CCNode* child, int zOrder, int tag)
{
    CCAssert(child != nullptr, "Argument must be non-nil");
    CCAssert(child == nullptr || child->m_pParent == nullptr, "child already added. It can't be added again");
    if (!child || child->m_pParent) {
        // Refused: a second parent would corrupt both trees.
        return;
    }
    // A node inside its own subtree would make every walk of the tree
    // endless; one nested past the limit would not fit the stack.
    unsigned int depth = 0;
    for (CCNode* above = this; above; above = above->m_pParent) {
        if (above == child) {
            refuseInput("addChild: the child is this node or one of its parents; refused");
            return;
        }
        ++depth;
    }
    if (depth + 1 + child->m_uNestingHeight > static_cast<unsigned int>(kNestingDepthLimit)) {
        child->m_uNestingHeight = nestingHeightOf(child);
        if (depth + 1 + child->m_uNestingHeight > static_cast<unsigned int>(kNestingDepthLimit)) {
            refuseInputFormat("addChild: nodes nested deeper than the nesting limit of %d levels; refused",
                              kNestingDepthLimit);
            return;
        }
    }

    if (!m_pChildren) {
        childrenAlloc();
    }

    insertChild(child, zOrder);
    child->m_nTag = tag;
    child->setParent(this);
    unsigned int height = child->m_uNestingHeight + 1;
    for (CCNode* above = this; above && above->m_uNestingHeight < height; above = above->m_pParent, ++height) {
        above->m_uNestingHeight = height;
    }
    child->setOrderOfArrival(s_globalOrderOfArrival++);

    if (m_bRunning) {
        NodeEventHold hold(child);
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
    ChildrenAtStart children(m_pChildren);
    children.each(this, [this, cleanup](CCNode* pNode) {
        // A child that has already left (its exit ran) gets no second one.
        if (m_bRunning && pNode->isRunning()) {
            pNode->onExitTransitionDidStart();
            pNode->onExit();
        }
        if (cleanup) {
            pNode->cleanup();
        }
        if (pNode->getParent() == this) pNode->setParent(nullptr);
    });
    // What a handler added meanwhile stays; the rest goes.
    CCArray* stays = nullptr;
    for (unsigned int i = 0; i < m_pChildren->count(); ++i) {
        CCNode* child = static_cast<CCNode*>(m_pChildren->objectAtIndex(i));
        if (child->getParent() != this) continue;
        if (!stays) stays = CCArray::create();
        stays->addObject(child);
    }
    m_pChildren->removeAllObjects();
    if (stays) m_pChildren->addObjectsFromArray(stays);
}

void CCNode::detachChild(CCNode* child, bool doCleanup)
{
    NodeEventHold hold(child);
    // A child whose exit already ran (its own handler removes it) gets no
    // second one.
    if (m_bRunning && child->isRunning()) {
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
    if (child->getParent() != this || (m_bRunning && child->isRunning())) return;
    child->setParent(nullptr);
    m_pChildren->removeObject(child);
}

void CCNode::insertChild(CCNode* child, int z)
{
    m_bReorderChildDirty = true;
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
    // and its transform is computed when something asks for it.
    if ((m_pChildren == nullptr || m_pChildren->count() == 0) && m_pGrid == nullptr &&
        typeid(*this) == typeid(CCNode)) {
        m_uOrderOfArrival = 0;
        checkStatus();
        return;
    }
    // Sprites drawn in this visit may wait to be drawn with their
    // neighbours; the outermost visit draws what still waits as it ends.
    SpriteDrawQueue::VisitScope drawing;
    kmGLPushMatrix();

    if (m_pGrid && m_pGrid->isActive()) {
        m_pGrid->beforeDraw();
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

    if (m_pGrid && m_pGrid->isActive()) {
        m_pGrid->afterDraw(this);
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

void CCNode::onEnter()
{
    NodeEventHold hold(this);
    ChildrenAtStart children(m_pChildren);
    children.each(this, [](CCNode* child) { child->onEnter(); });
    this->resumeSchedulerAndActions();
    m_bRunning = true;
    if (m_eScriptType != 0) sendNodeEvent(kCCNodeOnEnter);
    CCDirector::sharedDirector()->updateFPS((float)getFPS());
}

void CCNode::onEnterTransitionDidFinish()
{
    NodeEventHold hold(this);
    ChildrenAtStart children(m_pChildren);
    children.each(this, [](CCNode* child) { child->onEnterTransitionDidFinish(); });
    if (m_eScriptType == 2) sendNodeEvent(kCCNodeOnEnterTransitionDidFinish);
}

void CCNode::onExitTransitionDidStart()
{
    NodeEventHold hold(this);
    ChildrenAtStart children(m_pChildren);
    children.each(this, [](CCNode* child) { child->onExitTransitionDidStart(); });
    if (m_eScriptType == 2) sendNodeEvent(kCCNodeOnExitTransitionDidStart);
}

void CCNode::onExit()
{
    NodeEventHold hold(this);
    this->pauseSchedulerAndActions();
    m_bRunning = false;
    if (m_eScriptType != 0) sendNodeEvent(kCCNodeOnExit);
    ChildrenAtStart children(m_pChildren);
    children.each(this, [](CCNode* child) { child->onExit(); });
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
    ChildrenAtStart children(m_pChildren);
    children.each(this, [](CCNode* child) { child->cleanup(); });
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
    CCAssert(action != nullptr, "Argument must be non-nil");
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
    for (CCNode* p = m_pParent; p != nullptr; p = p->getParent()) {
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
