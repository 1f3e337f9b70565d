#ifndef ZUZAV_SWFPLAYER_NODE_ZUZAVNODEGROUP_H
#define ZUZAV_SWFPLAYER_NODE_ZUZAVNODEGROUP_H

// A plain node whose children are SWF nodes that play one at a time:
// starting one through the group stops the others, and a grouped node
// that starts by itself asks its group to stop the others first.

#include "base_nodes/CCNode.h"

class ZUZAVNode;

class ZUZAVNodeGroup : public talvo2d::CCNode {
public:
    ZUZAVNodeGroup();
    ~ZUZAVNodeGroup() override;

    void setScaleX(float s) override;
    void setScaleY(float s) override;
    void setScale(float s) override;
    void addChild(talvo2d::CCNode* child) override;
    void addChild(talvo2d::CCNode* child, int zOrder) override;
    using talvo2d::CCNode::addChild;

    void runAction(ZUZAVNode* node);
    void stopAction();
    bool Runing();
    void setFlipX(bool flag);
    void setFlipY(bool flag);
    // Nothing reads these; the group's own scale stays 1.
    float scale() const { return 1.0f; }
    float scaleX() const { return 1.0f; }
    float scaleY() const { return 1.0f; }
    bool getSingleton() const { return m_bSingleton; }

private:
    // Each child that is an SWF node, in the children's order.
    template <class F>
    void forEachSwfChild(F&& f);

    bool m_bSingleton;
};

#endif
