#ifndef TALVO2D_BASE_NODES_NODEEVENTHOLD_H
#define TALVO2D_BASE_NODES_NODEEVENTHOLD_H

// A node is held while one of its own events (enter, exit, the transition
// events, cleanup) or its own walk (its visit, a batch's draw) runs: its
// handler, or a script its walk calls, may take it from its parent, whose
// reference may be its last, and the engine still has the node's own work
// to finish after the handler returns. A hold is one count up and one
// down, in line: every node event takes several, and every visit one.

#include "base_nodes/CCNode.h"

NS_CC_BEGIN

class NodeEventHold {
public:
    // A node at zero references is being destroyed: it is not held.
    explicit NodeEventHold(CCNode* node) : m_node(node && node->m_uReference > 0 ? node : nullptr) {
        if (m_node) ++m_node->m_uReference;
    }
    ~NodeEventHold() {
        if (!m_node) return;
        if (m_node->m_uReference > 1)
            --m_node->m_uReference;
        else
            m_node->release();
    }
    NodeEventHold(const NodeEventHold&) = delete;
    NodeEventHold& operator=(const NodeEventHold&) = delete;

private:
    CCNode* m_node;
};

NS_CC_END

#endif
