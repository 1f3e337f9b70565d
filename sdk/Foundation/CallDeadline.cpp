#include "Foundation/CallDeadline.h"

#include "ProcessAllocator/HeapCount.h"

#include <utility>

namespace sdk {

namespace {
thread_local const std::function<bool()>* t_deadline = nullptr;
}  // namespace

bool callDeadlinePassed() { return t_deadline && *t_deadline && (heapWatchPassed() || (*t_deadline)()); }

CallDeadlineScope::CallDeadlineScope(std::function<bool()> passed)
    : m_passed(std::move(passed)), m_previous(t_deadline)
{
    t_deadline = &m_passed;
}

CallDeadlineScope::~CallDeadlineScope() { t_deadline = m_previous; }

}  // namespace sdk
