#ifndef TALVO2D_BASE_NODES_NODEEVENTHOLD_H
#define TALVO2D_BASE_NODES_NODEEVENTHOLD_H

// A node is held while one of its own events (enter, exit, the transition
// events, cleanup) runs: its handler may take it from its parent, whose
// reference may be its last, and the engine still has the node's own work
// to finish after the handler returns.

#include "cocoa/CCObject.h"

NS_CC_BEGIN

class NodeEventHold {
public:
    explicit NodeEventHold(CCObject* node) : m_node(node) {
        if (m_node) m_node->retain();
    }
    ~NodeEventHold() {
        if (m_node) m_node->release();
    }
    NodeEventHold(const NodeEventHold&) = delete;
    NodeEventHold& operator=(const NodeEventHold&) = delete;

private:
    CCObject* m_node;
};

NS_CC_END

#endif
