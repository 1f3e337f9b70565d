#include "node/ZEZavoDAV.h"

#include <string>

#include "CCDirector.h"
#include "base/base_limits.h"
#include "base/swfplayer_log.h"
#include "base/tu_file.h"
#include "base/work_deadline.h"
#include "gles2/swfplayer_gles2.h"
#include "node/ZUZAVNode.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"
#include "support/PackageMemory.h"
#include "platform/PlatformServices.h"
#include "support/DispatcherLists.h"
#include "support/FrameBudget.h"
#include "support/RasterWork.h"
#include "reader/shapes/swfplayer_freetype.h"
#include "reader/shapes/swfplayer_sound.h"
#include "reader/swfplayer_reader_limits.h"
#include "reader/swfplayer_render.h"
#include "runtime/swfplayer_loading.h"
#include "script/swfplayer_object.h"
#include "script/swfplayer_player.h"

using namespace talvo2d;

ZEZavoDAV* ZEZavoDAV::s_zeZavoDAV_sharedInstance = nullptr;

namespace {

// Movies draw through the GLES2 handler; tests without a GL context set
// no factory.
ZEZavoDAV::render_handler_factory s_renderHandlerFactory = swfplayer::create_render_handler_ogles;

// A movie's drawing is a package's work as a node's is: each of its draw
// calls is counted before it is queued (its share of the movie's display
// as so many screens) against the budget that runs, and not queued once
// that is spent.
bool movieDrawingMayQueue(double displays) { return drawingMayQueue(displays); }
// Its primitives are counted by the rasteriser's work, the one rule every
// drawer of the engine counts by.
swfplayer::raster_rule engineRasterRule()
{
    swfplayer::raster_rule rule;
    rule.triangle = &triangleRasterShare;
    rule.segment = &segmentRasterShare;
    rule.whole = &wholeTargetRasterShare;
    return rule;
}
[[maybe_unused]] const bool s_movieDrawingCounted =
    (swfplayer::set_render_handler_ogles_raster_rule(engineRasterRule()),
     swfplayer::set_render_handler_ogles_draw_gate(&movieDrawingMayQueue), true);
// The glyph provider is a counted object; the manager holds the reference.
swfplayer::gc_ptr<swfplayer::glyph_provider> s_glyphProvider;

std::string fullPathOf(const char* name)
{
    if (name == nullptr || name[0] == '\0') return std::string();
    return CCFileUtils::sharedFileUtils()->fullPathForFilename(name);
}

}  // namespace

// The only way the player opens files: through the engine's search and
// the path policy, so a movie reaches nothing outside the roots the host
// fixed. A name the search did not find comes back as it was given and
// would open relative to the working folder: refused like any other.
tu_file* ZEZavoDAV_file_opener(const char* name)
{
    if (name == nullptr) return nullptr;
    // Opened read-only by the policy, which checks the file it opened.
    FILE* stream = talvo2d::platform::openReadableStream(fullPathOf(name));
    if (stream == nullptr) {
        CCLog("[Flash] refused to open \"%s\": not a file the package may read", name);
        return nullptr;
    }
    return new tu_file(stream, true);
}

void ZEZavoDAV_fscommand_handler(swfplayer::character*, const char*, const char*) {}

void ZEZavoDAV_update_fps(float fps)
{
    CCDirector::sharedDirector()->updateFPS(fps);
    CCLogTrace("[DYNAMIC FPS] Flash update talvo2d fps: %f", fps);
}

const char* getFileFullPath_handler(const char* name)
{
    // Valid until the next call.
    static std::string s_lastPath;
    s_lastPath = fullPathOf(name);
    return s_lastPath.empty() ? nullptr : s_lastPath.c_str();
}

// A movie's reading and its shapes' tesselation stop where the engine's
// own walks stop: at the frame's budget, at the deadline of the script
// call that asked for the movie, or as the package goes past its memory
// limit. A piece of the player's work is an ask of the walks'.
bool ZEZavoDAV_work_out_of_time(int pieces) { return frameBudgetSpent(pieces); }

