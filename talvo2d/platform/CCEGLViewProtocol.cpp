/*
 * Maps between screen pixels and the design coordinates the game uses, and turns platform touches
 * into CCTouch objects for one delegate. setFrameSize comes first, then setDesignResolutionSize,
 * which derives the scales and viewport rectangle that the viewport, scissor and touch conversions
 * read. The handleTouches* entry points only queue records; handleTouches later takes them out and
 * dispatches them. Live touches sit in file-level tables shared by the views: a slot array, a bit
 * mask of taken slots and a dictionary from platform identity to slot, which must change together.
 */
#include "platform/CCEGLViewProtocol.h"
#include "support/DrawingQueued.h"
#include "support/InputCheck.h"

#include <GLES2/gl2.h>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "CCDirector.h"
#include "cocoa/CCDictionary.h"
#include "cocoa/CCInteger.h"
#include "cocoa/CCSet.h"
#include "platform/CCCommon.h"
#include "platform/DebugTrace.h"
#include "sprite_nodes/SpriteDrawQueue.h"
#include "touch_dispatcher/CCTouch.h"
#include "touch_dispatcher/EGLTouchDelegate.h"

NS_CC_BEGIN

// Touch slots shared by every view: slot i holds the live touch whose
// index is i.
static CCTouch* s_pTouches[CC_MAX_TOUCHES] = {nullptr};
// Bit i is set while slot i of s_pTouches is taken.
static unsigned int s_indexBitsUsed = 0;
// Platform touch identity -> CCInteger holding the slot index.
static CCDictionary* s_TouchesIntergerDict = nullptr;
// The touch made for the latest slide.
static CCTouch* uniq_Touch = nullptr;

static CCDictionary* touchesDictionary()
{
    if (!s_TouchesIntergerDict) {
        s_TouchesIntergerDict = new CCDictionary();
    }
    return s_TouchesIntergerDict;
}

// Takes the lowest free slot and marks it at once. With slots 0, 1 and 3 taken the mask is 11; the
// third test finds a clear bit, so 2 is returned and the mask becomes 15. Returns -1 when every
// slot is taken.
static int getUnUsedIndex()
{
    unsigned int temp = s_indexBitsUsed;
    for (int i = 0; i < CC_MAX_TOUCHES; i++) {
        if (!(temp & 0x00000001)) {
            s_indexBitsUsed |= (1u << i);
            return i;
        }
        temp >>= 1;
    }
    return -1;
}

static void removeUsedIndexBit(int index)
{
    // Shifting by a negative or too large count is undefined in C++, so such an index is ignored.
    if (index < 0 || index >= CC_MAX_TOUCHES) {
        return;
    }
    s_indexBitsUsed &= ~(1u << index);
}

CCEGLViewProtocol::CCEGLViewProtocol()
    : m_pDelegate(nullptr)
    , m_obScreenSize(CCSizeZero)
    , m_obDesignResolutionSize(CCSizeZero)
    , m_obViewPortRect(CCRectZero)
    , m_fScaleX(1.0f)
    , m_fScaleY(1.0f)
    , m_eResolutionPolicy(kResolutionUnKnown)
{
    memset(m_szViewName, 0, sizeof(m_szViewName));
}

CCEGLViewProtocol::~CCEGLViewProtocol()
{
}

