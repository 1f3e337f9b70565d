#ifndef ZUZAV_SWFPLAYER_SCRIPT_BUILTINS_AS_POINT_H
#define ZUZAV_SWFPLAYER_SCRIPT_BUILTINS_AS_POINT_H

// flash.geom.Point: a 2D point in single precision. "x", "y" and
// "length" are served by the object itself, not stored as members.

#include "script/builtins/as_library.h"
#include "script/swfplayer_object.h"

namespace swfplayer {

class as_point : public as_object {
public:
    enum { class_id = AS_POINT };

    as_point(player* player, float x, float y);
    ~as_point() override {}

    bool is(int class_id) const override { return class_id == AS_POINT || as_object::is(class_id); }
    bool get_member(const tu_stringi& name, as_value* val) override;
    bool set_member(const tu_stringi& name, const as_value& val) override;

    float length() const;

    float m_x;
    float m_y;
};

void as_global_point_ctor(const fn_call& fn);

}  // namespace swfplayer

#endif
