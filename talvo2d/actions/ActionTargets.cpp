#include "actions/ActionTargets.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "actions/CCAction.h"

NS_CC_BEGIN

namespace {

// Node -> the actions whose slots point at it (an action appears once per
// slot). Never freed: nodes die during static destruction too.
std::unordered_map<const CCNode*, std::vector<CCAction*>>& pointers()
{
    static auto* map = new std::unordered_map<const CCNode*, std::vector<CCAction*>>();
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
            auto at = std::find(it->second.begin(), it->second.end(), action);
            if (at != it->second.end()) it->second.erase(at);
            if (it->second.empty()) map.erase(it);
        }
    }
    if (to) map[to].push_back(action);
}

void actionTargetDied(CCNode* node)
{
    auto& map = pointers();
    auto it = map.find(node);
    if (it == map.end()) return;
    std::vector<CCAction*> actions;
    actions.swap(it->second);
    map.erase(it);
    for (CCAction* action : actions) action->forgetNode(node);
}

NS_CC_END
