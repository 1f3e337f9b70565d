/*
 * Wraps POSIX threads, mutexes and condition variables, and adds a nesting count per thread on top
 * of the engine mutex. Only the outermost engine_lock of a thread locks and unlocks the mutex.
 * Work handed over inside a lock waits in a list of that thread until the outermost lock is gone.
 */
#include "script/swfplayer_mutex.h"

#include <vector>

#include "base/swfplayer_log.h"

namespace swfplayer {

namespace {
void* pthread_start_func(void* arg) {
    static_cast<tu_thread*>(arg)->start();
    return nullptr;
}

thread_local int t_engine_lock_depth = 0;
thread_local std::vector<std::function<void()> >* t_deferred = nullptr;
}  // namespace

tu_thread::tu_thread(void (*fn)(void*), void* data) : m_thread(), m_started(false), m_func(fn), m_arg(data) {
    if (get_verbose_action()) log_msg("pthread is started\n");
    // The new thread reads m_func and m_arg at once, so both must be set before this call.
    if (pthread_create(&m_thread, nullptr, pthread_start_func, this) == 0) {
        m_started = true;
    } else {
        log_msg("Couldn't create the pthread\n");
    }
}

// kill() only joins, so destruction blocks until the thread's function has returned.
tu_thread::~tu_thread() { kill(); }

void tu_thread::wait() {
    if (!m_started) return;
    pthread_join(m_thread, nullptr);
    // A POSIX thread may be joined only once; a second wait() returns at once.
    m_started = false;
}

tu_mutex::tu_mutex() { pthread_mutex_init(&m_mutex, nullptr); }
tu_mutex::~tu_mutex() { pthread_mutex_destroy(&m_mutex); }
void tu_mutex::lock() { pthread_mutex_lock(&m_mutex); }
void tu_mutex::unlock() { pthread_mutex_unlock(&m_mutex); }

tu_condition::tu_condition() : m_signalled(false) { pthread_cond_init(&m_cond, nullptr); }
tu_condition::~tu_condition() { pthread_cond_destroy(&m_cond); }

void tu_condition::wait() {
    m_cond_mutex.lock();
    while (!m_signalled) pthread_cond_wait(&m_cond, &m_cond_mutex.get_mutex());
    // Uses up the signal. Signals are not counted, so two that arrive before a wait release only
    // one wait.
    m_signalled = false;
    m_cond_mutex.unlock();
}

void tu_condition::signal() {
    m_cond_mutex.lock();
    m_signalled = true;
    pthread_cond_signal(&m_cond);
    m_cond_mutex.unlock();
}

tu_mutex& swfplayer_engine_mutex() {
    static tu_mutex s_swfplayer_engine;
    return s_swfplayer_engine;
}

engine_lock::engine_lock() {
    // Locking again on the same thread would deadlock, so inner locks only raise the count.
    if (t_engine_lock_depth == 0) swfplayer_engine_mutex().lock();
    t_engine_lock_depth++;
}

engine_lock::~engine_lock() {
    if (--t_engine_lock_depth > 0) return;
    swfplayer_engine_mutex().unlock();
    // Work deferred while the lock was held runs now, outside it; it may
    // defer more (a destroyed node releasing its player), so drain.
    while (t_deferred != nullptr && !t_deferred->empty()) {
        std::vector<std::function<void()> > work;
        // Swapped out first, because a work item may append to the list while this batch runs. An
        // item may also take and release an engine_lock, whose destructor drains and deletes the
        // list itself, hence the null test on each round.
        work.swap(*t_deferred);
        for (size_t i = 0; i < work.size(); i++) work[i]();
    }
    delete t_deferred;
    t_deferred = nullptr;
}

bool engine_mutex_held_here() { return t_engine_lock_depth > 0; }

void run_when_engine_unlocked(const std::function<void()>& work) {
    if (t_engine_lock_depth == 0) {
        work();
        return;
    }
    if (t_deferred == nullptr) t_deferred = new std::vector<std::function<void()> >;
    t_deferred->push_back(work);
}

}  // namespace swfplayer
