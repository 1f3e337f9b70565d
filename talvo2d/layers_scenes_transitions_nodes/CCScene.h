#ifndef TALVO2D_LAYERS_SCENES_TRANSITIONS_NODES_CCSCENE_H
#define TALVO2D_LAYERS_SCENES_TRANSITIONS_NODES_CCSCENE_H

#include "base_nodes/CCNode.h"

NS_CC_BEGIN

// Root of a node tree that the director runs: covers the window and turns
// and scales about its middle.
class CCScene : public CCNode
{
public:
    CCScene();
    virtual ~CCScene();
    bool init();

    static CCScene* create(void);
};

NS_CC_END

#endif
