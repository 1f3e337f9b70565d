#include "actions/ActionLoops.h"

#include "actions/CCAction.h"
#include "actions/CCActionEase.h"
#include "actions/CCActionGrid.h"
#include "actions/CCActionInterval.h"
#include "cocoa/CCContainerWalk.h"
#include "platform/PlatformServices.h"
#include "support/InputCheck.h"
#include "support/NestingLimit.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <unordered_map>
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
    const bool composite = self->compositeKind() != CCAction::kNotComposite;
    auto levels = [composite](const CCAction* part) -> unsigned int {
        if (!part) return 0;
        const bool looped = composite && part->compositeKind() != CCAction::kNotComposite;
        return part->m_uNestingDepth + (looped ? 0 : 1);
    };
    const unsigned int depth = std::max(levels(one), levels(two));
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

namespace {

thread_local int t_walkDepth = 0;

enum class Walk { Ends, Circle, TooLong, OutOfTime };

// Depth first, on a stack of its own: each action is opened once, the
// paths through it are one plus those through each of its parts (an
// action met again adds its count without being opened), and one met
// again while it is open closes a circle. The count saturates far above
// any bound.
Walk look(CCAction* root)
{
    const unsigned long long saturated = 1ULL << 62;
    struct Frame {
        CCAction* action;
        std::vector<CCAction*> parts;
        size_t next;
        unsigned long long paths;
    };
    std::unordered_map<CCAction*, unsigned long long> seen;  // 0 while open
    std::vector<Frame> path;
    path.push_back(Frame{root, {}, 0, 1});
    partsOf(root, path.back().parts);
    seen[root] = 0;
    unsigned long long opened = 1;
    while (!path.empty()) {
        Frame& top = path.back();
        if (top.next == top.parts.size()) {
            const unsigned long long paths = top.paths;
            seen[top.action] = paths;
            path.pop_back();
            if (path.empty()) {
                // The first walk through each action makes the one that
                // stands for it; every further walk is a shared part again.
                return paths - opened > static_cast<unsigned long long>(kCCContainerVisitLimit) ? Walk::TooLong
                                                                                               : Walk::Ends;
            }
            path.back().paths = std::min(saturated, path.back().paths + paths);
            continue;
        }
        CCAction* part = top.parts[top.next++];
        if (!part) continue;
        auto known = seen.find(part);
        if (known != seen.end()) {
            if (known->second == 0) return Walk::Circle;
            top.paths = std::min(saturated, top.paths + known->second);
            continue;
        }
        if (++opened % 4096 == 0 && platform::callDeadlinePassed()) return Walk::OutOfTime;
        seen[part] = 0;
        path.push_back(Frame{part, {}, 0, 1});
        partsOf(part, path.back().parts);
    }
    return Walk::Ends;
}

}  // namespace

bool actionWalkEnds(CCAction* root, const char* operation)
{
    if (t_walkDepth > 0 || !root) return true;
    switch (look(root)) {
    case Walk::Ends:
        return true;
    case Walk::Circle:
        refuseInputFormat("%s: the action's parts run the action itself; refused", operation);
        return false;
    case Walk::TooLong:
        refuseInputFormat("%s: the action holds shared parts that would be walked more than %d times; refused",
                          operation, kCCContainerVisitLimit);
        return false;
    case Walk::OutOfTime:
        refuseInputFormat("%s: the call ran out of time looking through the action's parts; refused", operation);
        return false;
    }
    return false;
}

ActionWalkScope::ActionWalkScope() { ++t_walkDepth; }
ActionWalkScope::~ActionWalkScope() { --t_walkDepth; }

NS_CC_END
