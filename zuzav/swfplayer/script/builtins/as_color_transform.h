#ifndef ZUZAV_SWFPLAYER_SCRIPT_BUILTINS_AS_COLOR_TRANSFORM_H
#define ZUZAV_SWFPLAYER_SCRIPT_BUILTINS_AS_COLOR_TRANSFORM_H

// flash.geom.ColorTransform: a holder of the eight numbers of a colour
// transform (a multiplier and an offset for red, green, blue and alpha).
// The fields are served by name, in any letter case, and are not members
// of the object's table.

#include "script/builtins/as_library.h"
#include "script/swfplayer_object.h"

namespace swfplayer {

class as_color_transform : public as_object {
public:
    enum { class_id = AS_COLOR_TRANSFORM };
    enum channel { RED = 0, GREEN = 1, BLUE = 2, ALPHA = 3 };

    explicit as_color_transform(player* player);
    ~as_color_transform() override {}

    bool is(int class_id) const override { return class_id == AS_COLOR_TRANSFORM || as_object::is(class_id); }
    bool get_member(const tu_stringi& name, as_value* val) override;
    bool set_member(const tu_stringi& name, const as_value& val) override;

    // [channel][0] the multiplier, [channel][1] the offset; never NaN or
    // infinite (such a value is stored as 0).
    float m[4][2];
    void set_field(int channel, int column, float value);
};

void as_global_color_transform_ctor(const fn_call& fn);

}  // namespace swfplayer

#endif
