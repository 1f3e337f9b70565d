#include "actions/ActionLoops.h"

#include "actions/CCAction.h"
#include "cocoa/CCContainerWalk.h"
#include "platform/PlatformServices.h"
#include "support/InputCheck.h"
#include "support/NestingLimit.h"

#include <algorithm>
#include <atomic>
#include <vector>

NS_CC_BEGIN

namespace {

std::atomic<unsigned long long> s_visits{0};

// An action's parts, as the action keeps them (CCAction::part).
bool actionParts(const CCObject* object, std::vector<const CCObject*>& out)
{
    out.clear();
    const CCAction* action = static_cast<const CCAction*>(object);
    for (int i = 0; i < 2; ++i) {
        if (action->part(i)) out.push_back(action->part(i));
    }
    return !out.empty();
}

// The same, counting the actions the loop check looks at.
bool countedActionParts(const CCObject* object, std::vector<const CCObject*>& out)
{
    s_visits.fetch_add(1, std::memory_order_relaxed);
    return actionParts(object, out);
}

}  // namespace

unsigned long long actionLoopVisits()
{
    return s_visits.load();
}

bool closesActionLoop(CCAction* candidate, CCAction* self, const char* who)
{
    if (!candidate) return false;
    if (candidate == self) {
        refuseInputFormat("%s: the action given already runs this one; refused", who);
        return true;
    }
    // Only an action that holds self can lead back to it: while nothing
    // holds self, no part can run it, and there is nothing to look for.
    if (!self->isPartOfAnother()) return false;
    CCLook look;
    look.partsOf = countedActionParts;
    look.wanted = self;
    // Each action looked through once: a part held twice holds no loop the
    // first look did not see, so it is not walked again.
    look.openedLimit = kCCContainerVisitLimit;
    look.countsVisitsAgain = false;
    switch (CCLookBelow(candidate, look)) {
    case CCLookResult::kEnds:
        return false;
    case CCLookResult::kFound:
    case CCLookResult::kCircle:
        refuseInputFormat("%s: the action given already runs this one; refused", who);
        return true;
    case CCLookResult::kTooDeep:
    case CCLookResult::kTooLong:
        // Not looked through, so not known to close no loop.
        refuseInputFormat("%s: the action given holds more than %d distinct actions that run others to look "
                          "through for this one; refused",
                          who, kCCContainerVisitLimit);
        return true;
    case CCLookResult::kOutOfTime:
        refuseInputFormat("%s: the package %s looking through the action given for this one; refused", who,
                          platform::budgetCutWords().c_str());
        return true;
    }
    return true;
}

bool actionRunsPart(CCAction* root, CCAction* part) {
    if (root == part) return true;
    // Only an action given to another as a part can be held by one.
    if (!part || !root || !part->isPartOfAnother()) return false;
    CCLook look;
    look.partsOf = actionParts;
    look.wanted = part;
    look.openedLimit = kCCContainerVisitLimit;
    look.countsVisitsAgain = false;
    return CCLookBelow(root, look) != CCLookResult::kEnds;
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
}  // namespace

bool actionWalkEnds(CCAction* root, const char* operation)
{
    if (t_walkDepth > 0 || !root) return true;
    CCLook look;
    look.partsOf = actionParts;
    switch (CCLookBelow(root, look)) {
    case CCLookResult::kEnds:
    case CCLookResult::kFound:
        return true;
    case CCLookResult::kCircle:
        refuseInputFormat("%s: the action's parts run the action itself; refused", operation);
        return false;
    case CCLookResult::kTooDeep:
    case CCLookResult::kTooLong:
        refuseInputFormat("%s: the action holds shared parts that would be walked more than %d times; refused",
                          operation, kCCContainerVisitLimit);
        return false;
    case CCLookResult::kOutOfTime:
        refuseInputFormat("%s: the package %s looking through the action's parts; refused", operation,
                          platform::budgetCutWords().c_str());
        return false;
    }
    return false;
}

ActionWalkScope::ActionWalkScope() { ++t_walkDepth; }
ActionWalkScope::~ActionWalkScope() { --t_walkDepth; }

NS_CC_END
