#ifndef SDK_FOUNDATION_CALLDEADLINE_H
#define SDK_FOUNDATION_CALLDEADLINE_H

// The deadline of the call that started the running engine work. A
// script's call into the engine can start work that takes seconds inside
// one C function (coding a large image, reading back the GL surface,
// serialising a property list): such work asks callDeadlinePassed()
// between pieces and gives up once it is true, so that the call ends
// within its budget. The script budget sets the question for each call
// it runs (CallDeadlineScope); outside any scope the answer is false.
//
// One ask answers for all of the calling package's budgets: inside a
// scope the answer is yes as well once the heap's watch passed (the
// package's memory limit, ProcessAllocator/HeapCount.h), so that such work
// gives up as the package goes past its limit, long before it could take
// the process to its memory bound.

#include <cstddef>
#include <functional>
#include <string>

namespace sdk {

// Whether the call that started the running work is past its deadline
// or its package past its memory limit. False when no scope is set on
// this thread.
bool callDeadlinePassed();

// In words, which budget cut the running work short, for the line that
// says the work gave up: "ran out of its memory (engine memory over N
// bytes)" once the package's memory went past its limit, "ran out of its
// call's time" once the running call's deadline passed, and otherwise "ran
// out of its frame's time" (the engine's walks answer for a frame's budget
// too, which this layer does not see: a walk that gave up for neither of
// the others gave up for that). Asked after the work gave up, never on its
// way.
std::string budgetCutWords();
// The package's memory limit, as its stop names it, for the words above
// (0: none is set; the words then say "over its limit"). Set by whoever
// sets the heap's watch for a package.
void setWatchedMemoryLimit(long long bytes);

// Whether a scope is set on this thread: a call's engine work runs.
bool callScopeRunning();
// Charges the running call for work done for it on other threads (the GL
// driver's drawing, waited for), as if its own thread had spent the
// seconds: its deadline comes that much nearer. False when no scope takes
// charges.
bool chargeCallWork(double seconds);

// Sets the question callDeadlinePassed asks, for the running thread, for
// the life of the scope (scopes nest; the innermost answers). The
// question is any callable returning bool; the charge, if given, takes
// what chargeCallWork is asked to add.
class CallDeadlineScope {
public:
    explicit CallDeadlineScope(std::function<bool()> passed, std::function<void(double)> charge = nullptr);
    ~CallDeadlineScope();
    CallDeadlineScope(const CallDeadlineScope&) = delete;
    CallDeadlineScope& operator=(const CallDeadlineScope&) = delete;

private:
    friend bool callDeadlinePassed();
    friend std::string budgetCutWords();
    friend bool chargeCallWork(double seconds);
    std::function<bool()> m_passed;
    std::function<void(double)> m_charge;
    CallDeadlineScope* m_previous;
    // The question answered yes once in this scope: the words that say
    // which budget cut a work read it.
    bool m_answeredYes = false;
};

// Pixel work between two looks at the deadline: a few milliseconds of
// coding or copying, so a call gives up soon after its deadline while
// the looks cost nothing measurable.
constexpr size_t kPixelsPerLook = size_t(1) << 20;

}  // namespace sdk

#endif
