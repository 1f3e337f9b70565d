#include "layers_scenes_transitions_nodes/CCTransition.h"

NS_CC_BEGIN

CCTransitionScene::CCTransitionScene()
{
}

CCTransitionScene::~CCTransitionScene()
{
}

NS_CC_END
