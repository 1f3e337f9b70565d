#include "misc_nodes/CCParallaxNode.h"

#include "base_nodes/NodeEventHold.h"
#include "cocoa/CCWalkHold.h"
#include "cocoa/ccCArray.h"
#include "misc_nodes/CCPointObject.h"
#include "support/CCPointExtension.h"
#include "support/CheckedAllocation.h"

NS_CC_BEGIN

CCParallaxNode::CCParallaxNode() {
    m_pParallaxArray = ccArrayNew(5);
    m_tLastPosition = CCPointMake(-100, -100);
}

CCParallaxNode::~CCParallaxNode() {
    if (m_pParallaxArray) {
        ccArrayFree(m_pParallaxArray);
        m_pParallaxArray = nullptr;
    }
}

CCParallaxNode* CCParallaxNode::create() {
    CCParallaxNode* pRet = new CCParallaxNode();
    pRet->autorelease();
    return pRet;
}

void CCParallaxNode::addChild(CCNode* child, unsigned int zOrder, int tag) {
    CC_UNUSED_PARAM(zOrder);
    CC_UNUSED_PARAM(child);
    CC_UNUSED_PARAM(tag);
    CCAssert(0, "ParallaxNode: use addChild:z:parallaxRatio:positionOffset instead");
}

void CCParallaxNode::addChild(CCNode* child, unsigned int z, const CCPoint& ratio, const CCPoint& offset) {
    CCAssert(child != nullptr, "Argument must be non-nil");
    if (!child) return;

    // The entry holds the child without a reference and is dropped only
    // by removeChild: a child the node refuses (one with another parent,
    // or this node's own ancestor) must get no entry, or a later visit
    // would move a node this one does not keep alive.
    // The entry's room first: a child is never added without its entry.
    if (!ccArrayEnsureExtraCapacity(m_pParallaxArray, 1)) {
        refuseOutOfMemory("CCParallaxNode:addChild");
        return;
    }
    CCNode::addChild(child, (int)z, child->getTag());
    if (child->ownParent() != this) return;

    // A script the child's entering ran may have added children of its own
    // and taken that room: made again (an append past the room would write
    // past the slots), or the child leaves as it came.
    // (The refusal last: inside a script call it does not return.)
    if (!ccArrayEnsureExtraCapacity(m_pParallaxArray, 1)) {
        CCNode::removeChild(child, false);
        refuseOutOfMemory("CCParallaxNode:addChild");
        return;
    }
    CCPointObject* obj = CCPointObject::pointWithCCPoint(ratio, offset);
    obj->setChild(child);
    ccArrayAppendObject(m_pParallaxArray, (CCObject*)obj);

    CCPoint pos = m_obPosition;
    pos.x = pos.x * ratio.x + offset.x;
    pos.y = pos.y * ratio.y + offset.y;
    child->setPosition(pos);
}

void CCParallaxNode::removeChild(CCNode* child, bool cleanup) {
    for (unsigned int i = 0; i < m_pParallaxArray->num; i++) {
        CCPointObject* point = (CCPointObject*)m_pParallaxArray->arr[i];
        if (point->getChild() == child) {
            ccArrayRemoveObjectAtIndex(m_pParallaxArray, i, true);
            break;
        }
    }
    CCNode::removeChild(child, cleanup);
}

void CCParallaxNode::removeAllChildrenWithCleanup(bool cleanup) {
    ccArrayRemoveAllObjects(m_pParallaxArray);
    CCNode::removeAllChildrenWithCleanup(cleanup);
}

CCPoint CCParallaxNode::absolutePosition() {
    // The ancestors are the engine's own links: a script's getParent may
    // answer a node and then nil, or a node that holds no such child.
    CCPoint ret = m_obPosition;
    for (CCNode* cn = ownParent(); cn != nullptr; cn = cn->ownParent()) {
        ret = ccpAdd(ret, cn->getPosition());
    }
    return ret;
}

void CCParallaxNode::visit() {
    // A child's script (its position's setter) may let go of this node or
    // of its children: what goes is freed when the outermost walk ends.
    CCWalkHold walking;
    NodeEventHold visiting(this);
    CCPoint pos = this->absolutePosition();
    if (!pos.equals(m_tLastPosition)) {
        for (unsigned int i = 0; i < m_pParallaxArray->num; i++) {
            CCPointObject* point = (CCPointObject*)m_pParallaxArray->arr[i];
            float x = -pos.x + pos.x * point->getRatio().x + point->getOffset().x;
            float y = -pos.y + pos.y * point->getRatio().y + point->getOffset().y;
            point->getChild()->setPosition(ccp(x, y));
        }
        m_tLastPosition = pos;
    }
    CCNode::visit();
}

void CCParallaxNode::heldObjects(CCHeldObjects& held)
{
    CCNode::heldObjects(held);
    for (unsigned int i = 0; held.listing() && m_pParallaxArray && i < m_pParallaxArray->num; ++i) held.held(m_pParallaxArray->arr[i]);
}

NS_CC_END
