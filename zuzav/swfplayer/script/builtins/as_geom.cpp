/*
 * Makes the geometry package with its three constructors, and finds it again later by walking the
 * global object by name.
 */
#include "script/builtins/as_geom.h"

#include "script/builtins/as_color_transform.h"
#include "script/builtins/as_matrix.h"
#include "script/builtins/as_point.h"
#include "script/swfplayer_player.h"

namespace swfplayer {

as_object* geom_init(player* p) {
    as_object* geom = TU_GC_NEW(as_object, (p));
    geom->builtin_member("Point", as_value(as_global_point_ctor));
    geom->builtin_member("Matrix", as_value(as_global_matrix_ctor));
    geom->builtin_member("ColorTransform", as_value(as_global_color_transform_ctor));
    return geom;
}

// Reads the names anew on each call, so the result is whatever object they hold now, not
// necessarily the one geom_init made.
as_object* find_geom_package(player* p) {
    if (p == nullptr || p->get_global() == nullptr) return nullptr;
    as_value flash;
    if (!p->get_global()->get_member("flash", &flash) || flash.to_object() == nullptr) return nullptr;
    as_value geom;
    if (!flash.to_object()->get_member("geom", &geom)) return nullptr;
    return geom.to_object();
}

}  // namespace swfplayer
