/*
 * Script methods that read and write the tint of a display character. Each one goes through
 * color_target first and does nothing when the target is missing or no longer alive. setRGB builds
 * on the transform the target has now, while setTransform builds on the copy taken in the
 * constructor, so repeated setTransform calls do not add up. Changes are made on a local cxform
 * and handed back with set_cxform.
 */
#include "runtime/builtins/as_color.h"

#include <cmath>

#include "script/swfplayer_environment.h"
#include "script/swfplayer_player.h"

namespace swfplayer {

namespace {

// The Color of the call and its live target; null when either is missing.
display_character* color_target(const fn_call& fn, as_color** color) {
    as_color* c = cast_to<as_color>(fn.this_ptr);
    if (c == nullptr) return nullptr;
    *color = c;
    display_character* target = c->get_target();
    // A character taken off the display list is gone for its Colors too.
    return target && target->is_alive() ? target : nullptr;
}

void as_color_getRGB(const fn_call& fn) {
    as_color* c = nullptr;
    display_character* target = color_target(fn, &c);
    if (target == nullptr || fn.result == nullptr) return;
    const cxform& cx = target->get_cxform();
    // Only the multipliers count here; the offsets of the transform play no part in the number
    // returned.
    const int rgb = (multiplier_byte(cx.m[0][0]) << 16) | (multiplier_byte(cx.m[1][0]) << 8) |
                    multiplier_byte(cx.m[2][0]);
    fn.result->set_int(rgb);
}

void as_color_setRGB(const fn_call& fn) {
    as_color* c = nullptr;
    display_character* target = color_target(fn, &c);
    if (target == nullptr || fn.nargs < 1) return;
    // Starting from the current transform keeps the alpha multiplier and the offsets.
    cxform cx = target->get_cxform();
    const int v = double_to_int(fn.arg(0).to_number());
    // 0xFF8000 gives multipliers of 1, about 0.502 and 0.
    cx.m[0][0] = ((v >> 16) & 0xFF) / 255.0f;
    cx.m[1][0] = ((v >> 8) & 0xFF) / 255.0f;
    cx.m[2][0] = (v & 0xFF) / 255.0f;
    target->set_cxform(cx, false);
}

void as_color_gettransform(const fn_call& fn) {
    as_color* c = nullptr;
    display_character* target = color_target(fn, &c);
    if (target == nullptr || fn.result == nullptr) return;
    const cxform& cx = target->get_cxform();
    gc_ptr<as_object> obj = TU_GC_NEW(as_object, (fn.get_player()));
    static const char* const keys[4][2] = {{"ra", "rb"}, {"ga", "gb"}, {"ba", "bb"}, {"aa", "ab"}};
    for (int channel = 0; channel < 4; channel++) {
        const int x = multiplier_byte(cx.m[channel][0]);
        obj->set_member(keys[channel][0], as_value(static_cast<float>(x / 255.0f * 100.0f)));
        obj->set_member(keys[channel][1], as_value(x));
    }
    fn.result->set_as_object(obj.get());
}

void as_color_settransform(const fn_call& fn) {
    as_color* c = nullptr;
    display_character* target = color_target(fn, &c);
    if (target == nullptr || fn.nargs < 1) return;
    as_object* values = fn.arg(0).to_object();
    if (values == nullptr) return;
    // Reading the members below can run script, so the target is held to keep it valid for the
    // is_alive check at the end.
    gc_ptr<display_character> hold(target);
    cxform cx = c->get_stored_cxform();
    static const char* const keys[4][2] = {{"ra", "rb"}, {"ga", "gb"}, {"ba", "bb"}, {"aa", "ab"}};
    for (int channel = 0; channel < 4; channel++) {
        as_value val;
        // The percent key wins when both are present, and it scales the stored multiplier: a
        // stored 0.5 with "ra" at 50 gives 0.25.
        if (values->get_member(keys[channel][0], &val)) {
            cx.m[channel][0] = cx.m[channel][0] * static_cast<float>(val.to_number() / 100);
        } else if (values->get_member(keys[channel][1], &val)) {
            // The byte key replaces the multiplier instead of scaling it: 51 gives 0.2.
            cx.m[channel][0] = static_cast<float>(val.to_number() / 255);
        }
    }
    // The getters above may have run script that removed the target.
    if (target->is_alive()) target->set_cxform(cx, false);
}

}  // namespace

// 0.5 gives 127.5, rounded up to 128. Above 1 the mask wraps: 1.5 gives 383, which comes out as
// 127.
int multiplier_byte(float multiplier) {
    // In single precision, as the transform is kept: a byte stored as
    // byte / 255 then reads back as that byte.
    return double_to_int(std::ceil(multiplier * 255.0f)) & 0xFF;
}

as_color::as_color(player* p, display_character* target) : as_object(p), m_target(target) {
    // With a null target m_cxform keeps its default, which changes no colour.
    if (target) m_cxform = target->get_cxform();
    builtin_member("getRGB", as_value(as_color_getRGB));
    builtin_member("setRGB", as_value(as_color_setRGB));
    builtin_member("getTransform", as_value(as_color_gettransform));
    builtin_member("setTransform", as_value(as_color_settransform));
    static const as_value s_ctor(as_global_color_ctor);
    set_ctor(s_ctor);
}

// Unless there is exactly one argument and it is a display character, fn.result is left untouched.
void as_global_color_ctor(const fn_call& fn) {
    if (fn.nargs != 1) return;
    display_character* target = cast_to<display_character>(fn.arg(0).to_object());
    if (target == nullptr) return;
    gc_ptr<as_color> c = TU_GC_NEW(as_color, (fn.get_player(), target));
    if (fn.result) fn.result->set_as_object(c.get());
}

}  // namespace swfplayer
