/*
 * Scrolls and zooms a container node behind a fixed window, driven by fingers or by calls. The
 * scroll offset is simply the container's position, so dragging, gliding and zooming all end in
 * setContentOffset, which moves the container and tells the delegate. A drag stores its last move;
 * when the finger lifts, a per-frame step repeats that move ever smaller and then brings the
 * container back into range. Drawing is wrapped in a scissor rectangle that is saved and put back,
 * so scroll views can nest. The init functions must run first, since they set the container and
 * make the touch list that most methods use unchecked.
 */
#include "GUI/CCScrollView/CCScrollView.h"

#include "CCDirector.h"
#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "cocoa/CCArray.h"
#include "effects/CCGrid.h"
#include "kmath/kmath.h"
#include "platform/CCDevice.h"
#include "platform/ios/CCEGLView.h"
#include "sprite_nodes/SpriteDrawQueue.h"
#include "support/CCPointExtension.h"
#include "touch_dispatcher/CCTouch.h"
#include "touch_dispatcher/CCTouchDispatcher.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace talvo2d {
namespace extension {

namespace {

// In seconds, for offset and zoom changes asked for with animated set.
const float kScrollAnimationDuration = 0.15f;
// Share of the speed kept from one frame to the next while gliding.
const float kDeaccelerateRate = 0.95f;
// Gliding stops below this many points a frame.
const float kDeaccelerateDistance = 1.0f;
// How far past the content the container may be pulled, as a share of
// the view.
const float kBounceRatio = 0.2f;
// A finger must travel 7/160 inch before the view scrolls.
const float kMoveThresholdInch = 7.0f / 160.0f;

}  // namespace

// Scales points to pixels with the mean of the two view scales, then divides by the screen
// density, taking 160 if none is known. 14 points at scale 2 on a 320 dpi screen give 28 / 320 =
// 0.0875 inch, twice the move threshold.
float CCScrollView::convertDistanceFromPointToInch(float points)
{
    CCEGLView* view = CCEGLView::sharedOpenGLView();
    const float scale = view ? (view->getScaleX() + view->getScaleY()) / 2 : 1.0f;
    const int dpi = CCDevice::getDPI();
    return points * scale / static_cast<float>(dpi > 0 ? dpi : 160);
}

CCScrollView::CCScrollView()
    : m_pDelegate(nullptr)
    , m_eDirection(kCCScrollViewDirectionBoth)
    , m_bDragging(false)
    , m_pContainer(nullptr)
    , m_bTouchMoved(false)
    , m_bBounceable(false)
    , m_bClippingToBounds(false)
    , m_fTouchLength(0.0f)
    , m_pTouches(nullptr)
    , m_fMinScale(0.0f)
    , m_fMaxScale(0.0f)
    , m_bScissorRestored(false)
{
}

// The container is not released here: m_pContainer is a plain pointer, and the node lives because
// it is a child.
CCScrollView::~CCScrollView()
{
    CC_SAFE_RELEASE(m_pTouches);
}

CCScrollView* CCScrollView::create(CCSize size, CCNode* container)
{
    std::unique_ptr<CCScrollView> p(new CCScrollView());
    // If init fails, the unique_ptr deletes the object; otherwise the autorelease pool takes over
    // the reference and release() gives up the pointer.
    if (!p->initWithViewSize(size, container)) return nullptr;
    p->autorelease();
    return p.release();
}

CCScrollView* CCScrollView::create()
{
    std::unique_ptr<CCScrollView> p(new CCScrollView());
    if (!p->init()) return nullptr;
    p->autorelease();
    return p.release();
}

bool CCScrollView::init()
{
    return initWithViewSize(CCSizeMake(200, 200), nullptr);
}

bool CCScrollView::initWithViewSize(CCSize size, CCNode* container)
{
    if (!CCLayer::init()) return false;
    // Must be set before addChild below, which compares the child with m_pContainer to decide
    // where it goes.
    m_pContainer = container;
    if (!m_pContainer) {
        m_pContainer = CCLayer::create();
        m_pContainer->ignoreAnchorPointForPosition(false);
        m_pContainer->setAnchorPoint(ccp(0.0f, 0.0f));
    }
    setViewSize(size);
    // On a first init the touch list does not exist yet, which is why setTouchEnabled checks it
    // for null.
    setTouchEnabled(true);
    CC_SAFE_RELEASE(m_pTouches);
    m_pTouches = new CCArray();
    m_pTouches->init();
    // Any delegate set earlier is lost, so set it after init.
    m_pDelegate = nullptr;
    m_bBounceable = true;
    m_bClippingToBounds = true;
    m_eDirection = kCCScrollViewDirectionBoth;
    m_pContainer->setPosition(ccp(0.0f, 0.0f));
    m_fTouchLength = 0.0f;
    addChild(m_pContainer);
    // With both limits at 1, setZoomScale clamps every request to 1; zooming needs a wider range
    // first.
    m_fMinScale = m_fMaxScale = 1.0f;
    return true;
}

// --------------------------------------------------------- offsets, zoom

bool CCScrollView::isNodeVisible(CCNode* node)
{
    const CCPoint offset = getContentOffset();
    const CCSize size = getViewSize();
    const float scale = getZoomScale();
    // The window seen from inside the container: offset -100, scale 2 and width 200 give x = 50
    // and width 100. boundingBox() is in the parent's space, so the answer holds for direct
    // children of the container.
    const CCRect viewRect = CCRectMake(-offset.x / scale, -offset.y / scale, size.width / scale, size.height / scale);
    return viewRect.intersectsRect(node->boundingBox());
}

// Reaches the container and its direct children, not deeper nodes. The glide is scheduled on the
// view itself and is not paused here.
void CCScrollView::pause(CCObject* sender)
{
    (void)sender;
    m_pContainer->pauseSchedulerAndActions();
    CCObject* child = nullptr;
    CCARRAY_FOREACH(m_pContainer->ownChildren(), child) {
        static_cast<CCNode*>(child)->pauseSchedulerAndActions();
    }
}

void CCScrollView::resume(CCObject* sender)
{
    (void)sender;
    CCObject* child = nullptr;
    CCARRAY_FOREACH(m_pContainer->ownChildren(), child) {
        static_cast<CCNode*>(child)->resumeSchedulerAndActions();
    }
    m_pContainer->resumeSchedulerAndActions();
}

void CCScrollView::setTouchEnabled(bool e)
{
    CCLayer::setTouchEnabled(e);
    // Forgets fingers that are still down: ccTouchMoved ignores touches missing from the list, so
    // they cannot go on scrolling.
    if (!e) {
        m_bDragging = false;
        m_bTouchMoved = false;
        if (m_pTouches) m_pTouches->removeAllObjects();
    }
}

void CCScrollView::setContentOffset(CCPoint offset, bool animated)
{
    if (animated) {
        setContentOffsetInDuration(offset, kScrollAnimationDuration);
        return;
    }
    // With bouncing on, any offset passes and relocateContainer brings it back later. With it off,
    // a view of 200 over content of 500 allows -300 to 0, so 40 becomes 0 and -350 becomes -300.
    if (!m_bBounceable) {
        const CCPoint minOffset = minContainerOffset();
        const CCPoint maxOffset = maxContainerOffset();
        offset.x = std::max(minOffset.x, std::min(maxOffset.x, offset.x));
        offset.y = std::max(minOffset.y, std::min(maxOffset.y, offset.y));
    }
    m_pContainer->setPosition(offset);
    // Told after the move, so the delegate reads the new offset.
    if (m_pDelegate) m_pDelegate->scrollViewScrolled(this);
}

// The move runs as an action on the container and bypasses setContentOffset, so a scheduled step
// reports to the delegate each frame. The callback at the end of the sequence stops those reports.
void CCScrollView::setContentOffsetInDuration(CCPoint offset, float dt)
{
    CCFiniteTimeAction* scroll = CCMoveTo::create(dt, offset);
    CCFiniteTimeAction* expire =
        CCCallFuncN::create(this, callfuncN_selector(CCScrollView::stoppedAnimatedScroll));
    m_pContainer->runAction(CCSequence::create(scroll, expire, nullptr));
    schedule(schedule_selector(CCScrollView::performedAnimatedScroll));
}

CCPoint CCScrollView::getContentOffset()
{
    return m_pContainer->getPosition();
}

void CCScrollView::setZoomScale(float s)
{
    // An unchanged scale returns before any delegate call.
    if (m_pContainer->getScale() == s) return;
    CCPoint center;
    if (m_fTouchLength == 0.0f) {
        center = ccp(m_tViewSize.width * 0.5f, m_tViewSize.height * 0.5f);
        center = convertToWorldSpace(center);
    } else {
        center = m_tTouchPoint;
    }
    // Keeps one content point in place: note which point lies under the centre, scale, see where
    // it went and shift back by the difference. For an unscaled 200 wide view at the world origin
    // with its container at 0, going from 1 to 2 moves point 100 to 200, so the container shifts
    // by -100.
    const CCPoint oldCenter = m_pContainer->convertToNodeSpace(center);
    m_pContainer->setScale(std::max(m_fMinScale, std::min(m_fMaxScale, s)));
    const CCPoint newCenter = m_pContainer->convertToWorldSpace(oldCenter);
    const CCPoint offset = ccpSub(center, newCenter);
    // At this moment the delegate sees the new scale with the old position; scrollViewScrolled
    // follows once the shift is made.
    if (m_pDelegate) m_pDelegate->scrollViewZoomed(this);
    setContentOffset(ccpAdd(m_pContainer->getPosition(), offset));
}

float CCScrollView::getZoomScale()
{
    return m_pContainer->getScale();
}

void CCScrollView::setZoomScale(float s, bool animated)
{
    if (animated) {
        setZoomScaleInDuration(s, kScrollAnimationDuration);
    } else {
        setZoomScale(s);
    }
}

// The tween runs on the view, not the container, and feeds applyTweenValue. Its key must match the
// one compared there, or the zoom does nothing.
void CCScrollView::setZoomScaleInDuration(float s, float dt)
{
    if (dt <= 0) {
        setZoomScale(s);
        return;
    }
    if (s != getZoomScale()) runAction(CCActionTween::create(dt, "zoomScale", getZoomScale(), s));
}

void CCScrollView::applyTweenValue(float value, const char* key)
{
    // Each tween step goes through setZoomScale, so it is clamped and centred like a direct call.
    // The null test comes first because a std::string cannot be built from null.
    if (key && std::string(key) == "zoomScale") setZoomScale(value);
}

CCPoint CCScrollView::maxContainerOffset()
{
    // The container is anchored at its lower left corner, so at zero that corner meets the view's;
    // anything greater opens a gap at the left or bottom.
    return ccp(0.0f, 0.0f);
}

CCPoint CCScrollView::minContainerOffset()
{
    // Here the far edges meet: a view of 200 over content 300 wide at scale 2 gives 200 - 600 =
    // -400. Content smaller than the view makes this positive, above the maximum of zero.
    return ccp(m_tViewSize.width - m_pContainer->getContentSize().width * m_pContainer->getScaleX(),
               m_tViewSize.height - m_pContainer->getContentSize().height * m_pContainer->getScaleY());
}

void CCScrollView::relocateContainer(bool animated)
{
    const CCPoint min = minContainerOffset();
    const CCPoint max = maxContainerOffset();
    const CCPoint oldPoint = m_pContainer->getPosition();
    float newX = oldPoint.x;
    float newY = oldPoint.y;
    if (m_eDirection == kCCScrollViewDirectionBoth || m_eDirection == kCCScrollViewDirectionHorizontal) {
        newX = std::min(std::max(newX, min.x), max.x);
    }
    if (m_eDirection == kCCScrollViewDirectionBoth || m_eDirection == kCCScrollViewDirectionVertical) {
        // The clamps nest differently on purpose of the result for small content: with 150 by 150
        // in a 200 by 200 view the minimum is 50, so x ends at 0 (left) and y at 50 (top).
        newY = std::max(std::min(newY, max.y), min.y);
    }
    // A container already in range is left alone, with no animation and no delegate call.
    if (newY != oldPoint.y || newX != oldPoint.x) setContentOffset(ccp(newX, newY), animated);
}

// One frame of the glide. The step is a distance per frame and ignores dt, so its speed follows
// the frame rate. A new drag ends it through m_bDragging.
void CCScrollView::deaccelerateScrolling(float dt)
{
    (void)dt;
    if (m_bDragging) {
        unschedule(schedule_selector(CCScrollView::deaccelerateScrolling));
        return;
    }
    m_pContainer->setPosition(ccpAdd(m_pContainer->getPosition(), m_tScrollDistance));
    const CCPoint maxInset = m_bBounceable ? m_fMaxInset : maxContainerOffset();
    const CCPoint minInset = m_bBounceable ? m_fMinInset : minContainerOffset();
    // Read before setContentOffset may clamp the position, so the edge test below still sees that
    // the glide ran past the limit.
    const float newX = m_pContainer->getPosition().x;
    const float newY = m_pContainer->getPosition().y;
    m_tScrollDistance = ccpMult(m_tScrollDistance, kDeaccelerateRate);
    setContentOffset(ccp(newX, newY));
    // Starting at 10 points a frame, the step drops below 1 after 45 frames, unless an edge ends
    // the glide sooner.
    if ((std::fabs(m_tScrollDistance.x) <= kDeaccelerateDistance &&
         std::fabs(m_tScrollDistance.y) <= kDeaccelerateDistance) ||
        newY >= maxInset.y || newY <= minInset.y || newX >= maxInset.x || newX <= minInset.x) {
        unschedule(schedule_selector(CCScrollView::deaccelerateScrolling));
        relocateContainer(true);
    }
}

void CCScrollView::stoppedAnimatedScroll(CCNode* node)
{
    (void)node;
    // The sequence is done: end the per-frame reports, then send one last report with the final
    // offset.
    unschedule(schedule_selector(CCScrollView::performedAnimatedScroll));
    if (m_pDelegate) m_pDelegate->scrollViewScrolled(this);
}

void CCScrollView::performedAnimatedScroll(float dt)
{
    (void)dt;
    // Once a finger drags, setContentOffset does the reporting itself.
    if (m_bDragging) {
        unschedule(schedule_selector(CCScrollView::performedAnimatedScroll));
        return;
    }
    if (m_pDelegate) m_pDelegate->scrollViewScrolled(this);
}

// ------------------------------------------------------------- sizes

void CCScrollView::setViewSize(CCSize size)
{
    m_tViewSize = size;
    // Calls the CCNode version by name, because this class's own setContentSize would resize the
    // container instead of the view.
    CCNode::setContentSize(size);
}

CCNode* CCScrollView::getContainer()
{
    return m_pContainer;
}

void CCScrollView::setContainer(CCNode* pContainer)
{
    if (!pContainer) return;
    // Held while the old children, the old container among them, go.
    pContainer->retain();
    // The retain above also covers being handed the current container again, which this call would
    // otherwise drop.
    removeAllChildrenWithCleanup(true);
    // Set before addChild, so that the new container joins the view itself rather than a
    // container.
    m_pContainer = pContainer;
    m_pContainer->ignoreAnchorPointForPosition(false);
    m_pContainer->setAnchorPoint(ccp(0.0f, 0.0f));
    addChild(m_pContainer);
    // Balances the retain, now that the child list holds the node.
    pContainer->release();
    setViewSize(m_tViewSize);
}

// Reports the size of the content, not of the window; before a container exists it falls back to
// the node's own size.
const CCSize& CCScrollView::getContentSize() const
{
    return m_pContainer ? m_pContainer->getContentSize() : m_obContentSize;
}

void CCScrollView::setContentSize(const CCSize& size)
{
    // Without a container there is nothing to size, so an early call is dropped.
    if (!m_pContainer) return;
    m_pContainer->setContentSize(size);
    updateInset();
}

// Widens the offset range by a fifth of the view on each side; the glide stops at these limits
// while bouncing is on. A view of 200 over content of 500 gives 40 and -340 instead of 0 and -300.
void CCScrollView::updateInset()
{
    if (!m_pContainer) return;
    m_fMaxInset = maxContainerOffset();
    m_fMaxInset = ccp(m_fMaxInset.x + m_tViewSize.width * kBounceRatio,
                      m_fMaxInset.y + m_tViewSize.height * kBounceRatio);
    m_fMinInset = minContainerOffset();
    m_fMinInset = ccp(m_fMinInset.x - m_tViewSize.width * kBounceRatio,
                      m_fMinInset.y - m_tViewSize.height * kBounceRatio);
}

// Content added to the view lands in the container, and only the container becomes a child of the
// view. An anchor point set on the child beforehand is overwritten.
void CCScrollView::addChild(CCNode* child, int zOrder, int tag)
{
    child->ignoreAnchorPointForPosition(false);
    child->setAnchorPoint(ccp(0.0f, 0.0f));
    if (m_pContainer != child) {
        m_pContainer->addChild(child, zOrder, tag);
    } else {
        CCLayer::addChild(child, zOrder, tag);
    }
}

void CCScrollView::addChild(CCNode* child, int zOrder)
{
    addChild(child, zOrder, child->getTag());
}

void CCScrollView::addChild(CCNode* child)
{
    addChild(child, child->getZOrder(), child->getTag());
}

// ------------------------------------------------------------- drawing

CCRect CCScrollView::getViewRect()
{
    // The window in world space: its corner is converted, its size comes from multiplying the
    // scales up the parent chain. Rotation plays no part in the size.
    CCPoint screenPos = convertToWorldSpace(CCPointZero);
    float scaleX = getScaleX();
    float scaleY = getScaleY();
    // The ancestors are the engine's own links, never a script's answer.
    for (CCNode* p = m_pParent; p; p = p->ownParent()) {
        scaleX *= p->getScaleX();
        scaleY *= p->getScaleY();
    }
    // A mirrored view extends left from its corner: at x 300, width 200 and scale -1 the rectangle
    // starts at 100 with width 200.
    if (scaleX < 0.f) {
        screenPos.x += m_tViewSize.width * scaleX;
        scaleX = -scaleX;
    }
    if (scaleY < 0.f) {
        screenPos.y += m_tViewSize.height * scaleY;
        scaleY = -scaleY;
    }
    return CCRectMake(screenPos.x, screenPos.y, m_tViewSize.width * scaleX, m_tViewSize.height * scaleY);
}

void CCScrollView::beforeDraw()
{
    if (!m_bClippingToBounds) return;
    // Sprites waiting to be drawn together were not clipped by this view.
    SpriteDrawQueue::drainIfWaiting();
    // This flag and the saved rectangle carry state to afterDraw, so the two calls must come in
    // pairs.
    m_bScissorRestored = false;
    const CCRect frame = getViewRect();
    CCEGLView* view = CCEGLView::sharedOpenGLView();
    if (view && view->isScissorEnabled()) {
        m_bScissorRestored = true;
        m_tParentScissorRect = view->getScissorRect();
        // A nested view may draw only where both windows overlap: a parent from 0 to 200 and a
        // frame from 150 to 350 leave 150 to 200, a width of 50.
        if (frame.intersectsRect(m_tParentScissorRect)) {
            const float x = std::max(frame.origin.x, m_tParentScissorRect.origin.x);
            const float y = std::max(frame.origin.y, m_tParentScissorRect.origin.y);
            const float xx = std::min(frame.getMaxX(), m_tParentScissorRect.getMaxX());
            const float yy = std::min(frame.getMaxY(), m_tParentScissorRect.getMaxY());
            view->setScissorInPoints(x, y, xx - x, yy - y);
        }
    } else {
        glEnable(GL_SCISSOR_TEST);
        if (view) view->setScissorInPoints(frame.origin.x, frame.origin.y, frame.size.width, frame.size.height);
    }
}

void CCScrollView::afterDraw()
{
    // m_bClippingToBounds must keep its value between beforeDraw and here, or the scissor is left
    // on or taken off wrongly.
    if (!m_bClippingToBounds) return;
    // Sprites queued by the content must be drawn while the scissor still applies to them.
    SpriteDrawQueue::drainIfWaiting();
    CCEGLView* view = CCEGLView::sharedOpenGLView();
    if (m_bScissorRestored && view) {
        view->setScissorInPoints(m_tParentScissorRect.origin.x, m_tParentScissorRect.origin.y,
                                 m_tParentScissorRect.size.width, m_tParentScissorRect.size.height);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
}

void CCScrollView::visit()
{
    if (!isVisible()) return;
    kmGLPushMatrix();
    if (m_pGrid && m_pGrid->isActive()) {
        m_pGrid->beforeDraw();
        transformAncestors();
    }
    // Transforms first, then clips, so that the view's own drawing and all its children fall
    // between beforeDraw and afterDraw.
    transform();
    beforeDraw();
    if (m_pChildren && m_pChildren->count() > 0) {
        ccArray* arrayData = m_pChildren->data;
        unsigned int i = 0;
        for (; i < arrayData->num; i++) {
            CCNode* child = static_cast<CCNode*>(arrayData->arr[i]);
            // Relies on the array being ordered by z: the first child at zero or above ends this
            // loop, and the rest are drawn after the view itself.
            if (child->getZOrder() < 0) {
                child->visit();
            } else {
                break;
            }
        }
        draw();
        for (; i < arrayData->num; i++) {
            static_cast<CCNode*>(arrayData->arr[i])->visit();
        }
    } else {
        draw();
    }
    afterDraw();
    // Comes after the scissor is restored, so the grid's output is not cut by this view.
    if (m_pGrid && m_pGrid->isActive()) m_pGrid->afterDraw(this);
    kmGLPopMatrix();
}

// ------------------------------------------------------------- touches

void CCScrollView::registerWithTouchDispatcher()
{
    // The last argument, false, means touches are not swallowed, so nodes of lower priority, such
    // as buttons in the content, can receive them too.
    CCDirector::sharedDirector()->getTouchDispatcher()->addTargetedDelegate(this, getTouchPriority(), false);
}

bool CCScrollView::ccTouchBegan(CCTouch* touch, CCEvent* event)
{
    (void)event;
    if (!isVisible()) return false;
    const CCRect frame = getViewRect();
    // Once a drag has passed the threshold further fingers are refused, so a pinch cannot begin in
    // the middle of a scroll. Touches outside the visible window are refused as well.
    if (m_pTouches->count() > 2 || m_bTouchMoved ||
        !frame.containsPoint(m_pContainer->convertToWorldSpace(m_pContainer->convertTouchToNodeSpace(touch)))) {
        return false;
    }
    if (!m_pTouches->containsObject(touch)) m_pTouches->addObject(touch);
    if (m_pTouches->count() == 1) {
        // The first finger starts a drag. Setting m_bDragging makes a running glide stop at its
        // next step, and a zero touch length makes setZoomScale use the view's centre.
        m_tTouchPoint = convertTouchToNodeSpace(touch);
        m_bTouchMoved = false;
        m_bDragging = true;
        m_tScrollDistance = ccp(0.0f, 0.0f);
        m_fTouchLength = 0.0f;
    } else if (m_pTouches->count() == 2) {
        CCTouch* t0 = static_cast<CCTouch*>(m_pTouches->objectAtIndex(0));
        CCTouch* t1 = static_cast<CCTouch*>(m_pTouches->objectAtIndex(1));
        // A second finger turns the drag into a pinch; clearing m_bDragging sends later moves to
        // the zoom branch.
        m_tTouchPoint = ccpMidpoint(convertTouchToNodeSpace(t0), convertTouchToNodeSpace(t1));
        m_fTouchLength = ccpDistance(m_pContainer->convertTouchToNodeSpace(t0),
                                     m_pContainer->convertTouchToNodeSpace(t1));
        m_bDragging = false;
    }
    return true;
}

void CCScrollView::ccTouchMoved(CCTouch* touch, CCEvent* event)
{
    (void)event;
    if (!isVisible() || !m_pTouches->containsObject(touch)) return;
    if (m_pTouches->count() == 1 && m_bDragging) {
        const CCRect frame = getViewRect();
        const CCPoint newPoint = convertTouchToNodeSpace(static_cast<CCTouch*>(m_pTouches->objectAtIndex(0)));
        CCPoint moveDistance = ccpSub(newPoint, m_tTouchPoint);
        float dis = 0.0f;
        // Only travel along the scrolling axis counts, so a sideways swipe does not start a
        // vertical scroll.
        if (m_eDirection == kCCScrollViewDirectionVertical) {
            dis = moveDistance.y;
        } else if (m_eDirection == kCCScrollViewDirectionHorizontal) {
            dis = moveDistance.x;
        } else {
            dis = std::sqrt(moveDistance.x * moveDistance.x + moveDistance.y * moveDistance.y);
        }
        // m_tTouchPoint is unchanged until the threshold is passed, so slow moves add up: at 160
        // dpi and scale 1 the limit is 7 points, and 4 followed by 5 passes it.
        if (!m_bTouchMoved && std::fabs(convertDistanceFromPointToInch(dis)) < kMoveThresholdInch) return;
        // The move that passes the threshold does not scroll.
        if (!m_bTouchMoved) moveDistance = CCPointZero;
        m_tTouchPoint = newPoint;
        m_bTouchMoved = true;
        // With the finger outside the window the content stays put, but the touch point has
        // already been updated, so nothing jumps when it returns.
        if (frame.containsPoint(convertToWorldSpace(newPoint))) {
            switch (m_eDirection) {
            case kCCScrollViewDirectionVertical: moveDistance = ccp(0.0f, moveDistance.y); break;
            case kCCScrollViewDirectionHorizontal: moveDistance = ccp(moveDistance.x, 0.0f); break;
            default: break;
            }
            // The last move becomes the first step of the glide.
            m_tScrollDistance = moveDistance;
            setContentOffset(ccpAdd(m_pContainer->getPosition(), moveDistance));
        }
    } else if (m_pTouches->count() == 2 && !m_bDragging) {
        CCTouch* t0 = static_cast<CCTouch*>(m_pTouches->objectAtIndex(0));
        CCTouch* t1 = static_cast<CCTouch*>(m_pTouches->objectAtIndex(1));
        const float len = ccpDistance(m_pContainer->convertTouchToNodeSpace(t0),
                                      m_pContainer->convertTouchToNodeSpace(t1));
        // The length is measured in the container's own space, which shrinks as the scale grows,
        // so the current scale is multiplied back in. From scale 1 and 100 apart, spreading to 150
        // gives 1.5; at 180 the length reads 120, and 1.5 * 120 / 100 = 1.8.
        setZoomScale(getZoomScale() * len / m_fTouchLength);
    }
}

void CCScrollView::ccTouchEnded(CCTouch* touch, CCEvent* event)
{
    (void)event;
    if (!isVisible()) return;
    if (m_pTouches->containsObject(touch)) {
        // Only a lone finger that really scrolled starts a glide; a tap does not.
        if (m_pTouches->count() == 1 && m_bTouchMoved) {
            schedule(schedule_selector(CCScrollView::deaccelerateScrolling));
        }
        m_pTouches->removeObject(touch);
    }
    // The flags drop with the last finger, before the glide's first frame, which would stop itself
    // if m_bDragging were still set. After a pinch the remaining finger does not scroll, since
    // m_bDragging stays off.
    if (m_pTouches->count() == 0) {
        m_bDragging = false;
        m_bTouchMoved = false;
    }
}

void CCScrollView::ccTouchCancelled(CCTouch* touch, CCEvent* event)
{
    (void)event;
    if (!isVisible()) return;
    // Unlike a normal end, a cancelled touch starts no glide.
    m_pTouches->removeObject(touch);
    if (m_pTouches->count() == 0) {
        m_bDragging = false;
        m_bTouchMoved = false;
    }
}

void CCScrollView::heldObjects(CCHeldObjects& held)
{
    CCLayer::heldObjects(held);
    // Reports the same object the destructor releases; keep the two in step when adding a retained
    // member.
    held.kept(m_pTouches);
}

}  // namespace extension
}  // namespace talvo2d