// Fits the design size to the frame. Take a frame of 1000x600 and a design of 500x400, giving
// scales of 2 and 1.5. Exact fit keeps both; no border uses 2 for both, with a 1000x800 viewport
// at (0,-100); show all uses 1.5, with 750x600 at (125,0). Keep height uses 1.5 and widens the
// design to 667; keep width uses 2 and makes the design height 300.
void CCEGLViewProtocol::setDesignResolutionSize(float width, float height, ResolutionPolicy resolutionPolicy)
{
    // Scripts pass any number: only the five policies exist (an assertion
    // here would end the host).
    const int policy = static_cast<int>(resolutionPolicy);
    if (policy < kResolutionExactFit || policy >= kResolutionUnKnown) {
        refuseInputFormat("should set resolutionPolicy: unknown policy %d; refused", policy);
        return;
    }

    // A zero side would divide by zero below, so the previous design size, scales and policy stay
    // as they are.
    if (width == 0.0f || height == 0.0f) {
        return;
    }

    m_obDesignResolutionSize.setSize(width, height);

    m_fScaleX = (float)m_obScreenSize.width / m_obDesignResolutionSize.width;
    m_fScaleY = (float)m_obScreenSize.height / m_obDesignResolutionSize.height;

    if (resolutionPolicy == kResolutionNoBorder) {
        m_fScaleX = m_fScaleY = std::max(m_fScaleX, m_fScaleY);
    }
    if (resolutionPolicy == kResolutionShowAll) {
        m_fScaleX = m_fScaleY = std::min(m_fScaleX, m_fScaleY);
    }
    if (resolutionPolicy == kResolutionKeepHeight) {
        m_fScaleX = m_fScaleY;
        // The scale is settled first, then the design width is derived from it. Rounding up means
        // the design covers the whole frame width, at the cost of a viewport up to one design unit
        // wider.
        m_obDesignResolutionSize.width = ceilf(m_obScreenSize.width / m_fScaleX);
    }
    if (resolutionPolicy == kResolutionKeepWidth) {
        m_fScaleY = m_fScaleX;
        m_obDesignResolutionSize.height = ceilf(m_obScreenSize.height / m_fScaleY);
    }

    float viewPortW = m_obDesignResolutionSize.width * m_fScaleX;
    float viewPortH = m_obDesignResolutionSize.height * m_fScaleY;

    // Centres the viewport in the frame. The origin turns negative on an axis where the viewport
    // is larger than the frame, which crops both edges equally.
    m_obViewPortRect.setRect((m_obScreenSize.width - viewPortW) / 2, (m_obScreenSize.height - viewPortH) / 2,
                             viewPortW, viewPortH);

    m_eResolutionPolicy = resolutionPolicy;

    // The director is told only now because the keep-height and keep-width policies change the
    // design size above.
    CCDirector* director = CCDirector::sharedDirector();
    director->setWinSizeInPoints(getDesignResolutionSize());
    director->createStatsLabel();
    // Only a director that draws into this view resets its GL state.
    if (director->getOpenGLView()) {
        director->setGLDefaultValues();
    }
}

const CCSize& CCEGLViewProtocol::getDesignResolutionSize() const
{
    return m_obDesignResolutionSize;
}

const CCSize& CCEGLViewProtocol::getFrameSize() const
{
    return m_obScreenSize;
}

void CCEGLViewProtocol::setFrameSize(float width, float height)
{
    // Resets the design size too, but leaves the scales and viewport rectangle alone; they follow
    // at the next setDesignResolutionSize.
    m_obDesignResolutionSize = m_obScreenSize = CCSizeMake(width, height);
}

CCSize CCEGLViewProtocol::getVisibleSize() const
{
    // Only this policy crops the design area. In the 1000x600 example at scale 2, 500x300 of the
    // 500x400 design can be seen.
    if (m_eResolutionPolicy == kResolutionNoBorder) {
        return CCSizeMake(m_obScreenSize.width / m_fScaleX, m_obScreenSize.height / m_fScaleY);
    }
    return m_obDesignResolutionSize;
}

CCPoint CCEGLViewProtocol::getVisibleOrigin() const
{
    if (m_eResolutionPolicy == kResolutionNoBorder) {
        // Half of the cropped part lies below the visible area: in the same example (400 - 300) /
        // 2 = 50, so the origin is (0,50).
        return CCPointMake((m_obDesignResolutionSize.width - m_obScreenSize.width / m_fScaleX) / 2,
                           (m_obDesignResolutionSize.height - m_obScreenSize.height / m_fScaleY) / 2);
    }
    return CCPointZero;
}

