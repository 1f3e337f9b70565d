/*
 * Two arrays, both reached only under one mutex after construction, carry touch and slide records
 * from their producers to the frame. An add takes over the creator's reference, and a get passes
 * that reference on to its caller, so a record needs no extra retain on the way through. Both
 * queues are bounded: touches by merging moves and evicting, slides by replacement.
 */
#include "touch_dispatcher/TouchQueue.h"

#include "cocoa/CCArray.h"

NS_CC_BEGIN

TouchQueue::TouchQueue()
: m_pTouchQueue(new CCArray())
, m_pSlideQueue(new CCArray())
{
}

TouchQueue::~TouchQueue()
{
    CC_SAFE_RELEASE(m_pTouchQueue);
    CC_SAFE_RELEASE(m_pSlideQueue);
}

void TouchQueue::addTouchData(CCTouchData* pData)
{
    if (!pData) {
        return;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    unsigned int n = m_pTouchQueue->count();
    if (n > 0 && pData->type == kTouchTypeMove) {
        CCTouchData* pLast = static_cast<CCTouchData*>(m_pTouchQueue->objectAtIndex(n - 1));
        if (pLast && pLast->type == kTouchTypeMove) {
            m_pTouchQueue->removeObjectAtIndex(n - 1, true);
            // Keeps n true after the removal, so a full queue of 256 ending in a move drops to 255
            // and the new move evicts nothing else.
            --n;
        }
    }
    if (n >= kMaxTouchRecords) {
        // Stays 0 when no move is queued, which makes the oldest record the one dropped. Moves go
        // first because losing one only coarsens a path, while losing a begin or an end breaks the
        // touch's sequence.
        unsigned int victim = 0;
        for (unsigned int i = 0; i < n; ++i) {
            CCTouchData* p = static_cast<CCTouchData*>(m_pTouchQueue->objectAtIndex(i));
            if (p && p->type == kTouchTypeMove) {
                victim = i;
                break;
            }
        }
        m_pTouchQueue->removeObjectAtIndex(victim, true);
    }
    m_pTouchQueue->addObject(pData);
    // The queue now holds the reference the record was made with plus the
    // one addObject took: give the creator's back.
    pData->release();
}

int TouchQueue::getTouchDataCount()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return static_cast<int>(m_pTouchQueue->count());
}

CCTouchData* TouchQueue::getTouchData()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_pTouchQueue->count() == 0) {
        return nullptr;
    }
    CCTouchData* pData = static_cast<CCTouchData*>(m_pTouchQueue->objectAtIndex(0));
    // The false removes the record without releasing it: its reference now belongs to the caller,
    // who must release it.
    m_pTouchQueue->removeObjectAtIndex(0, false);
    return pData;
}

void TouchQueue::addSlideData(CCSlideData* pData)
{
    if (!pData) {
        return;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    // Releases an untaken slide, so this queue never holds more than one.
    m_pSlideQueue->removeAllObjects();
    m_pSlideQueue->addObject(pData);
    pData->release();
}

CCSlideData* TouchQueue::getSlideData()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_pSlideQueue->count() == 0) {
        return nullptr;
    }
    CCSlideData* pData = static_cast<CCSlideData*>(m_pSlideQueue->objectAtIndex(0));
    m_pSlideQueue->removeObjectAtIndex(0, false);
    return pData;
}

void TouchQueue::clear()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_pTouchQueue->removeAllObjects();
    m_pSlideQueue->removeAllObjects();
}

NS_CC_END