// The player's errors are a person's to see; its information (what it
// reads and does, and the movie's own trace lines) is a trace, for the
// verbose log.
void ZEZavoDAV_log_handler(bool error, const char* text)
{
    if (error)
        CCLogError("[Flash] %s", text ? text : "");
    else
        CCLogTrace("[Flash] %s", text ? text : "");
}

ZEZavoDAV::ZEZavoDAV() : m_pSWFNodes(nullptr), m_pCache(nullptr) {}

ZEZavoDAV::~ZEZavoDAV()
{
    CCLogTrace("ZEZavoDAV::~ZEZavoDAV()");
    // Nodes freed by this still find the manager and the live list.
    CC_SAFE_RELEASE_NULL(m_pSWFNodes);
    if (m_pCache) {
        // The live list holds no references: take the nodes out before the
        // array's own release would give back references it never had.
        while (m_pCache->count() > 0) m_pCache->removeLastObject(false);
        m_pCache->release();
        m_pCache = nullptr;
    }
    s_zeZavoDAV_sharedInstance = nullptr;
}

void ZEZavoDAV::setLoadRoots(const std::vector<std::string>& roots)
{
    array<tu_string> load;
    for (const std::string& root : roots)
        if (!root.empty()) load.push_back(tu_string(root.c_str()));
    swfplayer::set_load_roots(load);
}

void ZEZavoDAV::setRenderHandlerFactory(render_handler_factory factory) { s_renderHandlerFactory = factory; }

ZEZavoDAV* ZEZavoDAV::sharedInstance()
{
    if (s_zeZavoDAV_sharedInstance) return s_zeZavoDAV_sharedInstance;
    // The player's lists are the host's, whichever package's node first
    // asks for them: made under no account, they are not given back with
    // that package's objects.
    talvo2d::PackageMemory::HostWork host;
    ZEZavoDAV* manager = new ZEZavoDAV();
    s_zeZavoDAV_sharedInstance = manager;
    manager->init();
    return manager;
}

bool ZEZavoDAV::init()
{
    CCLogTrace("ZEZavoDAV::init(begin)");
    m_pSWFNodes = new CCArray();
    m_pSWFNodes->init();
    m_pCache = new CCArray();
    m_pCache->init();

    // The budgets of downloaded movies come from the host's settings file.
    const auto lookup = [](const char* key) { return talvo2d::platform::setting(key); };
    swfplayer::apply_base_settings(lookup);
    swfplayer::apply_reader_settings(lookup);
    swfplayer::apply_script_settings(lookup);
    swfplayer::apply_glyph_settings(lookup);

    swfplayer::register_file_opener_callback(ZEZavoDAV_file_opener);
    swfplayer::register_fscommand_callback(ZEZavoDAV_fscommand_handler);
    swfplayer::register_update_fps_callback(ZEZavoDAV_update_fps);
    swfplayer::register_get_fullpath_callback(getFileFullPath_handler);
    swfplayer::register_log_callback(ZEZavoDAV_log_handler);
    swfplayer::set_work_deadline(ZEZavoDAV_work_out_of_time);
    swfplayer::set_work_cut_words([] { return talvo2d::platform::budgetCutWords(); });

    swfplayer::set_sound_handler(nullptr);
    swfplayer::set_render_handler(s_renderHandlerFactory ? s_renderHandlerFactory() : nullptr);
    s_glyphProvider = swfplayer::create_glyph_provider_freetype();
    swfplayer::set_glyph_provider(s_glyphProvider.get());
    CCLogTrace("ZEZavoDAV::init(end)");
    return true;
}

void ZEZavoDAV::end()
{
    CCLogTrace("ZEZavoDAV::end()");
    if (s_zeZavoDAV_sharedInstance) s_zeZavoDAV_sharedInstance->purgeSwfPlayer();
}