void CCEGLViewProtocol::setTouchDelegate(EGLTouchDelegate* pDelegate)
{
    // Stored without a retain, so the delegate must be replaced or cleared here before it is
    // destroyed.
    m_pDelegate = pDelegate;
}

void CCEGLViewProtocol::setViewPortInPoints(float x, float y, float w, float h)
{
    // Sprites waiting to be drawn together belong to the old viewport.
    SpriteDrawQueue::drainIfWaiting();
    // Counted by: a frame and design size a script set can make it many
    // times the screen's.
    setDrawingViewport((GLint)(x * m_fScaleX + m_obViewPortRect.origin.x),
                       (GLint)(y * m_fScaleY + m_obViewPortRect.origin.y),
                       (GLsizei)(w * m_fScaleX),
                       (GLsizei)(h * m_fScaleY));
}

void CCEGLViewProtocol::setScissorInPoints(float x, float y, float w, float h)
{
    // Sprites still queued must be drawn under the old scissor box, before it changes.
    SpriteDrawQueue::drainIfWaiting();
    // With scale 2 and a viewport origin of (0,-100), the rectangle (0,50,500,300) becomes
    // (0,0,1000,600) in pixels.
    glScissor((GLint)(x * m_fScaleX + m_obViewPortRect.origin.x),
              (GLint)(y * m_fScaleY + m_obViewPortRect.origin.y),
              (GLsizei)(w * m_fScaleX),
              (GLsizei)(h * m_fScaleY));
}

bool CCEGLViewProtocol::isScissorEnabled()
{
    return GL_FALSE != glIsEnabled(GL_SCISSOR_TEST);
}

CCRect CCEGLViewProtocol::getScissorRect()
{
    // GL keeps the box in whole pixels, so the conversion back can differ slightly from what
    // setScissorInPoints was given.
    GLfloat params[4] = {0, 0, 0, 0};
    glGetFloatv(GL_SCISSOR_BOX, params);
    float x = (params[0] - m_obViewPortRect.origin.x) / m_fScaleX;
    float y = (params[1] - m_obViewPortRect.origin.y) / m_fScaleY;
    float w = params[2] / m_fScaleX;
    float h = params[3] / m_fScaleY;
    return CCRectMake(x, y, w, h);
}

void CCEGLViewProtocol::setViewName(const char* pszViewName)
{
    // A null or empty name leaves the current one in place.
    if (pszViewName != nullptr && strlen(pszViewName) > 0) {
        // Always terminated: a longer name is cut to 49 characters.
        strncpy(m_szViewName, pszViewName, sizeof(m_szViewName) - 1);
        m_szViewName[sizeof(m_szViewName) - 1] = '\0';
    }
}

const char* CCEGLViewProtocol::getViewName()
{
    return m_szViewName;
}

const CCRect& CCEGLViewProtocol::getViewPortRect() const
{
    return m_obViewPortRect;
}

float CCEGLViewProtocol::getScaleX() const
{
    return m_fScaleX;
}

float CCEGLViewProtocol::getScaleY() const
{
    return m_fScaleY;
}

// ------------------------------------------------------------ touch queue

void CCEGLViewProtocol::handleTouchesBegin(int num, int ids[], float xs[], float ys[])
{
    m_touchQueue.addTouchData(new CCTouchData(kTouchTypeBegin, num, ids, xs, ys));
}

void CCEGLViewProtocol::handleTouchesMove(int num, int ids[], float xs[], float ys[])
{
    m_touchQueue.addTouchData(new CCTouchData(kTouchTypeMove, num, ids, xs, ys));
}

void CCEGLViewProtocol::handleTouchesEnd(int num, int ids[], float xs[], float ys[])
{
    m_touchQueue.addTouchData(new CCTouchData(kTouchTypeEnd, num, ids, xs, ys));
}

void CCEGLViewProtocol::handleTouchesCancel(int num, int ids[], float xs[], float ys[])
{
    m_touchQueue.addTouchData(new CCTouchData(kTouchTypeCancel, num, ids, xs, ys));
}

