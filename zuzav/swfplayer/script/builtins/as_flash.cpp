/*
 * Assembles the flash package from the objects geom_init and event_init return, so both are built
 * afresh for each call.
 */
#include "script/builtins/as_flash.h"

#include "script/builtins/as_event.h"
#include "script/builtins/as_geom.h"
#include "script/swfplayer_player.h"

namespace swfplayer {

as_object* flash_init(player* p) {
    as_object* flash = TU_GC_NEW(as_object, (p));
    flash->builtin_member("geom", as_value(geom_init(p)));
    flash->builtin_member("Events", as_value(event_init(p)));
    return flash;
}

}  // namespace swfplayer
