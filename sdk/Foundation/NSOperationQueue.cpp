/*
 * Runs operations in order on a worker thread that starts with the first addOperation() and ends
 * when the queue is empty. Each running worker holds one reference to its queue and one unit of
 * the process-wide busy count, which waitForAllQueues() watches.
 */
#include "Foundation/NSOperationQueue.h"

#include <set>

namespace {

// Queues with work in hand, so that waitForAllQueues can find them.
std::mutex& busyMutex() {
    static std::mutex m;
    return m;
}
std::condition_variable& busyChanged() {
    static std::condition_variable c;
    return c;
}
int& busyCount() {
    static int n = 0;
    return n;
}

}  // namespace

bool NSOperation::isFinished() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bFinished;
}

NSOperationQueue::NSOperationQueue() = default;

NSOperationQueue::~NSOperationQueue() {
    // The last reference can be dropped by the queue's own thread when it
    // finishes; that thread cannot wait for itself.
    if (m_thread.joinable()) {
        if (m_thread.get_id() == std::this_thread::get_id())
            m_thread.detach();
        else
            m_thread.join();
    }
}

void NSOperationQueue::addOperation(NSOperation* operation) {
    if (!operation) return;
    operation->retain();
    std::unique_lock<std::mutex> lock(m_mutex);
    m_pending.push_back(operation);
    if (m_bRunning) return;
    m_bRunning = true;
    // The thread holds the queue until its work is done.
    retain();
    {
        std::lock_guard<std::mutex> busy(busyMutex());
        ++busyCount();
    }
    // A worker that has ended stays joinable, and assigning over a joinable std::thread would
    // terminate the process.
    if (m_thread.joinable()) m_thread.join();
    m_thread = std::thread([this] { run(); });
}

void NSOperationQueue::run() {
    for (;;) {
        NSOperation* operation = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_pending.empty()) {
                // Cleared under the same lock as the empty test: a concurrent addOperation() is
                // either seen by this loop or starts a new worker.
                m_bRunning = false;
                m_idle.notify_all();
                break;
            }
            operation = m_pending.front();
        }
        operation->main();
        {
            std::lock_guard<std::mutex> lock(operation->m_mutex);
            operation->m_bFinished = true;
        }
        NSAutoreleasePool::drain();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Popped only after main() has returned, so operationCount() includes the operation
            // that is running.
            m_pending.pop_front();
        }
        operation->release();
    }
    NSAutoreleasePool::drain();
    // This may delete the queue, so the lines after it use only the shared busy state and no
    // member.
    release();
    std::lock_guard<std::mutex> busy(busyMutex());
    --busyCount();
    busyChanged().notify_all();
}

void NSOperationQueue::waitUntilAllOperationsAreFinished() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_idle.wait(lock, [this] { return !m_bRunning; });
}

size_t NSOperationQueue::operationCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pending.size();
}

void NSOperationQueue::waitForAllQueues() {
    std::unique_lock<std::mutex> lock(busyMutex());
    busyChanged().wait(lock, [] { return busyCount() == 0; });
}
