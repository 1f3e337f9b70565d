#ifndef TALVO2D_TOUCH_DISPATCHER_TOUCHQUEUE_H
#define TALVO2D_TOUCH_DISPATCHER_TOUCHQUEUE_H

#include <mutex>

#include "touch_dispatcher/CCSlideData.h"
#include "touch_dispatcher/CCTouchData.h"

NS_CC_BEGIN

class CCArray;

// The GL view's touch and slide queues with their one lock. Producers
// (the platform's touch callbacks, any thread) append; the frame takes
// records off. The lock is held only for one array operation and never
// while a record is dispatched.
class CC_DLL TouchQueue {
public:
    // Between two frames the queue holds at most this many touch records.
    // Consecutive moves already collapse into one, so only a producer
    // that reports while no frame drains can reach it.
    static const unsigned int kMaxTouchRecords = 256;

    TouchQueue();
    ~TouchQueue();

    // Takes over the record's reference. A move replaces a move at the
    // tail; when the queue is full the oldest move goes first, else the
    // oldest record.
    void addTouchData(CCTouchData* pData);
    int getTouchDataCount();
    // Hands the queue's reference to the caller; null when empty.
    CCTouchData* getTouchData();

    // Keeps only the newest slide.
    void addSlideData(CCSlideData* pData);
    CCSlideData* getSlideData();

    // Releases every queued record.
    void clear();

private:
    TouchQueue(const TouchQueue&) = delete;
    TouchQueue& operator=(const TouchQueue&) = delete;

    CCArray* m_pTouchQueue;
    CCArray* m_pSlideQueue;
    std::mutex m_lock;
};

NS_CC_END

#endif
