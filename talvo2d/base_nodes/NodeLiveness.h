#ifndef TALVO2D_BASE_NODES_NODELIVENESS_H
#define TALVO2D_BASE_NODES_NODELIVENESS_H

#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

class CCNode;

// The addresses that hold a living node. Actions keep their target as a
// plain pointer, and a script may hold an action longer than its node
// lives: what reaches the target on a script's behalf asks here first.
// Nodes are made and freed on the main thread only.
void nodeBorn(const CCNode* node);
void nodeDied(const CCNode* node);
bool isLiveNode(const CCNode* node);

NS_CC_END

#endif
