#include "support/FrameBudget.h"

#include "platform/PlatformServices.h"

#include <atomic>
#include <ctime>

NS_CC_BEGIN

namespace {

// Asks between two looks at the monotonic clock: a node or an action's
// step costs well over the few nanoseconds an ask amortises to.
const unsigned kAsksPerLook = 16;
// Looks between two looks at the running call's deadline, which reads
// the thread's CPU clock each time: a few hundred nodes entered or drawn,
// well under a millisecond of work.
const unsigned kAsksPerCallLook = kAsksPerLook * 16;

double s_budget = 0;
FrameBudgetClock s_clock = nullptr;
FrameOverHandler s_overHandler = nullptr;
std::atomic<unsigned long long> s_framesOver{0};

struct FrameWork {
    bool running = false;
    // The frame's budget is spent: yes until the frame ends.
    bool spent = false;
    // The running call's deadline passed: yes while that call runs.
    bool callSpent = false;
    unsigned asks = 0;
    double budget = 0;
    double cpuStart = 0;
    // The wall time before which the CPU clock need not be read again: CPU
    // time grows no faster than wall time.
    double wallCheckAt = 0;
};
thread_local FrameWork t_frame;

double readClock(clockid_t id)
{
    timespec ts;
    if (clock_gettime(id, &ts) != 0) return 0;
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

double wallNow() { return s_clock ? s_clock() : readClock(CLOCK_MONOTONIC); }
double cpuNow() { return s_clock ? s_clock() : readClock(CLOCK_THREAD_CPUTIME_ID); }

// Whether the frame's CPU time has reached its budget; reads the CPU
// clock only once wall time alone could have spent it.
bool frameOver(FrameWork& f)
{
    const double wall = wallNow();
    if (wall < f.wallCheckAt) return false;
    const double used = cpuNow() - f.cpuStart;
    if (used >= f.budget) return true;
    f.wallCheckAt = wall + (f.budget - used);
    return false;
}

// Out of line: most asks never get here.
__attribute__((noinline)) bool look(FrameWork& f)
{
    if (f.running && frameOver(f)) {
        f.spent = true;
        return true;
    }
    if (f.asks % kAsksPerCallLook == 0 && platform::callDeadlinePassed()) {
        f.callSpent = true;
        return true;
    }
    return false;
}

}  // namespace

void setFrameBudget(double seconds) { s_budget = seconds > 0 ? seconds : 0; }
double frameBudget() { return s_budget; }
void setFrameBudgetClock(FrameBudgetClock clock) { s_clock = clock; }

void frameWorkBegins()
{
    FrameWork& f = t_frame;
    f.running = s_budget > 0;
    f.spent = false;
    if (!f.running) return;
    f.budget = s_budget;
    f.cpuStart = cpuNow();
    f.wallCheckAt = wallNow() + f.budget;
}

bool frameWorkEnds()
{
    FrameWork& f = t_frame;
    const bool spent = f.spent || (f.running && frameOver(f));
    f.running = false;
    f.spent = false;
    return spent;
}

bool frameWorkRunning() { return t_frame.running; }

bool frameBudgetSpent()
{
    FrameWork& f = t_frame;
    if (f.spent) return true;
    if (f.callSpent) {
        // Yes for as long as that call runs: once it ended (its scope is
        // gone) or another one runs in time, the walks go on.
        if (platform::callDeadlinePassed()) return true;
        f.callSpent = false;
    }
    if (++f.asks % kAsksPerLook != 0) return false;
    return look(f);
}

void setFrameOverHandler(FrameOverHandler handler) { s_overHandler = handler; }

void frameWentOverBudget()
{
    s_framesOver.fetch_add(1, std::memory_order_relaxed);
    if (s_overHandler) s_overHandler();
}

unsigned long long framesOverBudget() { return s_framesOver.load(std::memory_order_relaxed); }

NS_CC_END
