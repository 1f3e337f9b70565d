#include "runtime/swfplayer_extension.h"

#include "base/swfplayer_log.h"
#include "reader/swfplayer_render.h"

namespace swfplayer {

namespace {

void (*init_function)() = nullptr;

}  // namespace

void addPlugInByKey(const char* /*key*/, extension_factory /*factory*/) {}

void registCCNodePlugin(void (*hook)()) { init_function = hook; }

int plugin_count() { return 0; }

extension_plugin* createPlugInByKey(const char* key) {
    log_msg("createPlugInByKey  %s", key ? key : "");
    // The registry is always empty: the hook (when one is set) is asked
    // to fill it, and the search finds nothing.
    log_msg("initPlugin  %s", key ? key : "");
    if (init_function) init_function();
    log_msg("nodeClasses  end NULL ");
    return nullptr;
}

extension_definition::extension_definition(player* p, const char* key) : character_def(p), m_plugin(nullptr) {
    log_msg("extension_definition");
    m_plugin = createPlugInByKey(key);
    if (m_plugin) m_plugin->init();
}

extension_definition::~extension_definition() { delete m_plugin; }

void extension_definition::get_bound(rect* out) {
    if (m_plugin) {
        m_plugin->get_bound(out);
    } else {
        *out = rect();
    }
}

character* extension_definition::create_character_instance(character* parent, int id) {
    return TU_GC_NEW(extension_instance, (get_player(), this, parent, id));
}

extension_instance::extension_instance(player* p, extension_definition* def, character* parent, int id)
    : display_character(p, parent, id), m_def(def) {
    if (m_def->getPlugin()) m_def->getPlugin()->on_instance(this);
}

extension_instance::~extension_instance() { log_msg("~extension_instance"); }

void extension_instance::display() {
    extension_plugin* plugin = m_def->getPlugin();
    if (plugin == nullptr) return;
    // The plug-in draws with GL between the handler's draws: the handler
    // hands GL over as its draws leave it and takes nothing it cached
    // for granted afterwards.
    render_handler* handler = get_render_handler();
    if (handler) handler->resetProgram();
    plugin->display(get_world_matrix());
    if (handler) handler->resetProgram();
}

}  // namespace swfplayer
