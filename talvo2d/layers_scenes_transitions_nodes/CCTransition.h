#ifndef TALVO2D_LAYERS_SCENES_TRANSITIONS_NODES_CCTRANSITION_H
#define TALVO2D_LAYERS_SCENES_TRANSITIONS_NODES_CCTRANSITION_H

#include "layers_scenes_transitions_nodes/CCScene.h"

NS_CC_BEGIN

// Base of the scene transitions. The director only needs to recognise
// one: a transition enters its incoming scene itself when it finishes.
class CCTransitionScene : public CCScene
{
public:
    CCTransitionScene();
    virtual ~CCTransitionScene();
};

NS_CC_END

#endif