void CCEGLViewProtocol::handleSlideScreen(float offsetX, float offsetY, float stepX, float stepY, float pixelX, float pixelY)
{
    m_touchQueue.addSlideData(new CCSlideData(offsetX, offsetY, stepX, stepY, pixelX, pixelY));
}

// Dispatches what the handlers above queued, a pending slide before the touches.
void CCEGLViewProtocol::handleTouches()
{
    CCSlideData* slide = m_touchQueue.getSlideData();
    if (slide) {
        doHandleSlideScreen(slide->offsetX, slide->offsetY, slide->stepX, slide->stepY, slide->pixelX, slide->pixelY);
        slide->release();
    }

    // The count is read once, so touches queued by a delegate during dispatch cannot keep this
    // loop running.
    int n = m_touchQueue.getTouchDataCount();
    for (int i = 0; i < n; i++) {
        CCTouchData* record = m_touchQueue.getTouchData();
        if (!record) {
            break;
        }
        switch (record->type) {
        case kTouchTypeBegin:
            doHandleTouchesBegin(record->count, record->ids, record->xs, record->ys);
            break;
        case kTouchTypeMove:
            doHandleTouchesMove(record->count, record->ids, record->xs, record->ys);
            break;
        case kTouchTypeEnd:
            doHandleTouchesEnd(record->count, record->ids, record->xs, record->ys);
            break;
        case kTouchTypeCancel:
            doHandleTouchesCancel(record->count, record->ids, record->xs, record->ys);
            break;
        default:
            break;
        }
        // Released only after dispatch, which reads the identity and coordinate arrays inside the
        // record.
        record->release();
    }
}

void CCEGLViewProtocol::doHandleSlideScreen(float offsetX, float offsetY, float stepX, float stepY, float pixelX, float pixelY)
{
    TALVO_TRACE("CCEGLViewProtocol slide value (%f,%f,%f,%f,%f,%f)", offsetX, offsetY, stepX, stepY, pixelX, pixelY);
    TALVO_TRACE("CCEGLViewProtocol slide screen");
    // The previous slide's touch goes: slide touches must not pile up.
    CC_SAFE_RELEASE(uniq_Touch);
    // The static keeps this reference until the next slide, so the touch outlives the call, with
    // or without a delegate.
    uniq_Touch = new CCTouch();
    uniq_Touch->setSlideScreenInfo(offsetX, offsetY, stepX, stepY, pixelX, pixelY);

    if (!m_pDelegate) {
        return;
    }
    CCSet set;
    set.addObject(uniq_Touch);
    m_pDelegate->sliedScreenByTouches(&set, nullptr);
}

// ---------------------------------------------------------- touch dispatch

void CCEGLViewProtocol::doHandleTouchesBegin(int num, int ids[], float xs[], float ys[])
{
    CCSet set;
    CCDictionary* dict = touchesDictionary();
    for (int i = 0; i < num; ++i) {
        int id = ids[i];
        float x = xs[i];
        float y = ys[i];

        CCInteger* pIndex = (CCInteger*)dict->objectForKey(id);
        if (pIndex != nullptr) {
            // A second begin of a live touch is ignored.
            continue;
        }
        int nUnusedIndex = getUnUsedIndex();
        if (nUnusedIndex == -1) {
            TALVO_TRACE("The touches is more than MAX_TOUCHES, nUnusedIndex = %d", nUnusedIndex);
            // The touch gets no dictionary entry, so its later moves and end are skipped as
            // unknown.
            continue;
        }
        // The slot owns the reference from new until the touch ends or is cancelled; the set adds
        // its own for the length of the call.
        CCTouch* pTouch = s_pTouches[nUnusedIndex] = new CCTouch();
        pTouch->setTouchInfo(nUnusedIndex, (x - m_obViewPortRect.origin.x) / m_fScaleX,
                             (y - m_obViewPortRect.origin.y) / m_fScaleY);

        CCInteger* pInterObj = new CCInteger(nUnusedIndex);
        dict->setObject(pInterObj, id);
        set.addObject(pTouch);
        // The dictionary holds its own reference, so the creator's is dropped.
        pInterObj->release();
    }

    if (set.count() == 0) {
        TALVO_TRACE("touchesBegan: count = 0");
        return;
    }
    if (m_pDelegate) {
        m_pDelegate->touchesBegan(&set, nullptr);
    }
}

