#ifndef ZUZAV_SWFPLAYER_RUNTIME_BUILTINS_AS_COLOR_H
#define ZUZAV_SWFPLAYER_RUNTIME_BUILTINS_AS_COLOR_H

// The global Color: tints a character through the multipliers of its
// colour transform. It holds no claim on its target, and keeps the
// target's transform as it was when the Color was made: setTransform
// always starts again from that copy.

#include "reader/swfplayer_types.h"
#include "runtime/swfplayer_display_character.h"
#include "script/builtins/as_library.h"

namespace swfplayer {

class as_color : public as_object {
public:
    enum { class_id = AS_COLOR };

    as_color(player* player, display_character* target);
    bool is(int class_id) const override { return class_id == AS_COLOR || as_object::is(class_id); }

    display_character* get_target() const { return m_target.get_ptr(); }
    const cxform& get_stored_cxform() const { return m_cxform; }

private:
    tu_weak_ptr<display_character> m_target;
    cxform m_cxform;
};

void as_global_color_ctor(const fn_call& fn);
// A multiplier as the byte scripts see: the low 8 bits of ceil(m * 255).
int multiplier_byte(float multiplier);

}  // namespace swfplayer

#endif
