#include "support/FrameBudget.h"

#include <ctime>

NS_CC_BEGIN

namespace {

// Asks between two looks at the monotonic clock: a node or an action's
// step costs well over the few nanoseconds an ask amortises to.
const unsigned kAsksPerLook = 16;

double s_budget = 0;
FrameBudgetClock s_clock = nullptr;

struct FrameWork {
    bool running = false;
    bool spent = false;
    unsigned asks = 0;
    double wallStart = 0;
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

}  // namespace

void setFrameBudget(double seconds) { s_budget = seconds > 0 ? seconds : 0; }
double frameBudget() { return s_budget; }
void setFrameBudgetClock(FrameBudgetClock clock) { s_clock = clock; }

void frameWorkBegins()
{
    FrameWork& f = t_frame;
    f.running = s_budget > 0;
    f.spent = false;
    f.asks = 0;
    if (!f.running) return;
    f.wallStart = wallNow();
    f.cpuStart = cpuNow();
    f.wallCheckAt = f.wallStart + s_budget;
}

bool frameWorkEnds()
{
    FrameWork& f = t_frame;
    const bool spent = f.spent;
    f.running = false;
    f.spent = false;
    return spent;
}

bool frameWorkRunning() { return t_frame.running; }

bool frameBudgetSpent()
{
    FrameWork& f = t_frame;
    if (!f.running) return false;
    if (f.spent) return true;
    if (++f.asks % kAsksPerLook != 0) return false;
    const double wall = wallNow();
    if (wall < f.wallCheckAt) return false;
    const double used = cpuNow() - f.cpuStart;
    if (used >= s_budget) {
        f.spent = true;
        return true;
    }
    f.wallCheckAt = wall + (s_budget - used);
    return false;
}

NS_CC_END