void CCEGLViewProtocol::doHandleTouchesMove(int num, int ids[], float xs[], float ys[])
{
    CCSet set;
    CCDictionary* dict = touchesDictionary();
    for (int i = 0; i < num; ++i) {
        int id = ids[i];
        float x = xs[i];
        float y = ys[i];

        CCInteger* pIndex = (CCInteger*)dict->objectForKey(id);
        if (pIndex == nullptr) {
            TALVO_TRACE("if the index doesn't exist, it is an error");
            continue;
        }
        CCTouch* pTouch = s_pTouches[pIndex->getValue()];
        if (!pTouch) {
            TALVO_TRACE("Moving touches with id: %d error", id);
            return;
        }
        // Updates the object made at the begin, so a delegate sees the same CCTouch from begin to
        // end and can compare pointers.
        pTouch->setTouchInfo(pIndex->getValue(), (x - m_obViewPortRect.origin.x) / m_fScaleX,
                             (y - m_obViewPortRect.origin.y) / m_fScaleY);
        set.addObject(pTouch);
    }

    if (set.count() == 0) {
        TALVO_TRACE("touchesMoved: count = 0");
        return;
    }
    if (m_pDelegate) {
        m_pDelegate->touchesMoved(&set, nullptr);
    }
}

// Shared by end and cancel: records the final position, moves each known touch into the caller's
// set and frees its slot, mask bit and dictionary entry together, so that the identity and slot
// can be used again.
void CCEGLViewProtocol::getSetOfTouchesEndOrCancel(CCSet& set, int num, int ids[], float xs[], float ys[])
{
    CCDictionary* dict = touchesDictionary();
    for (int i = 0; i < num; ++i) {
        int id = ids[i];
        float x = xs[i];
        float y = ys[i];

        CCInteger* pIndex = (CCInteger*)dict->objectForKey(id);
        if (pIndex == nullptr) {
            TALVO_TRACE("if the index doesn't exist, it is an error");
            continue;
        }
        // Copied out because removing the dictionary entry below can destroy pIndex.
        int index = pIndex->getValue();
        CCTouch* pTouch = s_pTouches[index];
        if (!pTouch) {
            TALVO_TRACE("Ending touches with id: %d error", id);
            return;
        }
        pTouch->setTouchInfo(index, (x - m_obViewPortRect.origin.x) / m_fScaleX,
                             (y - m_obViewPortRect.origin.y) / m_fScaleY);
        // Must come before the release, which would otherwise destroy the touch.
        set.addObject(pTouch);

        // The set now holds the only reference.
        pTouch->release();
        s_pTouches[index] = nullptr;
        removeUsedIndexBit(index);
        dict->removeObjectForKey(id);
    }

    if (set.count() == 0) TALVO_TRACE("touchesEnded or touchesCancel: count = 0");
}

void CCEGLViewProtocol::doHandleTouchesEnd(int num, int ids[], float xs[], float ys[])
{
    CCSet set;
    getSetOfTouchesEndOrCancel(set, num, ids, xs, ys);
    // Unlike begin and move, this reports even an empty set, so the delegate must accept one. The
    // touches die with the set unless the delegate retains them.
    if (m_pDelegate) {
        m_pDelegate->touchesEnded(&set, nullptr);
    }
}

void CCEGLViewProtocol::doHandleTouchesCancel(int num, int ids[], float xs[], float ys[])
{
    CCSet set;
    // Cancelled touches free their slots exactly as ended ones do; only the delegate call differs.
    getSetOfTouchesEndOrCancel(set, num, ids, xs, ys);
    if (m_pDelegate) {
        m_pDelegate->touchesCancelled(&set, nullptr);
    }
}

NS_CC_END
