/*
 * Holds four multipliers and four offsets and maps script names onto them. Reads and writes first
 * turn the name into a field number, and only a name that matches no field goes on to the ordinary
 * object members. The constructor and the single-field writes share set_field(), which keeps the
 * numbers finite.
 */
#include "script/builtins/as_color_transform.h"

#include <cmath>

#include "script/swfplayer_environment.h"
#include "script/swfplayer_player.h"

namespace swfplayer {

namespace {

enum { RGB_FIELD = 9, OTHER_FIELD = 10 };

// 1-8 the eight fields (multipliers, then offsets), 9 "rgb", 10 any other
// name. Built once, on first use.
int get_color_transform_member(const tu_stringi& name) {
    static stringi_hash<int> s_color_transform_member_map;
    if (s_color_transform_member_map.size() == 0) {
        static const char* const names[] = {"redMultiplier", "greenMultiplier", "blueMultiplier",
                                            "alphaMultiplier", "redOffset", "greenOffset",
                                            "blueOffset", "alphaOffset", "rgb"};
        for (int i = 0; i < 9; i++) s_color_transform_member_map.set(names[i], i + 1);
    }
    int id = OTHER_FIELD;
    s_color_transform_member_map.get(name, &id);
    return id;
}

}  // namespace

// Starts as the identity: multiply by 1, add 0.
as_color_transform::as_color_transform(player* p) : as_object(p) {
    for (int c = 0; c < 4; c++) {
        m[c][0] = 1;
        m[c][1] = 0;
    }
}

void as_color_transform::set_field(int channel, int column, float value) {
    m[channel][column] = std::isfinite(value) ? value : 0.0f;
}

bool as_color_transform::get_member(const tu_stringi& name, as_value* val) {
    const int id = get_color_transform_member(name);
    if (id >= 1 && id <= 8) {
        // Field numbers run through the four channels, then start the next column: greenOffset is
        // 6, so 5 % 4 = 1 and 5 / 4 = 1 select m[GREEN][1].
        val->set_double(m[(id - 1) % 4][(id - 1) / 4]);
        return true;
    }
    // "rgb" can only be written; reading it finds the name but answers undefined.
    if (id == RGB_FIELD) {
        val->set_undefined();
        return true;
    }
    return as_object::get_member(name, val);
}

bool as_color_transform::set_member(const tu_stringi& name, const as_value& val) {
    const int id = get_color_transform_member(name);
    if (id >= 1 && id <= 8) {
        set_field((id - 1) % 4, (id - 1) / 4, val.to_float());
        return true;
    }
    if (id == RGB_FIELD) {
        // A solid opaque colour: no multipliers, the colour as offsets.
        const int v = val.to_int();
        for (int c = 0; c < 4; c++) m[c][0] = 0;
        // For example, 0xFF8000 gives offsets 255, 128 and 0.
        m[RED][1] = static_cast<float>((v >> 16) & 0xFF);
        m[GREEN][1] = static_cast<float>((v >> 8) & 0xFF);
        m[BLUE][1] = static_cast<float>(v & 0xFF);
        m[ALPHA][1] = 255;
        return true;
    }
    return as_object::set_member(name, val);
}

void as_global_color_transform_ctor(const fn_call& fn) {
    gc_ptr<as_color_transform> ct = TU_GC_NEW(as_color_transform, (fn.get_player()));
    // Arguments follow the field order, and those left out keep the identity values. With more
    // than eight, all are ignored.
    if (fn.nargs >= 1 && fn.nargs <= 8) {
        for (int i = 0; i < fn.nargs; i++) ct->set_field(i % 4, i / 4, fn.arg(i).to_float());
    }
    if (fn.result) fn.result->set_as_object(ct.get());
}

}  // namespace swfplayer
