/*
 * Two object types that add no state and differ from a plain object only in what is() answers.
 * Each is() tries its own id and then asks its base, so an as_mouse_event also passes as AS_EVENT.
 * The init functions return them filled with members.
 */
#ifndef ZUZAV_SWFPLAYER_SCRIPT_BUILTINS_AS_EVENT_H
#define ZUZAV_SWFPLAYER_SCRIPT_BUILTINS_AS_EVENT_H

// The event-name constants reached as flash.Events.MouseEvent.

#include "script/builtins/as_library.h"
#include "script/swfplayer_object.h"

namespace swfplayer {

class as_event : public as_object {
public:
    enum { class_id = AS_EVENT };
    explicit as_event(player* player) : as_object(player) {}
    bool is(int class_id) const override { return class_id == AS_EVENT || as_object::is(class_id); }
};

class as_mouse_event : public as_event {
public:
    enum { class_id = AS_MOUSE_EVENT };
    explicit as_mouse_event(player* player) : as_event(player) {}
    bool is(int class_id) const override { return class_id == AS_MOUSE_EVENT || as_event::is(class_id); }
};

as_object* event_init(player* p);
as_object* mouse_event_init(player* p);

}  // namespace swfplayer

#endif
