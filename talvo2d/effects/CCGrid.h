#ifndef TALVO2D_EFFECTS_CCGRID_H
#define TALVO2D_EFFECTS_CCGRID_H

#include "cocoa/CCObject.h"

NS_CC_BEGIN

class CCNode;

// A grid effect wrapped around a node's drawing: the node draws into the
// grid's texture between beforeDraw and afterDraw, and the grid draws the
// texture through its own vertices. This base holds the switch the node
// tree asks for; the effects derive from it.
class CCGridBase : public CCObject
{
public:
    CCGridBase();
    virtual ~CCGridBase();

    bool isActive(void) { return m_bActive; }
    void setActive(bool bActive) { m_bActive = bActive; }

    virtual void beforeDraw(void);
    virtual void afterDraw(CCNode* pTarget);
    virtual void blit(void);

protected:
    bool m_bActive;
};

NS_CC_END

#endif
