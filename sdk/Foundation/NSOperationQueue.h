#ifndef SDK_FOUNDATION_NSOPERATIONQUEUE_H
#define SDK_FOUNDATION_NSOPERATIONQUEUE_H

#include "Foundation/NSObject.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

// One unit of background work: a subclass overrides main(). The queue
// retains an operation until it has run.
class NSOperation : public NSObject {
public:
    virtual void main() {}
    bool isFinished() const;
    const char* className() const override { return "NSOperation"; }

private:
    friend class NSOperationQueue;
    mutable std::mutex m_mutex;
    bool m_bFinished = false;
};

// Runs its operations one after the other, in the order they were added,
// on a thread of its own. The queue stays alive while operations remain,
// even when its last owner lets it go (an autoreleased queue still runs
// what it was given); its thread ends when the queue has nothing left.
class NSOperationQueue : public NSObject {
public:
    NSOperationQueue();
    ~NSOperationQueue() override;
    void addOperation(NSOperation* operation);
    // Blocks until every operation added so far has run.
    void waitUntilAllOperationsAreFinished();
    size_t operationCount() const;
    const char* className() const override { return "NSOperationQueue"; }

    // Blocks until every queue's work has run, for tests and teardown.
    static void waitForAllQueues();

private:
    void run();

    mutable std::mutex m_mutex;
    std::condition_variable m_idle;
    std::deque<NSOperation*> m_pending;
    bool m_bRunning = false;
    std::thread m_thread;
};

// A lock the holding thread may take again; each lock() needs its unlock().
class NSRecursiveLock {
public:
    void lock() { m_mutex.lock(); }
    void unlock() { m_mutex.unlock(); }
    bool tryLock() { return m_mutex.try_lock(); }

private:
    std::recursive_mutex m_mutex;
};

#endif
