/*
 * Puts the runtime's built-in objects and constructors into a player's global object and its geom
 * package. A name that already has a member is passed over, so a second run for the same player
 * leaves the first one's work in place.
 */
#include "runtime/builtins/as_runtime_globals.h"

#include "runtime/builtins/as_color.h"
#include "runtime/builtins/as_mcloader.h"
#include "runtime/builtins/as_mouse.h"
#include "runtime/builtins/as_sound.h"
#include "runtime/builtins/as_transform.h"
#include "script/builtins/as_geom.h"
#include "script/swfplayer_player.h"

namespace swfplayer {

namespace {

// A null where skips the name, so a caller can pass the result of a package lookup unchecked.
void install(as_object* where, const char* name, const as_value& val) {
    as_value existing;
    if (where && !where->get_member(name, &existing)) where->builtin_member(name, val);
}

}  // namespace

void runtime_globals_init(player* p) {
    if (p == nullptr || p->get_global() == nullptr) return;
    as_object* g = p->get_global();
    as_value existing;
    // Mouse is an object, not a constructor, so the test comes first and none is made for nothing.
    if (!g->get_member("Mouse", &existing)) {
        gc_ptr<as_mouse> mouse = TU_GC_NEW(as_mouse, (p));
        g->builtin_member("Mouse", as_value(mouse.get()));
    }
    install(g, "Color", as_value(as_global_color_ctor));
    install(g, "Sound", as_value(as_global_sound_ctor));
    install(g, "MovieClipLoader", as_value(as_global_mcloader_ctor));
    install(find_geom_package(p), "Transform", as_value(as_global_transform_ctor));
}

}  // namespace swfplayer
