#ifndef TALVO2D_SUPPORT_FRAMEBUDGET_H
#define TALVO2D_SUPPORT_FRAMEBUDGET_H

#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

// What one frame's engine work may cost in CPU time. A package can make
// the engine's own walks (visiting and drawing its nodes, entering and
// leaving, stepping its actions, its transitions) cost any amount of
// time through shapes no depth or cycle check counts: one node drawn
// through many render textures, one scene entered through many
// transitions, one action stepped through many spawns. No script runs
// there, so no script budget sees it. Each such walk asks
// frameBudgetSpent() between pieces of work; once it says yes the walk
// does no more of that work and returns, and the package is stopped over
// its budget when the frame ends, as a script over its budget is.
//
// The same question covers a walk that a script call starts (a start
// that adds a tree to the running scene, a replaceScene): it is yes too
// once the running call is past its deadline (the sdk's
// callDeadlinePassed), so such a walk ends within the call's budget and
// the script stops at its next instruction.
//
// And it is every budget of the package's at once: yes as well once the
// package's memory went past its limit (the heap's watch, looked at as
// the clocks are, inside a frame or a call), so that no walk or reading
// grows the process far past that limit before the package is stopped for
// it; a frame cut for its memory is not told over its time.
//
// Cheap enough to ask for every node visited and every action stepped:
// an ask counts down, and only every few hundred asks looks: the
// monotonic clock, and the thread's CPU clock (a system call) only once
// that wall time alone could have spent the budget; the call's deadline
// every other look. Once the answer is yes it stays yes until the frame
// ends (or, for a call's deadline, while that call runs).
//
// A frame's CPU time is its thread's and the drawing it queued: the GL
// driver draws on threads of its own, later, so the CPU those threads
// (and only those: the process's other threads are not the frame's) spent
// over the frame is counted. Each frame ends waiting for the one before it
// to be drawn (a fence: at most one frame in flight), and that wait, the
// driver's work for the package, is in the frame's cost; a frame that
// queues many screens waits for them and looks every step of them,
// so that one frame cannot queue far more drawing than its budget pays
// for (see drawingMayQueue below). False outside a frame and a call, and
// when no budget is set.
namespace framebudget_detail {
// Asks left before the next look: the thread's own, and a plain integer,
// so that an ask is a decrement and a branch where it is made. (Not the
// initial-exec model: the wallpaper bundle is loaded by dlopen, where the
// static block may have no room left.)
extern __thread int t_asksLeft;
bool look();
}  // namespace framebudget_detail

inline bool frameBudgetSpent()
{
    if (__builtin_expect(--framebudget_detail::t_asksLeft > 0, 1)) return false;
    return framebudget_detail::look();
}

// The same ask for a long single step, charged by the work it did as so
// many asks (a bitmap's inflation by the kilobytes it inflated, a tag by
// the kilobytes read): a call that does a few such steps looks at its
// budgets as often as one doing the same work in many small pieces.
inline bool frameBudgetSpent(int asks)
{
    if (__builtin_expect((framebudget_detail::t_asksLeft -= asks) > 0, 1)) return false;
    return framebudget_detail::look();
}

// Whether a frame's work is being measured on the calling thread.
bool frameWorkRunning();

// The asks of one loop that asks for every piece of its work (the action
// manager, for every action it steps). The thread's counter is found once,
// before the loop, so that each ask is a decrement of memory and a branch,
// and the asks made inside the loop's work (a spawn's parts) count on the
// same counter: once one of them saw the budget spent, the loop's next ask
// says so. It asks only while a frame's work is measured.
class FrameBudgetLoop {
public:
    FrameBudgetLoop() : m_left(frameWorkRunning() ? &framebudget_detail::t_asksLeft : &m_unmeasured) {}
    FrameBudgetLoop(const FrameBudgetLoop&) = delete;
    FrameBudgetLoop& operator=(const FrameBudgetLoop&) = delete;

    bool spent()
    {
        if (__builtin_expect(--*m_left > 0, 1)) return false;
        if (m_left == &m_unmeasured) {
            m_unmeasured = kUnmeasured;
            return false;
        }
        return framebudget_detail::look();
    }

private:
    static const int kUnmeasured = 0x7fffffff;
    int m_unmeasured = kUnmeasured;
    int* m_left;
};

// The CPU seconds one frame's engine work may take; 0, the default, sets
// no bound. The host sets it from its settings.
void setFrameBudget(double seconds);
double frameBudget();

