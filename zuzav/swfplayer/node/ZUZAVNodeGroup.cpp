#include "node/ZUZAVNodeGroup.h"

#include "node/ZUZAVNode.h"
#include "platform/CCCommon.h"

using namespace talvo2d;

ZUZAVNodeGroup::ZUZAVNodeGroup() : m_bSingleton(true) {}

ZUZAVNodeGroup::~ZUZAVNodeGroup()
{
    CCLogTrace("delete group");
    // The movies stop; the children's links go with the node's own
    // (~CCNode). A dying group runs no script: a removal with cleanup would
    // send its children's cleanup to their scripts. It has no parent, which
    // would have held it.
    stopAction();
}

// Other nodes may be added to a group; they take no part in playback.
template <class F>
void ZUZAVNodeGroup::forEachSwfChild(F&& f)
{
    if (!m_pChildren || m_pChildren->count() == 0) return;
    CCArray* children = CCArray::createWithArray(m_pChildren);
    CCObjectKeptAlive keep(children);
    for (unsigned int i = 0; i < children->count(); ++i) {
        if (ZUZAVNode* node = dynamic_cast<ZUZAVNode*>(children->objectAtIndex(i))) {
            if (!f(node)) return;
        }
    }
}

void ZUZAVNodeGroup::addChild(CCNode* child, int zOrder)
{
    CCNode::addChild(child, zOrder);
    // Only a child the group holds is one of its movies (a refused add
    // leaves the node as it was).
    if (child && child->ownParent() == this) {
        if (ZUZAVNode* node = dynamic_cast<ZUZAVNode*>(child)) node->setGrouped(true);
    }
}

void ZUZAVNodeGroup::addChild(CCNode* child) { addChild(child, 0); }

void ZUZAVNodeGroup::runAction(ZUZAVNode* node)
{
    if (m_bSingleton) {
        forEachSwfChild([node](ZUZAVNode* child) {
            if (child != node) child->stopAction();
            return true;
        });
    }
    if (node) node->runAction();
}

void ZUZAVNodeGroup::stopAction()
{
    forEachSwfChild([](ZUZAVNode* child) {
        child->stopAction();
        return true;
    });
}

bool ZUZAVNodeGroup::Runing()
{
    bool running = false;
    forEachSwfChild([&running](ZUZAVNode* child) {
        running = child->Runing();
        return !running;
    });
    return running;
}

void ZUZAVNodeGroup::setFlipX(bool flag)
{
    forEachSwfChild([flag](ZUZAVNode* child) {
        child->setFlipX(flag);
        return true;
    });
}

void ZUZAVNodeGroup::setFlipY(bool flag)
{
    forEachSwfChild([flag](ZUZAVNode* child) {
        child->setFlipY(flag);
        return true;
    });
}

void ZUZAVNodeGroup::setScale(float s)
{
    forEachSwfChild([s](ZUZAVNode* child) {
        child->setScale(s);
        return true;
    });
}

void ZUZAVNodeGroup::setScaleX(float s)
{
    forEachSwfChild([s](ZUZAVNode* child) {
        child->setScaleX(s);
        return true;
    });
}

void ZUZAVNodeGroup::setScaleY(float s)
{
    forEachSwfChild([s](ZUZAVNode* child) {
        child->setScaleY(s);
        return true;
    });
}
