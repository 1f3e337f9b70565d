#include "LuaWatchdog.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "ExitCodes/ExitCodes.h"
#include "LuaBudget.h"
#include "platform/CCCommon.h"

namespace talvo_lua {

namespace {

// The time one thread spent ready to run but given no CPU: on a loaded
// machine a thread may get a small share of a CPU for a long time, and
// that time is neither its work nor a wait of its own. The kernel counts
// it per thread (the second field of /proc/self/task/TID/schedstat, in
// nanoseconds); where it does not, the thread's state is sampled at each
// look instead (runnable: the time since the last look that it was not on
// a CPU counts as waited), and where neither can be read nothing counts
// as waited.
class RunQueueWait {
public:
    ~RunQueueWait() { closeFiles(); }
    // Watches thread tid from now on (said once in the log when the
    // kernel gives no count).
    void watch(pid_t tid)
    {
        closeFiles();
        m_sampled = 0;
        m_lastLook = -1;
        const std::string task = "/proc/self/task/" + std::to_string(tid);
        m_schedstat = open((task + "/schedstat").c_str(), O_RDONLY | O_CLOEXEC);
        if (m_schedstat >= 0 && readSchedstat() >= 0) return;
        if (m_schedstat >= 0) close(m_schedstat);
        m_schedstat = -1;
        m_stat = open((task + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
        if (m_stat >= 0 && readState() != 0) {
            talvo2d::CCLog("[FRAME WATCH] the kernel does not count the main thread's wait to run (%s/schedstat); "
                           "the watch samples whether it is runnable instead", task.c_str());
            return;
        }
        if (m_stat >= 0) close(m_stat);
        m_stat = -1;
        talvo2d::CCLog("[FRAME WATCH] the main thread's wait to run cannot be read (%s); a main thread that a loaded "
                       "machine keeps waiting counts as blocked", task.c_str());
    }
    // A look from the watching thread, at monotonic time now, the watched
    // thread having spent cpu seconds: the sample, where the state is
    // sampled.
    void look(double now, double cpu)
    {
        if (m_stat < 0) return;
        if (m_lastLook >= 0 && readState() == 'R')
            m_sampled += std::max(0.0, (now - m_lastLook) - (cpu - m_lastCpu));
        m_lastLook = now;
        m_lastCpu = cpu;
    }
    // Seconds waited so far: a running count, compared between two reads.
    double waited()
    {
        if (m_schedstat >= 0) {
            const double seconds = readSchedstat();
            if (seconds >= 0) return m_lastSchedstat = seconds;
            return m_lastSchedstat;
        }
        return m_sampled;
    }

private:
    void closeFiles()
    {
        if (m_schedstat >= 0) close(m_schedstat);
        if (m_stat >= 0) close(m_stat);
        m_schedstat = m_stat = -1;
    }
    // The file's text from its start into text (at most size - 1 bytes,
    // then a NUL); false when it cannot be read. Read at every frame: no
    // allocation.
    static bool readFrom(int fd, char* text, size_t size)
    {
        const ssize_t n = pread(fd, text, size - 1, 0);
        if (n <= 0) return false;
        text[n] = '\0';
        return true;
    }
    // "RUN WAIT SLICES": WAIT in seconds, or -1.
    double readSchedstat()
    {
        char text[128];
        unsigned long long run = 0, wait = 0;
        if (!readFrom(m_schedstat, text, sizeof text) || std::sscanf(text, "%llu %llu", &run, &wait) != 2) return -1;
        return double(wait) * 1e-9;
    }
    // The state letter after the name in parentheses (which may hold
    // spaces and parentheses itself), or 0.
    char readState()
    {
        char text[1024];
        if (!readFrom(m_stat, text, sizeof text)) return 0;
        const char* close = std::strrchr(text, ')');
        return close && close[1] == ' ' ? close[2] : 0;
    }

    int m_schedstat = -1;
    int m_stat = -1;
    double m_lastSchedstat = 0;
    double m_sampled = 0;    // sampled seconds waited so far
    double m_lastLook = -1;  // monotonic seconds at the last sample
    double m_lastCpu = 0;    // the thread's CPU seconds then
};

class Watchdog {
public:
    static Watchdog& shared()
    {
        // Never destroyed: the thread may still be looking when the
        // process exits.
        static Watchdog* watchdog = new Watchdog();
        return *watchdog;
    }
    void arm(LuaBudget* budget, lua_State* L, double cpuDeadline)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_meter = LuaBudget::cpuMeter();
        if (!m_meter && pthread_getcpuclockid(pthread_self(), &m_clock) != 0) return;
        m_budget = budget;
        m_state = L;
        m_thread = nullptr;
        m_deadline = cpuDeadline;
        m_endAt = cpuDeadline + budget->limits().stuckCallSeconds;
        m_fired = false;
        start();
    }
    void disarm()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_budget = nullptr;
        m_state = nullptr;
        m_thread = nullptr;
        m_meter = nullptr;
    }
    // The coroutine the running call has entered (a finalizer's), whose
    // hook is the one that must stop it; returns the one before. Set and
    // read under the lock, so that the thread is never hooked once it was
    // left (it may be collected then).
    lua_State* enterThread(lua_State* thread)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        lua_State* before = m_thread;
        m_thread = thread;
        return before;
    }

