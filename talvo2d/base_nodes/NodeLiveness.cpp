/*
 * Keeps a set of node addresses, added at birth and erased at death, so a pointer can be tested
 * without being dereferenced.
 */
#include "base_nodes/NodeLiveness.h"

#include <unordered_set>

NS_CC_BEGIN

namespace {

std::unordered_set<const CCNode*>& liveNodes()
{
    // Never freed: nodes die during static destruction too.
    static auto* nodes = new std::unordered_set<const CCNode*>();
    return *nodes;
}

}  // namespace

void nodeBorn(const CCNode* node) { liveNodes().insert(node); }

void nodeDied(const CCNode* node) { liveNodes().erase(node); }

bool isLiveNode(const CCNode* node) { return node && liveNodes().count(node) != 0; }

NS_CC_END