void ZEZavoDAV::purgeSwfPlayer()
{
    CCLogTrace("ZEZavoDAV::purgeSwfPlayer");
    swfplayer::register_file_opener_callback(nullptr);
    swfplayer::register_fscommand_callback(nullptr);
    swfplayer::register_update_fps_callback(nullptr);
    swfplayer::register_get_fullpath_callback(nullptr);
    swfplayer::register_log_callback(nullptr);

    swfplayer::render_handler* handler = swfplayer::get_render_handler();
    swfplayer::set_render_handler(nullptr);
    delete handler;
    swfplayer::set_glyph_provider(nullptr);
    s_glyphProvider = nullptr;

    release();
}

bool ZEZavoDAV::reloadShader()
{
    if (swfplayer::render_handler* handler = swfplayer::get_render_handler()) handler->reload_shader();
    CCLogTrace("[reload swfplayer count = %d]", static_cast<int>(m_pCache->count()));
    for (unsigned int i = m_pCache->count(); i > 0; --i) {
        static_cast<ZUZAVNode*>(m_pCache->objectAtIndex(i - 1))->reloadShader();
    }
    CCLogTrace("[reload swfplayer][end]");
    return true;
}

void ZEZavoDAV::clearShader()
{
    CCLogTrace("ZEZavoDAV::clearShader");
    if (swfplayer::render_handler* handler = swfplayer::get_render_handler()) handler->clear_shader();
    CCLogTrace("ZEZavoDAV::clearShader[glyphs]");
    if (swfplayer::glyph_provider* glyphs = swfplayer::get_glyph_provider()) glyphs->clear_provider();
    CCLogTrace("ZEZavoDAV::clearShader[end]");
}

void ZEZavoDAV::addCache(ZUZAVNode* node)
{
    if (!node) return;
    m_pCache->addObject(node);
    node->release();
}

void ZEZavoDAV::removeCache(ZUZAVNode* node)
{
    if (!node || !m_pCache) return;
    const unsigned int index = m_pCache->indexOfObject(node);
    if (index == CC_INVALID_INDEX) return;
    // The list's reference was given back when the node was entered.
    m_pCache->removeObjectAtIndex(index, false);
}

void ZEZavoDAV::addSWFNode(ZUZAVNode* node)
{
    if (node) m_pSWFNodes->addObject(node);
}

void ZEZavoDAV::removeSWFNode(ZUZAVNode* node)
{
    CCLogTrace("[PROGRAMMER MESSAGE] SWFNode removed");
    if (!node || !m_pSWFNodes) return;
    const unsigned int index = m_pSWFNodes->indexOfObject(node);
    if (index != CC_INVALID_INDEX) m_pSWFNodes->removeObjectAtIndex(index, true);
}

unsigned int ZEZavoDAV::removeSWFNodesWhere(const std::function<bool(CCObject*)>& leaves)
{
    return ccRemoveEntriesWhere(m_pSWFNodes, leaves);
}

bool ZEZavoDAV::callback(const char* name, const swfplayer::as_value& value)
{
    bool any = false;
    // A callback may take nodes off the stage: walk a snapshot that keeps
    // every node alive to the end.
    CCArray* snapshot = CCArray::createWithArray(m_pSWFNodes);
    CCObjectKeptAlive keep(snapshot);
    for (unsigned int i = 0; i < snapshot->count(); ++i) {
        swfplayer::as_value copy(value);
        if (static_cast<ZUZAVNode*>(snapshot->objectAtIndex(i))->callback(name, copy)) any = true;
    }
    return any;
}

unsigned int ZEZavoDAV::liveNodeCount() const { return m_pCache ? m_pCache->count() : 0; }
unsigned int ZEZavoDAV::stageNodeCount() const { return m_pSWFNodes ? m_pSWFNodes->count() : 0; }

void ZEZavoDAV::heldObjects(CCHeldObjects& held)
{
    CCNode::heldObjects(held);
    held.kept(m_pSWFNodes);
}
