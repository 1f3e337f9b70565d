#ifndef ZUZAV_SWFPLAYER_NODE_ZEZAVODAV_H
#define ZUZAV_SWFPLAYER_NODE_ZEZAVODAV_H

// The engine-wide manager of the SWF player: brought up by the first SWF
// node, it connects the player to the engine (file opener through the
// engine's file search, frame-rate changes to the director, the log, the
// renderer and the device-font glyphs) and keeps the lists of live and
// on-stage nodes. The plug-in's engine teardown ends it.

#include "base_nodes/CCNode.h"
#include "script/swfplayer_value.h"

#include <functional>
#include <string>
#include <vector>

namespace swfplayer {
class render_handler;
}

class ZUZAVNode;

class ZEZavoDAV : public talvo2d::CCNode {
public:
    ~ZEZavoDAV() override;
    // The stage's nodes; the live list holds no references.
    void heldObjects(talvo2d::CCHeldObjects& held) override;
    bool init() override;

    static ZEZavoDAV* sharedInstance();
    // The instance, or null; never brings one up.
    static ZEZavoDAV* existingInstance() { return s_zeZavoDAV_sharedInstance; }
    static void end();

    // Bring-up makes its render handler through this; null installs none
    // (movies load and advance, nothing is drawn).
    typedef swfplayer::render_handler* (*render_handler_factory)();
    static void setRenderHandlerFactory(render_handler_factory factory);

    void purgeSwfPlayer();
    // The folders (or files) movies may load from: loadMovie, loadClip,
    // loadVariables, MovieClipLoader and sounds. The engine host sets them
    // to the running package's read set; with none, every load is refused.
    static void setLoadRoots(const std::vector<std::string>& roots);
    bool reloadShader();
    void clearShader();

    void addCache(ZUZAVNode* node);
    void removeCache(ZUZAVNode* node);
    void addSWFNode(ZUZAVNode* node);
    void removeSWFNode(ZUZAVNode* node);
    // Takes off the stage list every node leaves(node) says goes (a
    // stopped package's, in its scene or not); answers how many went.
    unsigned int removeSWFNodesWhere(const std::function<bool(talvo2d::CCObject*)>& leaves);
    bool callback(const char* name, const swfplayer::as_value& value);

    unsigned int liveNodeCount() const;
    unsigned int stageNodeCount() const;

private:
    ZEZavoDAV();

    talvo2d::CCArray* m_pSWFNodes;
    talvo2d::CCArray* m_pCache;

    static ZEZavoDAV* s_zeZavoDAV_sharedInstance;
};

#endif
