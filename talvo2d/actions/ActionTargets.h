#ifndef TALVO2D_ACTIONS_ACTIONTARGETS_H
#define TALVO2D_ACTIONS_ACTIONTARGETS_H

#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

class CCAction;
class CCNode;

// Which actions point at which node. An action keeps its target and its
// original target as plain pointers: the action manager holds the node
// while the action runs, but an action can outlive that (kept by a
// script, or a part of a composite that moved on). When a node dies,
// every action still pointing at it forgets it, so no action ever reaches
// a freed node. Actions and nodes live on the main thread only.

// One of the action's target slots changes from one node to another.
void actionTargetChanged(CCAction* action, CCNode* from, CCNode* to);
// The node is being destroyed.
void actionTargetDied(CCNode* node);

NS_CC_END

#endif
