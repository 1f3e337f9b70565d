/*
 * Keeps the running thread's innermost scope in a thread-local pointer, with outer scopes linked
 * through m_previous. Long work polls the scope's question, and a yes is remembered there for the
 * wording asked for afterwards. The memory limit is shared by all threads and only feeds that
 * wording.
 */
#include "Foundation/CallDeadline.h"

#include "ProcessAllocator/HeapCount.h"

#include <atomic>
#include <utility>

namespace sdk {

namespace {
thread_local CallDeadlineScope* t_scope = nullptr;
std::atomic<long long> s_memoryLimit{0};
}  // namespace

bool callDeadlinePassed() {
    CallDeadlineScope* scope = t_scope;
    if (!scope || !scope->m_passed) return false;
    // Checked before the question, so a memory stop neither asks it nor sets m_answeredYes.
    if (heapWatchPassed()) return true;
    if (!scope->m_passed()) return false;
    scope->m_answeredYes = true;
    return true;
}

std::string budgetCutWords() {
    if (heapWatchPassed()) {
        const long long limit = s_memoryLimit.load(std::memory_order_relaxed);
        return "ran out of its memory (engine memory over " +
               (limit > 0 ? std::to_string(limit) + " bytes)" : std::string("its limit)"));
    }
    // The question is not asked again (it may count its asks, or answer
    // otherwise a moment later): what it answered is kept by its scope.
    if (t_scope && t_scope->m_answeredYes) return "ran out of its call's time";
    return "ran out of its frame's time";
}

void setWatchedMemoryLimit(long long bytes) { s_memoryLimit.store(bytes, std::memory_order_relaxed); }

bool callScopeRunning() { return t_scope != nullptr; }

bool chargeCallWork(double seconds) {
    CallDeadlineScope* scope = t_scope;
    if (!scope || !scope->m_charge) return false;
    // Zero or negative seconds are dropped, yet the answer stays true because the scope does take
    // charges.
    if (seconds > 0) scope->m_charge(seconds);
    return true;
}

CallDeadlineScope::CallDeadlineScope(std::function<bool()> passed, std::function<void(double)> charge)
    : m_passed(std::move(passed)), m_charge(std::move(charge)), m_previous(t_scope)
{
    t_scope = this;
}

// Scopes must end in reverse order on the thread that made them, or t_scope would point at the
// wrong one.
CallDeadlineScope::~CallDeadlineScope() { t_scope = m_previous; }

}  // namespace sdk
