#ifndef TALVO2D_LAYERS_SCENES_TRANSITIONS_NODES_CCTRANSITIONPAGETURN_H
#define TALVO2D_LAYERS_SCENES_TRANSITIONS_NODES_CCTRANSITIONPAGETURN_H

#include "layers_scenes_transitions_nodes/CCTransition.h"

NS_CC_BEGIN

// Turns the outgoing scene away like a page, or, backwards, lays the
// incoming scene down over the outgoing one. The turning page is always
// the scene drawn last.
class CCTransitionPageTurn : public CCTransitionScene
{
public:
    CCTransitionPageTurn();
    virtual ~CCTransitionPageTurn();

    static CCTransitionPageTurn* create(float t, CCScene* scene, bool backwards);
    virtual bool initWithDuration(float t, CCScene* scene, bool backwards);
    using CCTransitionScene::initWithDuration;

    CCActionInterval* actionWithSize(const CCSize& vector);
    virtual void onEnter();

    bool isBackwards() const { return m_bBackwards; }

protected:
    virtual void sceneOrder();

    bool m_bBackwards;
};

NS_CC_END

#endif
