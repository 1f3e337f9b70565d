#include "actions/ActionTargets.h"

#include <unordered_map>

#include "actions/CCAction.h"

NS_CC_BEGIN

namespace {

// Node -> the actions whose slots point at it, each with the number of
// its slots that do. Kept by hash, not in a list: a package can point a
// great many actions at one node (a spawn of many parts), and each one's
// change of target must cost the same whatever the count. Never freed:
// nodes die during static destruction too.
using ActionSlots = std::unordered_map<CCAction*, unsigned int>;

std::unordered_map<const CCNode*, ActionSlots>& pointers()
{
    static auto* map = new std::unordered_map<const CCNode*, ActionSlots>();
    return *map;
}

}  // namespace

void actionTargetChanged(CCAction* action, CCNode* from, CCNode* to)
{
    if (from == to) return;
    auto& map = pointers();
    if (from) {
        auto it = map.find(from);
        if (it != map.end()) {
            auto at = it->second.find(action);
            if (at != it->second.end() && --at->second == 0) it->second.erase(at);
            if (it->second.empty()) map.erase(it);
        }
    }
    if (to) ++map[to][action];
}

void actionTargetDied(CCNode* node)
{
    auto& map = pointers();
    auto it = map.find(node);
    if (it == map.end()) return;
    ActionSlots actions;
    actions.swap(it->second);
    map.erase(it);
    for (const auto& each : actions) each.first->forgetNode(node);
}

NS_CC_END
