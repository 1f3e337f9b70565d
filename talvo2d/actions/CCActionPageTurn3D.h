#ifndef TALVO2D_ACTIONS_CCACTIONPAGETURN3D_H
#define TALVO2D_ACTIONS_CCACTIONPAGETURN3D_H

#include "actions/CCActionGrid.h"

NS_CC_BEGIN

// A page curling away from the bottom-right corner about a cone whose
// apex slides down. At the end (t = 1) the cone is flat: the page has
// turned away completely and its mesh lies folded on its spine.
class CC_DLL CCPageTurn3D : public CCGrid3DAction
{
public:
    virtual void update(float time) override;
    virtual CCObject* copyWithZone(CCZone* pZone) override;

    static CCPageTurn3D* create(float duration, const CCSize& gridSize);
};

NS_CC_END

#endif
