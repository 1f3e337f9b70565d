#include "support/FrameBudget.h"

#include "platform/PlatformServices.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <atomic>
#include <ctime>

NS_CC_BEGIN

namespace {

// Asks between two real looks: an ask is a decrement and a branch, and a
// look (the monotonic clock, now and then a CPU clock) is paid for by a
// few hundred nodes visited or actions stepped, a few microseconds of work.
const int kAsksPerLook = 128;
// Looks between two looks at the running call's deadline, which reads the
// thread's CPU clock each time: a few hundred nodes entered or drawn, well
// under a millisecond of work.
const unsigned kLooksPerCallLook = 2;
// Screens' worth of the rasteriser's work a frame may queue for the GL
// driver between two waits for it, at most: a few dozen full screens, far
// more than a shipped package's frame draws.
const double kScreensPerDrawingLook = 32;
// The step before the driver was measured for this thread's drawing: a few
// screens, so that the first step costs a small share of any budget even
// where the driver is many times slower than the count's unit (a loaded
// machine, the sanitizers' build, a shader dearer than a plain fill).
const double kFirstStep = 2;
// The share of the frame's budget (a tenth of a second while none is set)
// the driver's work of a step may cost at the rate measured: what a budget
// can be passed by before a look sees it.
const double kStepShareOfBudget = 0.1;
const double kDriverSecondsPerStepUnbudgeted = 0.1;
// Seconds the driver may spend over a step beyond its count before the
// count's rate is measured from it: the frame before (still drawn when this
// frame began) and a look's own cost.
const double kDriverSecondsSlack = 0.02;
// The smallest step: a quarter screen, each look still paid for by work.
const double kSmallestStep = 0.25;

double s_budget = 0;
FrameBudgetClock s_clock = nullptr;
FrameOverHandler s_overHandler = nullptr;
std::atomic<bool> s_drawnAtEnd{false};
std::atomic<unsigned long long> s_framesOver{0};

struct FrameWork {
    // A frame's work runs (with a budget or not).
    bool inFrame = false;
    bool running = false;
    // The frame's budget is spent: yes until the frame ends.
    bool spent = false;
    // The running call's deadline passed: yes while that call runs.
    bool callSpent = false;
    unsigned looks = 0;
    double budget = 0;
    double cpuStart = 0;
    // The CPU clock of the driver's threads at the frame's start, and what
    // they spent over the frame as of the last look at them.
    double driverStart = 0;
    double drawing = 0;
    // The wall time before which the CPU clock need not be read again: the
    // thread's CPU time grows no faster than wall time.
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
// A test's clock stands for the thread's alone: the driver's threads
// spend nothing on it.
double driverNow() { return s_clock ? 0 : platform::glDriverCPUSeconds(); }

// The driver's threads' CPU clock when this thread last looked at it (a
// frame's start or end, a look outside a frame): what they spent since is
// the work queued since, whether it was done inside the driver's own call
// (a mipmap's generation waits there for its threads) or is waited for now.
thread_local double t_driverMark = -1;

// Whether the frame's CPU time (the thread's, and the drawing counted so
// far) has reached its budget; reads the CPU clock only once wall time
// alone could have spent it.
bool frameOver(FrameWork& f)
{
    const double wall = wallNow();
    if (wall < f.wallCheckAt) return false;
    const double used = cpuNow() - f.cpuStart + f.drawing;
    if (used >= f.budget) return true;
    f.wallCheckAt = wall + (f.budget - used);
    return false;
}

// Counts what the driver's threads spent over the frame so far: they draw
// what the frame queued (and what the frame before it left), which the
// thread's own CPU clock never sees. Their own clocks, not the process's,
// which would count every other thread (sound, texture loads, an
// application's downloads and thumbnails); CPU time, not a wait's wall
// time, so that a loaded machine does not make a frame cost more. A thread
// of the driver that ended takes its seconds with it: never less than
// counted before.
void countDrawing(FrameWork& f)
{
    const double now = driverNow();
    t_driverMark = now;
    f.drawing = std::max(f.drawing, now - f.driverStart);
    // The drawing may have spent what wall time alone could not.
    f.wallCheckAt = 0;
}

// Waits until the GL driver has drawn everything queued so far, and counts
// it.
void finishDrawing(FrameWork& f)
{
    glFinish();
    countDrawing(f);
}

// Screens that are never used up: nothing is counted.
const double kUncounted = 1e300;

// The step between two looks on this thread: as many screens as the
// driver draws in a tenth of the budget at the rate last measured for this
// thread's drawing (the package's, on this machine: whatever its shaders,
// its shapes or the machine's load make a counted screen cost), kFirstStep
// before any was measured.
thread_local double t_step = kFirstStep;

// Compares what the driver spent over the step that ends with what was
// counted in it (the step less what is left of it): the driver's seconds a
// counted screen cost sets the next step, which grows at most twofold a
// look, so that one cheap step (the driver's threads still busy with the
// step before) cannot open a long one.
void measureStep(double left, double driverSeconds)
{
    const double counted = t_step - std::min(left, t_step);
    const double spent = driverSeconds - kDriverSecondsSlack;
    double next = kScreensPerDrawingLook;
    if (spent > 0) {
        // Work the count did not see at all costs a step its smallest.
        const double perStep = s_budget > 0 ? s_budget * kStepShareOfBudget : kDriverSecondsPerStepUnbudgeted;
        next = counted > 0 ? perStep * counted / spent : kSmallestStep;
    }
    t_step = std::max(kSmallestStep, std::min({next, 2 * t_step, kScreensPerDrawingLook}));
}

}  // namespace

namespace framebudget_detail {

// One whenever every ask must look: the answer is yes until something
// ends.
__thread int t_asksLeft = kAsksPerLook;
// Outside a frame, drawing is counted from the first draw (a script
// call's, or nobody's and not waited for).
__thread double t_screensLeft = kFirstStep;
__thread double t_targetScreens = 1;

// Every ask whose count ran out: out of line, as few asks get here.
bool look()
{
    FrameWork& f = t_frame;
    int& countdown = t_asksLeft;
    if (f.spent) {
        countdown = 1;
        return true;
    }
    if (f.callSpent) {
        // Yes for as long as that call runs: once it ended (its scope is
        // gone) or another one runs in time, the walks go on.
        if (platform::callDeadlinePassed()) {
            countdown = 1;
            return true;
        }
        f.callSpent = false;
    }
    countdown = kAsksPerLook;
    // The package went past its memory limit: nothing more of its frame is
    // done, and it is stopped for that at the frame's next look at its
    // limit, not over the frame's time. (Inside a call the call's own
    // question answers for its memory as well.)
    if (f.running && platform::heapWatchPassed()) {
        countdown = 1;
        return true;
    }
    if (f.running && frameOver(f)) {
        f.spent = true;
        countdown = 1;
        return true;
    }
    if (++f.looks % kLooksPerCallLook == 0 && platform::callDeadlinePassed()) {
        f.callSpent = true;
        countdown = 1;
        return true;
    }
    return false;
}

}  // namespace framebudget_detail

void setFrameBudget(double seconds) { s_budget = seconds > 0 ? seconds : 0; }
double frameBudget() { return s_budget; }
void setFrameBudgetClock(FrameBudgetClock clock) { s_clock = clock; }

void frameWorkBegins()
{
    FrameWork& f = t_frame;
    f.inFrame = true;
    f.running = s_budget > 0;
    f.spent = false;
    framebudget_detail::t_screensLeft = f.running ? t_step : kUncounted;
    // A package past its memory limit is stopped after this frame: its
    // walks do nothing from the first ask (no more of its drawing is queued
    // for its stop to wait for).
    framebudget_detail::t_asksLeft = f.callSpent || platform::heapWatchPassed() ? 1 : kAsksPerLook;
    if (!f.running) {
        // What the driver does in a frame without a budget is nobody's.
        t_driverMark = -1;
        return;
    }
    f.budget = s_budget;
    f.drawing = 0;
    f.cpuStart = cpuNow();
    f.driverStart = driverNow();
    t_driverMark = f.driverStart;
    f.wallCheckAt = wallNow() + f.budget;
}

bool frameWorkEnds()
{
    FrameWork& f = t_frame;
    // The frame before this one is drawn by now, or this frame waits for
    // it: the driver draws one frame while the next is prepared, never more
    // (a stop then waits for one frame at most, and it is never the next
    // package's). What the driver spent over this frame, that wait
    // included, counts in it.
    platform::glFrameEnds();
    // A frame read back as it is presented is drawn whole there: here
    // instead, inside the frame.
    if (s_drawnAtEnd.load(std::memory_order_relaxed) && f.inFrame) glFinish();
    if (f.running) countDrawing(f);
    const bool spent = f.spent || (f.running && frameOver(f));
    f.inFrame = false;
    f.running = false;
    f.spent = false;
    framebudget_detail::t_asksLeft = f.callSpent ? 1 : kAsksPerLook;
    framebudget_detail::t_screensLeft = t_step;
    return spent;
}

bool frameWorkRunning() { return t_frame.running; }

bool drawingCounted()
{
    const FrameWork& f = t_frame;
    return !f.inFrame || f.running;
}

bool drawingLook()
{
    FrameWork& f = t_frame;
    double& left = framebudget_detail::t_screensLeft;
    if (f.inFrame) {
        if (!f.running) {
            left = kUncounted;
            return true;
        }
        if (!f.spent) {
            // The driver's time over the step: charged to the frame as it
            // is, and set against what the step counted.
            const double before = f.drawing;
            finishDrawing(f);
            measureStep(left, f.drawing - before);
            if (frameOver(f)) f.spent = true;
        }
        // A script call inside the frame that drew past its own deadline
        // queues no more either.
        if (f.spent || platform::heapWatchPassed() || platform::callDeadlinePassed()) {
            framebudget_detail::t_asksLeft = 1;
            left = 0;
            return false;
        }
        left = t_step;
        return true;
    }
    // Outside a frame the drawing is the running call's (a package's
    // start, a handler, its close, a finalizer), charged to the call; no
    // call, no package's work: nothing is waited for.
    const double counted = left;
    left = t_step;
    if (!platform::callScopeRunning()) return true;
    if (!platform::callDeadlinePassed()) {
        // What the driver spent since this thread last looked (in a call
        // of the driver's that waited for its threads, as a mipmap's
        // generation does) and what the wait for it spends.
        const double now = driverNow();
        const double before = t_driverMark >= 0 && t_driverMark <= now ? t_driverMark : now;
        glFinish();
        const double after = driverNow();
        t_driverMark = after;
        const double spent = after - before;
        platform::chargeCallWork(spent);
        measureStep(counted, spent);
        left = t_step;
        if (!platform::callDeadlinePassed()) return true;
    }
    framebudget_detail::t_asksLeft = 1;
    left = 0;
    return false;
}

namespace {
// The step, what is left of it and the asks, as a package finds them.
void countAfresh()
{
    FrameWork& f = t_frame;
    t_step = kFirstStep;
    f.callSpent = false;
    framebudget_detail::t_screensLeft = f.inFrame && !f.running ? kUncounted : t_step;
    framebudget_detail::t_asksLeft = f.spent ? 1 : kAsksPerLook;
}
}  // namespace

void drawingCountBegins()
{
    countAfresh();
    t_driverMark = driverNow();
}

double drawingCountTaken()
{
    const double now = driverNow();
    const double left = t_driverMark >= 0 && t_driverMark <= now ? now - t_driverMark : 0;
    t_driverMark = -1;
    countAfresh();
    return left;
}

namespace {
// The target's size and the viewport's, in screens; a drawer counts by the
// larger (t_targetScreens). No viewport is known until one is set.
thread_local double t_targetOnly = 1;
thread_local double t_viewportScreens = 0;
// The most a viewport counts: the driver holds one to some thousands of
// pixels a side (a 32,768-pixel square over a 640 x 960 screen is about
// 1,750 screens).
const double kMostViewportScreens = 1e8;

void countByTheLarger()
{
    framebudget_detail::t_targetScreens = std::max(t_targetOnly, t_viewportScreens);
}
}  // namespace

double setDrawingTargetScreens(double screens)
{
    const double before = t_targetOnly;
    // A target that cannot be measured counts as a screen.
    t_targetOnly = screens > 0 && screens < 1e9 ? screens : 1;
    countByTheLarger();
    return before;
}

double setDrawingViewportScreens(double screens)
{
    const double before = t_viewportScreens;
    // One past all measure counts as the largest there is.
    t_viewportScreens = screens >= 0 && screens <= kMostViewportScreens ? screens : kMostViewportScreens;
    countByTheLarger();
    return before;
}

void setFramesDrawnAtTheirEnd(bool drawn) { s_drawnAtEnd.store(drawn, std::memory_order_relaxed); }

void setFrameOverHandler(FrameOverHandler handler) { s_overHandler = handler; }

void frameWentOverBudget()
{
    s_framesOver.fetch_add(1, std::memory_order_relaxed);
    if (s_overHandler) s_overHandler();
}

unsigned long long framesOverBudget() { return s_framesOver.load(std::memory_order_relaxed); }

NS_CC_END