    // The frame loop's watch (LuaBudget::watchFrameLoop): off at 0. The
    // calling thread is the one watched, from now on: the whole loop, or
    // (StopPackage) each frame from its start.
    void watchFrames(double seconds, LuaBudget::FrameWatchExpiry expiry)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_frameLimit = seconds;
        m_frameExpiry = expiry;
        m_frameArmed = false;
        clearOverrun();
        if (seconds <= 0 || pthread_getcpuclockid(pthread_self(), &m_frameClock) != 0) return;
        m_frameWait.watch(pid_t(syscall(SYS_gettid)));
        start();
        if (expiry == LuaBudget::FrameWatchExpiry::EndProcess) beat();
    }
    void frameReturned()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_frameLimit > 0) beat();
    }
    bool frameLeft(std::string* overrun)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_frameExpiry != LuaBudget::FrameWatchExpiry::StopPackage) return false;
        m_frameArmed = false;
        if (!m_overran.load(std::memory_order_relaxed)) return false;
        if (overrun) *overrun = m_overrunText;
        clearOverrun();
        return true;
    }
    bool frameRanPast() const { return m_overran.load(std::memory_order_acquire); }

    // The close's watch (LuaWatchdog::closeBegins).
    void closeBegins(LuaBudget* budget, double seconds)
    {
        const pid_t tid = pid_t(syscall(SYS_gettid));
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closeBudget = nullptr;
        if (LuaBudget::cpuMeter() || !(seconds > 0) || pthread_getcpuclockid(pthread_self(), &m_closeClock) != 0)
            return;
        // The files are opened once for the thread that closes packages.
        if (tid != m_closeTid) {
            m_closeWait.watch(tid);
            m_closeTid = tid;
        }
        m_closeWall = wallSeconds();
        if (!clockSeconds(m_closeClock, &m_closeCpu)) return;
        m_closeWait.look(m_closeWall, m_closeCpu);
        m_closeWaited = m_closeWait.waited();
        m_closeDriver = talvo2d::platform::glDriverCPUSeconds();
        m_closeSeconds = seconds;
        m_closeBudget = budget;
        start();
    }
    void closeEnds(LuaBudget* budget)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_closeBudget == budget) m_closeBudget = nullptr;
    }