// The frame's work starts on the calling thread (the director, at the
// start of each frame): the budget is measured from here.
void frameWorkBegins();
// It ends: true when the budget was spent, whether an ask saw it or the
// frame's CPU time is past it now.
bool frameWorkEnds();
// Drawing is counted before it is queued: a drawer asks, before each GL
// draw call, whether this many screens' worth of pixels (a full-screen quad
// is one; measured in the target's own coordinates, -1..1 both ways) may
// be queued. Most asks are a multiplication, a subtraction and a branch:
// once the screens queued since the last wait for the driver fill a step
// (what the driver was measured to draw for this thread in a tenth of the
// frame's budget, a few screens before it was; a few dozen at most), the drawer
// calls drawingLook(), which waits for
// the driver to draw what was sent, counts what the driver spent against
// the budget that runs (the frame's inside a frame, the running script
// call's outside one: a package's start, a handler, its close, a
// finalizer), and answers whether anything more may be queued. A drawer
// of many quads in one call queues them in pieces of a step at most, with
// a look between (support/DrawingQueued.h). Once the budget is spent
// nothing more is queued, so no wait for the driver outlasts the frame
// watch. Outside a frame and a script call nothing is waited for: drawing
// that is not a package's work costs no wait.
namespace framebudget_detail {
// Screens that may be queued before the next look, and the size of the
// target drawn into in screens (a render texture's pixels over the
// screen's).
extern __thread double t_screensLeft;
extern __thread double t_targetScreens;
}  // namespace framebudget_detail

// Counts screens about to be queued: false once they fill the step, when
// the caller sends what it holds to GL and asks drawingLook().
inline bool drawingStepLeft(double screens)
{
    return __builtin_expect((framebudget_detail::t_screensLeft -= screens * framebudget_detail::t_targetScreens) > 0,
                            1);
}
// Whether the step is used up: the next draw looks before it is queued.
inline bool drawingStepUsed() { return !(framebudget_detail::t_screensLeft > 0); }
// The target drawn into, in screens (the larger of it and the viewport).
inline double drawingTargetScreens() { return framebudget_detail::t_targetScreens; }
// Whether drawing is counted now (a frame under a budget, or anything
// outside a frame): a drawer that measures many quads measures nothing
// otherwise.
bool drawingCounted();
// Waits for the driver to draw what was sent, counts it, and answers
// whether more may be queued: false once the frame's budget or the running
// call's is spent (every later ask then looks and says so at once).
bool drawingLook();
// The ask of one draw call: whether it may be queued.
inline bool drawingMayQueue(double screens)
{
    return drawingStepLeft(screens) || drawingLook();
}
// The target drawn into from now on covers this many screens' worth of
// pixels (a render texture's, by its own size; 1 for the screen); answers
// the one before.
double setDrawingTargetScreens(double screens);
// The viewport in force covers this many screens' worth of pixels: each
// primitive covers its share of the viewport, so a viewport a script made
// many times the target's size counts by its own size (a drawer counts by
// the larger of the two; t_targetScreens holds it). Set where the viewport
// is (setDrawingViewport, support/DrawingQueued.h); answers the one before.
double setDrawingViewportScreens(double screens);

// The count's state is the package's: the driver mark each look measures
// from, the step between looks and what is left of it, and the asks left.
// A package's start sets them afresh on the thread that draws, so that its
// first look is charged nothing of the package before; its stop takes
// them once it has waited for the driver, so that none of them is handed
// to the next package.
void drawingCountBegins();
// The driver's CPU seconds since this thread last looked at them (the
// stopped package's drawing that no look of its own charged, drawn in its
// stop's wait); the count is nobody's until the next drawingCountBegins.
double drawingCountTaken();

// A host that reads each presented frame back (the application's preview
// of a package, for its page) waits there for the whole frame's drawing:
// with this set, each frame ends with its own drawing drawn, not only the
// frame's before it, so that the wait is the frame's and counted in its
// budget, never the host's own after it. Process-wide; off by default.
void setFramesDrawnAtTheirEnd(bool drawn);

// Called (by the director, on its thread, after the frame) for a frame
// that went over its budget: the host stops the package that plays.
using FrameOverHandler = void (*)();
void setFrameOverHandler(FrameOverHandler handler);
void frameWentOverBudget();
// Frames that went over their budget in this process, for hosts and
// tests.
unsigned long long framesOverBudget();

// Where the budget reads time: null, the thread's own CPU clock and the
// monotonic clock. Tests set a clock they move themselves (returning the
// same seconds for both), so that whether a frame goes over depends on the
// work and never on the machine.
using FrameBudgetClock = double (*)();
void setFrameBudgetClock(FrameBudgetClock clock);

NS_CC_END

#endif
