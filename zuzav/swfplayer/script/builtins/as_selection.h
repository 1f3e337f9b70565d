#ifndef ZUZAV_SWFPLAYER_SCRIPT_BUILTINS_AS_SELECTION_H
#define ZUZAV_SWFPLAYER_SCRIPT_BUILTINS_AS_SELECTION_H

// The global Selection: setFocus sends a character its onSetFocus. It
// keeps no focus state of its own and leaves the root's keyboard focus
// alone.

#include "script/builtins/as_library.h"
#include "script/swfplayer_object.h"

namespace swfplayer {

class as_selection : public as_object {
public:
    enum { class_id = AS_SELECTION };
    explicit as_selection(player* player) : as_object(player) {}
    bool is(int class_id) const override { return class_id == AS_SELECTION || as_object::is(class_id); }
};

as_object* selection_init(player* p);

}  // namespace swfplayer

#endif
