/*
 * A small record a parallax node reads back to place one child: the node's position is scaled by
 * the ratio, then the offset is added.
 */
#ifndef TALVO2D_MISC_NODES_CCPOINTOBJECT_H
#define TALVO2D_MISC_NODES_CCPOINTOBJECT_H

#include "cocoa/CCGeometry.h"
#include "cocoa/CCObject.h"

NS_CC_BEGIN

class CCNode;

// How one child of a parallax node follows it: ratio and offset.
class CCPointObject : public CCObject
{
public:
    static CCPointObject* pointWithCCPoint(CCPoint ratio, CCPoint offset);
    bool initWithCCPoint(CCPoint ratio, CCPoint offset);

    virtual CCPoint getRatio() { return m_tRatio; }
    virtual void setRatio(CCPoint ratio) { m_tRatio = ratio; }
    virtual CCPoint getOffset() { return m_tOffset; }
    virtual void setOffset(CCPoint offset) { m_tOffset = offset; }
    virtual CCNode* getChild() { return m_pChild; }
    // Takes no reference, so the entry must go before the child can be freed;
    // CCParallaxNode::removeChild drops it first.
    virtual void setChild(CCNode* child) { m_pChild = child; }

protected:
    CCPoint m_tRatio;
    CCPoint m_tOffset;
    CCNode* m_pChild;  // not retained
};

NS_CC_END

#endif
