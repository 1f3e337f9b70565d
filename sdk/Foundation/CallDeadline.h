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

namespace sdk {

// Whether the call that started the running work is past its deadline
// or its package past its memory limit. False when no scope is set on
// this thread.
bool callDeadlinePassed();

// Sets the question callDeadlinePassed asks, for the running thread, for
// the life of the scope (scopes nest; the innermost answers). The
// question is any callable returning bool.
class CallDeadlineScope {
public:
    explicit CallDeadlineScope(std::function<bool()> passed);
    ~CallDeadlineScope();
    CallDeadlineScope(const CallDeadlineScope&) = delete;
    CallDeadlineScope& operator=(const CallDeadlineScope&) = delete;

private:
    std::function<bool()> m_passed;
    const std::function<bool()>* m_previous;
};

// Pixel work between two looks at the deadline: a few milliseconds of
// coding or copying, so a call gives up soon after its deadline while
// the looks cost nothing measurable.
constexpr size_t kPixelsPerLook = size_t(1) << 20;

}  // namespace sdk

#endif
