/*
 * Builds the event-name constants as nested objects: event_init makes the outer one and hangs the
 * result of mouse_event_init on it.
 */
#include "script/builtins/as_event.h"

namespace swfplayer {

as_object* mouse_event_init(player* p) {
    as_mouse_event* e = TU_GC_NEW(as_mouse_event, (p));
    e->builtin_member("CLICK", as_value("click"));
    return e;
}

as_object* event_init(player* p) {
    as_event* e = TU_GC_NEW(as_event, (p));
    e->builtin_member("MouseEvent", as_value(mouse_event_init(p)));
    return e;
}

}  // namespace swfplayer
