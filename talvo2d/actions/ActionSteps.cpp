#include "actions/ActionSteps.h"

#include "actions/ActionComposites.h"
#include "actions/CCAction.h"
#include "cocoa/CCContainerWalk.h"

#include <vector>

NS_CC_BEGIN

ActionStepMark* ActionStepMark::s_innermost = nullptr;

namespace {

// The look below everything on the record starts from this stand-in,
// whose parts are the actions on the record. It is only compared, never
// read.
const char s_recordRoot = 0;
const CCObject* recordRoot() { return reinterpret_cast<const CCObject*>(&s_recordRoot); }

// The actions on the record while a look runs (on the main thread, and a
// look runs no script).
const std::vector<const CCObject*>* s_recorded = nullptr;

bool partsOnRecord(const CCObject* object, std::vector<const CCObject*>& out)
{
    if (object == recordRoot()) {
        out = *s_recorded;
        return !out.empty();
    }
    out.clear();
    const CCAction* action = static_cast<const CCAction*>(object);
    for (int i = 0; i < 2; ++i) {
        if (action->part(i)) out.push_back(action->part(i));
    }
    return !out.empty();
}

}  // namespace

bool actionBeingStepped(CCAction* action)
{
    if (!action) return false;
    std::vector<const CCObject*> recorded;
    for (int i = 0; i < CompositeSteps::directCount(); ++i) {
        CCAction* stepping = CompositeSteps::directStep(i);
        if (stepping == action) return true;
        if (stepping) recorded.push_back(stepping);
    }
    for (ActionStepMark* mark = ActionStepMark::s_innermost; mark; mark = mark->m_outer) {
        if (mark->m_action == action) return true;
        if (mark->m_action) recorded.push_back(mark->m_action);
    }
    // Only an action given to another as a part can be held by one.
    if (recorded.empty() || !action->isPartOfAnother()) return false;
    CCLook look;
    look.partsOf = partsOnRecord;
    look.wanted = action;
    look.openedLimit = kCCContainerVisitLimit;
    look.countsVisitsAgain = false;
    s_recorded = &recorded;
    const CCLookResult result = CCLookBelow(recordRoot(), look);
    s_recorded = nullptr;
    return result != CCLookResult::kEnds;
}

NS_CC_END