private:
    void clearOverrun()
    {
        m_overran.store(false, std::memory_order_release);
        m_overrunText[0] = '\0';
    }
    void beat()
    {
        m_frameArmed = clockSeconds(m_frameClock, &m_frameCpu);
        m_frameWall = wallSeconds();
        m_frameWaited = m_frameWait.waited();
    }
    void start()
    {
        if (m_started) return;
        m_started = true;
        std::thread([this] { run(); }).detach();
    }
    static bool clockSeconds(clockid_t clock, double* seconds)
    {
        timespec ts;
        if (clock_gettime(clock, &ts) != 0) return false;
        *seconds = double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
        return true;
    }
    // Monotonic: a machine that sleeps does not count as a thread blocked.
    static double wallSeconds()
    {
        double seconds = 0;
        clockSeconds(CLOCK_MONOTONIC, &seconds);
        return seconds;
    }
    // The main thread has been away from its frame loop since its last
    // frame: LuaBudget::frameLoopState says whether that is too long.
    void lookAtFrameLoop(double now)
    {
        double cpu = 0;
        if (!clockSeconds(m_frameClock, &cpu)) return;
        m_frameWait.look(now, cpu);
        const double busy = cpu - m_frameCpu, away = now - m_frameWall;
        const double waited = m_frameWait.waited() - m_frameWaited;
        if (LuaBudget::frameLoopState(m_frameLimit, away, busy, waited) == LuaBudget::FrameLoopState::Coming) return;
        if (m_frameExpiry == LuaBudget::FrameWatchExpiry::EndProcess)
            LuaBudget::frameLoopEnds(m_frameLimit, away, busy, waited);
        // The preview's frame: flagged once, for its host to stop the
        // package as the frame ends. Nothing is written from here: the main
        // thread may be the one holding the log.
        if (!m_overran.load(std::memory_order_relaxed)) {
            std::snprintf(m_overrunText, sizeof m_overrunText,
                          "%d ms away from its frame loop (%d ms of CPU, %d ms waiting to run; the bound is %d ms)",
                          int(away * 1000 + 0.5), int(busy * 1000 + 0.5), int(waited * 1000 + 0.5),
                          int(m_frameLimit * 1000 + 0.5));
            m_overran.store(true, std::memory_order_release);
            return;
        }
        // A frame that does not end cannot be ended from outside: at twice
        // the bound the application ends itself as the home screen does.
        if (LuaBudget::frameLoopState(m_frameLimit * 2, away, busy, waited) != LuaBudget::FrameLoopState::Coming)
            LuaBudget::frameLoopEnds(m_frameLimit * 2, away, busy, waited);
    }
    // The close keeps the thread from its frame loop: away (less the time
    // it waited to run), or its CPU with the driver's threads', past its
    // time. Flagged once; the close's next look stops it. Its interpreter
    // is hooked only while one of its calls is armed: between them it may
    // be going.
    void lookAtClose(double now)
    {
        double cpu = 0;
        if (!clockSeconds(m_closeClock, &cpu)) return;
        m_closeWait.look(now, cpu);
        const double away = now - m_closeWall, busy = cpu - m_closeCpu;
        const double waited = m_closeWait.waited() - m_closeWaited;
        const double driver = std::max(0.0, talvo2d::platform::glDriverCPUSeconds() - m_closeDriver);
        if (std::max(away - waited, busy + driver) < m_closeSeconds) return;
        char text[160];
        std::snprintf(text, sizeof text,
                      "its close kept the main thread from its frame loop %d ms (%d ms of CPU, %d ms of the driver's "
                      "threads, %d ms waiting to run)",
                      int(away * 1000 + 0.5), int(busy * 1000 + 0.5), int(driver * 1000 + 0.5),
                      int(waited * 1000 + 0.5));
        const bool armed = m_budget == m_closeBudget;
        LuaBudget::closeWentAway(m_closeBudget, armed ? m_state : nullptr, armed ? m_thread : nullptr, text);
        m_closeBudget = nullptr;
    }
    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait_for(lock, std::chrono::milliseconds(kPollMs));
            // A look that comes a second or more late means the whole
            // process was stopped (SIGSTOP, a debugger): that time is no
            // frame loop's that stayed away.
            const double now = wallSeconds();
            if (m_lastLook > 0 && now - m_lastLook >= 1.0) m_frameWall += now - m_lastLook;
            m_lastLook = now;
            if (m_frameArmed) lookAtFrameLoop(now);
            if (m_closeBudget) lookAtClose(now);
            if (!m_budget) continue;
            double spent = 0;
            if (m_meter) {
                spent = m_meter->peek();
            } else {
                timespec ts;
                if (clock_gettime(m_clock, &ts) != 0) continue;
                spent = double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
            }
            if (!m_fired) {
                if (spent < m_deadline) continue;
                m_fired = true;
                LuaBudget::watchdogFired(m_budget, m_state, m_thread);
            }
            // Still inside that C function, past the bound: the host has
            // stopped answering, and ends itself as the phone's watchdog
            // would end it, leaving its crash marker behind.
            if (spent >= m_endAt) LuaBudget::watchdogEnds(m_budget);
        }
    }
    static constexpr int kPollMs = 20;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    LuaBudget* m_budget = nullptr;
    lua_State* m_state = nullptr;
    lua_State* m_thread = nullptr;
    LuaBudget::CpuMeter* m_meter = nullptr;  // null: m_clock
    clockid_t m_clock = CLOCK_THREAD_CPUTIME_ID;
    double m_deadline = 0;
    double m_endAt = 0;
    bool m_fired = false;
    bool m_started = false;
    double m_frameLimit = 0;   // seconds; 0: the frame loop is not watched
    LuaBudget::FrameWatchExpiry m_frameExpiry = LuaBudget::FrameWatchExpiry::EndProcess;
    std::atomic<bool> m_overran{false};  // the preview's frame ran past the bound
    char m_overrunText[160] = "";        // what the watch saw then
    bool m_frameArmed = false; // the main thread's clocks were read
    clockid_t m_frameClock = CLOCK_THREAD_CPUTIME_ID;  // its CPU clock
    double m_frameCpu = 0;     // its CPU seconds at its last frame
    double m_frameWall = 0;    // and the monotonic clock's
    RunQueueWait m_frameWait;  // the time it waited to run
    double m_frameWaited = 0;  // of which so much at its last frame
    double m_lastLook = 0;     // the monotonic clock at this thread's last look
    LuaBudget* m_closeBudget = nullptr;  // the closing package's, while watched
    double m_closeSeconds = 0;           // its close's time
    pid_t m_closeTid = 0;                // the thread that closes packages
    clockid_t m_closeClock = CLOCK_THREAD_CPUTIME_ID;
    double m_closeWall = 0;    // the monotonic clock at the close's start
    double m_closeCpu = 0;     // the thread's CPU seconds then
    double m_closeWaited = 0;  // the time it had waited to run then
    double m_closeDriver = 0;  // the driver's threads' CPU seconds then
    RunQueueWait m_closeWait;  // the closing thread's wait to run
};

}  // namespace

