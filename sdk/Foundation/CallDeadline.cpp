#include "Foundation/CallDeadline.h"

#include "ProcessAllocator/HeapCount.h"

#include <atomic>
#include <utility>

namespace sdk {

namespace {
thread_local const std::function<bool()>* t_deadline = nullptr;
std::atomic<long long> s_memoryLimit{0};
}  // namespace

bool callDeadlinePassed() { return t_deadline && *t_deadline && (heapWatchPassed() || (*t_deadline)()); }

std::string budgetCutWords() {
    if (heapWatchPassed()) {
        const long long limit = s_memoryLimit.load(std::memory_order_relaxed);
        return "ran out of its memory (engine memory over " +
               (limit > 0 ? std::to_string(limit) + " bytes)" : std::string("its limit)"));
    }
    if (t_deadline && *t_deadline && (*t_deadline)()) return "ran out of its call's time";
    return "ran out of its frame's time";
}

void setWatchedMemoryLimit(long long bytes) { s_memoryLimit.store(bytes, std::memory_order_relaxed); }

CallDeadlineScope::CallDeadlineScope(std::function<bool()> passed)
    : m_passed(std::move(passed)), m_previous(t_deadline)
{
    t_deadline = &m_passed;
}

CallDeadlineScope::~CallDeadlineScope() { t_deadline = m_previous; }

}  // namespace sdk
