#ifndef TALVO2D_MISC_NODES_CCPARALLAXNODE_H
#define TALVO2D_MISC_NODES_CCPARALLAXNODE_H

#include "base_nodes/CCNode.h"

struct _ccArray;

NS_CC_BEGIN

// Moves each registered child at its own ratio of the node's movement in
// the world.
class CCParallaxNode : public CCNode
{
public:
    void heldObjects(CCHeldObjects& held) override;
    CCParallaxNode();
    virtual ~CCParallaxNode();

    static CCParallaxNode* create();

    virtual struct _ccArray* getParallaxArray() { return m_pParallaxArray; }
    virtual void setParallaxArray(struct _ccArray* parallaxArray) { m_pParallaxArray = parallaxArray; }

    virtual void addChild(CCNode* child, unsigned int z, const CCPoint& parallaxRatio, const CCPoint& positionOffset);
    // Refused: a parallax child needs a ratio and an offset.
    virtual void addChild(CCNode* child, unsigned int zOrder, int tag);

    virtual void removeChild(CCNode* child, bool cleanup);
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    virtual void visit(void);

    CCPoint absolutePosition();

    using CCNode::addChild;
    using CCNode::removeChild;

protected:
    struct _ccArray* m_pParallaxArray;
    CCPoint m_tLastPosition;
};

NS_CC_END

#endif
