#include "actions/ActionLoops.h"

#include "actions/CCAction.h"
#include "actions/CCActionEase.h"
#include "actions/CCActionGrid.h"
#include "actions/CCActionInterval.h"
#include "support/InputCheck.h"
#include "support/NestingLimit.h"

#include <atomic>
#include <cstddef>
#include <unordered_set>
#include <vector>

NS_CC_BEGIN

namespace {

// The actions that action runs directly.
void partsOf(CCAction* action, std::vector<CCAction*>& out)
{
    if (auto* a = dynamic_cast<CCSequence*>(action)) {
        out.push_back(a->getFirstAction());
        out.push_back(a->getSecondAction());
    } else if (auto* a = dynamic_cast<CCSpawn*>(action)) {
        out.push_back(a->getFirstAction());
        out.push_back(a->getSecondAction());
    } else if (auto* a = dynamic_cast<CCRepeat*>(action)) {
        out.push_back(a->getInnerAction());
    } else if (auto* a = dynamic_cast<CCRepeatForever*>(action)) {
        out.push_back(a->getInnerAction());
    } else if (auto* a = dynamic_cast<CCReverseTime*>(action)) {
        out.push_back(a->getInnerAction());
    } else if (auto* a = dynamic_cast<CCTargetedAction*>(action)) {
        out.push_back(a->getInnerAction());
    } else if (auto* a = dynamic_cast<CCSpeed*>(action)) {
        out.push_back(a->getInnerAction());
    } else if (auto* a = dynamic_cast<CCActionEase*>(action)) {
        out.push_back(a->getInnerAction());
    } else if (auto* a = dynamic_cast<CCAccelDeccelAmplitude*>(action)) {
        out.push_back(a->getInnerAction());
    } else if (auto* a = dynamic_cast<CCAccelAmplitude*>(action)) {
        out.push_back(a->getInnerAction());
    } else if (auto* a = dynamic_cast<CCDeccelAmplitude*>(action)) {
        out.push_back(a->getInnerAction());
    }
}

}  // namespace

namespace {
std::atomic<unsigned long long> s_visits{0};
}  // namespace

unsigned long long actionLoopVisits()
{
    return s_visits.load();
}

bool closesActionLoop(CCAction* candidate, CCAction* self, const char* who)
{
    // Bounded, so that a tree too large cannot stall the check itself; a
    // part shared many times over is walked once.
    const std::size_t kMaxVisits = 100000;
    std::vector<CCAction*> todo{candidate};
    std::unordered_set<CCAction*> seen;
    for (std::size_t visits = 0; !todo.empty() && visits < kMaxVisits; ++visits) {
        CCAction* a = todo.back();
        todo.pop_back();
        if (!a || !seen.insert(a).second) continue;
        s_visits.fetch_add(1, std::memory_order_relaxed);
        if (a == self) {
            refuseInputFormat("%s: the action given already runs this one; refused", who);
            return true;
        }
        partsOf(a, todo);
    }
    return false;
}

bool nestingRefused(CCAction* self, CCAction* one, CCAction* two, const char* who)
{
    unsigned int below = one ? one->m_uNestingDepth : 0;
    if (two && two->m_uNestingDepth > below) below = two->m_uNestingDepth;
    const unsigned int depth = below + 1;
    if (depth > static_cast<unsigned int>(kNestingDepthLimit)) {
        refuseInputFormat("%s: actions nested deeper than the nesting limit of %d levels; refused", who,
                          kNestingDepthLimit);
        return true;
    }
    if (self->m_bPartOfAnother && depth > self->m_uNestingDepth) {
        refuseInputFormat("%s: an action inside another takes no part nested deeper than its own %u level(s) "
                          "(nesting limit %d); refused",
                          who, self->m_uNestingDepth, kNestingDepthLimit);
        return true;
    }
    if (!self->m_bPartOfAnother) self->m_uNestingDepth = depth;
    if (one) one->m_bPartOfAnother = true;
    if (two) two->m_bPartOfAnother = true;
    return false;
}

NS_CC_END
