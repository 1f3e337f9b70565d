#ifndef ZUZAV_SWFPLAYER_RUNTIME_BUILTINS_AS_TRANSFORM_H
#define ZUZAV_SWFPLAYER_RUNTIME_BUILTINS_AS_TRANSFORM_H

// flash.geom.Transform: applies a ColorTransform to a character when it
// is assigned to "colorTransform". It keeps its target alive.

#include "runtime/swfplayer_display_character.h"
#include "script/builtins/as_color_transform.h"
#include "script/builtins/as_library.h"

namespace swfplayer {

class as_transform : public as_object {
public:
    enum { class_id = AS_TRANSFORM };

    as_transform(player* player, display_character* target);
    bool is(int class_id) const override { return class_id == AS_TRANSFORM || as_object::is(class_id); }
    bool get_member(const tu_stringi& name, as_value* val) override;
    bool set_member(const tu_stringi& name, const as_value& val) override;
    void this_alive() override;
    void clear_refs(tu_hash<as_object*, bool>* visited, as_object* target) override;

private:
    gc_ptr<as_color_transform> m_color_transform;
    // Null only once the collector has cut a cycle through it.
    gc_ptr<display_character> m_target;
};

void as_global_transform_ctor(const fn_call& fn);

}  // namespace swfplayer

#endif
