#ifndef ZUZAV_SWFPLAYER_SCRIPT_SWFPLAYER_MUTEX_H
#define ZUZAV_SWFPLAYER_SCRIPT_SWFPLAYER_MUTEX_H

// Thin wrappers over POSIX threads and the one process-wide engine
// mutex that serialises work on running movies.

#include <pthread.h>

#include <functional>

#include "base/ref_counted.h"

namespace swfplayer {

class tu_thread : public ref_counted {
public:
    tu_thread(void (*fn)(void*), void* data);
    ~tu_thread() override;
    void start() { m_func(m_arg); }
    void wait();
    void kill() { wait(); }

private:
    pthread_t m_thread;
    bool m_started;
    void (*m_func)(void*);
    void* m_arg;
};

class tu_mutex {
public:
    tu_mutex();
    ~tu_mutex();
    tu_mutex(const tu_mutex&) = delete;
    tu_mutex& operator=(const tu_mutex&) = delete;
    void lock();
    void unlock();
    pthread_mutex_t& get_mutex() { return m_mutex; }

private:
    pthread_mutex_t m_mutex;
};

class tu_condition {
public:
    tu_condition();
    ~tu_condition();
    // Waits until signal() was called since the last wait returned; a
    // signal that comes before the wait is kept, not lost.
    void wait();
    void signal();

private:
    pthread_cond_t m_cond;
    tu_mutex m_cond_mutex;
    bool m_signalled;
};

tu_mutex& swfplayer_engine_mutex();

// Holds the engine mutex for a scope. The mutex is not recursive; code
// that may run inside a holder (player teardown reached from a script)
// asks engine_mutex_held_here() and defers what it cannot do now.
class engine_lock {
public:
    engine_lock();
    ~engine_lock();
    engine_lock(const engine_lock&) = delete;
    engine_lock& operator=(const engine_lock&) = delete;
};

// True while this thread holds the engine mutex through an engine_lock.
bool engine_mutex_held_here();

// Runs the work now when this thread holds no engine_lock; otherwise
// when the outermost engine_lock of this thread is released. Destroying
// a player (or the node that owns it) from a script that runs inside a
// root's advance goes through here.
void run_when_engine_unlocked(const std::function<void()>& work);

}  // namespace swfplayer

#endif
