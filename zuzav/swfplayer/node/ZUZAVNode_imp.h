#ifndef ZUZAV_SWFPLAYER_NODE_ZUZAVNODE_IMP_H
#define ZUZAV_SWFPLAYER_NODE_ZUZAVNODE_IMP_H

// The private part of an SWF node: one player and the root movie it
// loaded. Never placed in a scene.

#include "base/ref_counted.h"
#include "base_nodes/CCNode.h"
#include "runtime/swfplayer_movie_root.h"
#include "script/swfplayer_object.h"
#include "script/swfplayer_player.h"

class ZUZAVNode_imp : public talvo2d::CCNode {
public:
    ZUZAVNode_imp() {}
    ~ZUZAVNode_imp() override;

    bool initWithSWFFile(const char* file);

    swfplayer::gc_ptr<swfplayer::player> m_player;
    swfplayer::gc_ptr<swfplayer::movie_root> m_root;
    // The engine-memory account of the package whose script made the
    // movie (0: none): what the movie makes later (meshes as it draws,
    // what it loads as it plays) is that package's too.
    int m_account = 0;
};

// One queued mouse record: a point in stage pixels and the button state.
class ZUZAVNode_touchContainer : public talvo2d::CCNode {
public:
    ZUZAVNode_touchContainer(const talvo2d::CCPoint& point, int state);

    talvo2d::CCPoint m_obPoint;
    int m_nState;
};

#endif