void LuaWatchdog::arm(LuaBudget* budget, lua_State* L, double cpuDeadline)
{
    Watchdog::shared().arm(budget, L, cpuDeadline);
}

void LuaWatchdog::disarm() { Watchdog::shared().disarm(); }

lua_State* LuaWatchdog::enterThread(lua_State* thread) { return Watchdog::shared().enterThread(thread); }

void LuaWatchdog::closeBegins(LuaBudget* budget, double seconds) { Watchdog::shared().closeBegins(budget, seconds); }

void LuaWatchdog::closeEnds(LuaBudget* budget) { Watchdog::shared().closeEnds(budget); }

// ---------------------------------------------------------------- the frame loop's watch

void LuaBudget::watchFrameLoop(double seconds, FrameWatchExpiry expiry)
{
    Watchdog::shared().watchFrames(seconds, expiry);
}

bool LuaBudget::frameLoopLeft(std::string* overrun) { return Watchdog::shared().frameLeft(overrun); }

bool LuaBudget::frameRanPastWatch() { return Watchdog::shared().frameRanPast(); }

void LuaBudget::frameLoopReturned()
{
    Watchdog::shared().frameReturned();
}

LuaBudget::FrameLoopState LuaBudget::frameLoopState(double limit, double away, double busy, double waited)
{
    if (busy >= limit) return FrameLoopState::Busy;
    // A thread that waits (a system call, a lock), or wakes now and then
    // to wait again, gets little CPU; one that a loaded machine keeps
    // waiting to run is not waiting for anything of its own, and that
    // time is not counted.
    const double counted = std::max(0.0, away - waited);
    if (counted >= limit && busy < counted / 10) return FrameLoopState::Blocked;
    return FrameLoopState::Coming;
}

void LuaBudget::frameLoopEnds(double limit, double away, double busy, double waited)
{
    // The main thread may be the one stuck writing the log (a pipe nobody
    // reads): the line is written by a thread of its own, and the process
    // ends after a short wait whether it was written or not.
    auto said = std::make_shared<std::atomic<bool>>(false);
    std::thread([said, limit, away, busy, waited] {
        talvo2d::CCLog("[FRAME WATCH] the main thread has not come back to its frame loop for %d ms "
                       "(%d ms of CPU, %d ms waiting to run; the bound is %d ms, busy or blocked); the process ends "
                       "itself (exit code %d)",
                       int(away * 1000 + 0.5), int(busy * 1000 + 0.5), int(waited * 1000 + 0.5),
                       int(limit * 1000 + 0.5), exitcode::kStuckCall);
        talvo2d::CCFlushLogLines();
        std::fflush(stdout);
        std::fflush(stderr);
        said->store(true);
    }).detach();
    for (int i = 0; i < 100 && !said->load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // At once, without the exit handlers, as watchdogEnds: the crash
    // marker stays for the next start.
    std::_Exit(exitcode::kStuckCall);
}

}  // namespace talvo_lua
