#ifndef ZUZAV_SWFPLAYER_RUNTIME_BUILTINS_AS_MOUSE_H
#define ZUZAV_SWFPLAYER_RUNTIME_BUILTINS_AS_MOUSE_H

// The global Mouse: cursor visibility through the render handler, and
// listeners that land in the current root's mouse listener list (the
// root calls their onMouseDown, onMouseUp and onMouseMove).

#include "script/builtins/as_library.h"
#include "script/swfplayer_object.h"

namespace swfplayer {

class as_mouse : public as_object {
public:
    enum { class_id = AS_MOUSE };
    explicit as_mouse(player* player);
    bool is(int class_id) const override { return class_id == AS_MOUSE || as_object::is(class_id); }
};

}  // namespace swfplayer

#endif
