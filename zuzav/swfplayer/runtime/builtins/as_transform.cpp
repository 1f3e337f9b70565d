/*
 * Gives scripts a Transform object whose colorTransform member writes through to a display
 * character. Member names are first mapped to a small code, which decides between handling here, a
 * quiet refusal and the ordinary as_object members. The object holds counted references to its
 * target and to the last ColorTransform assigned, so both the marking and the reference clearing
 * of the collector are extended here.
 */
#include "runtime/builtins/as_transform.h"

#include "script/swfplayer_environment.h"
#include "script/swfplayer_player.h"

namespace swfplayer {

namespace {

enum { COLOR_TRANSFORM = 1, CONCATENATED_COLOR_TRANSFORM, MATRIX, CONCATENATED_MATRIX, PIXEL_BOUNDS, OTHER };

int get_transform_member(const tu_stringi& name) {
    // The map is filled on the first call and shared by all Transform objects. A name not found
    // leaves id at OTHER.
    static stringi_hash<int> s_transform_member_map;
    if (s_transform_member_map.size() == 0) {
        s_transform_member_map.set("colorTransform", COLOR_TRANSFORM);
        s_transform_member_map.set("concatenatedColorTransform", CONCATENATED_COLOR_TRANSFORM);
        s_transform_member_map.set("matrix", MATRIX);
        s_transform_member_map.set("concatenatedMatrix", CONCATENATED_MATRIX);
        s_transform_member_map.set("pixelBounds", PIXEL_BOUNDS);
    }
    int id = OTHER;
    s_transform_member_map.get(name, &id);
    return id;
}

}  // namespace

as_transform::as_transform(player* p, display_character* target) : as_object(p), m_target(target) {}

bool as_transform::get_member(const tu_stringi& name, as_value* val) {
    switch (get_transform_member(name)) {
        case COLOR_TRANSFORM:
            // This is the object last assigned, null before any assignment; the target's own
            // colour transform is not read back.
            val->set_as_object(m_color_transform.get());
            return true;
        case OTHER:
            return as_object::get_member(name, val);
        default:
            // Recognised names this player gives no value.
            val->set_undefined();
            return true;
    }
}

bool as_transform::set_member(const tu_stringi& name, const as_value& val) {
    switch (get_transform_member(name)) {
        case COLOR_TRANSFORM: {
            // The reference is replaced before the checks, so assigning something that is no
            // ColorTransform also makes the member read as null.
            m_color_transform = cast_to<as_color_transform>(val.to_object());
            // A value that is no ColorTransform leaves the target as it is.
            if (m_color_transform.get() == nullptr || m_target.get() == nullptr) return true;
            cxform cx;
            // The eight numbers are copied at assignment. Changing the ColorTransform afterwards
            // does not touch the target until it is assigned again.
            for (int c = 0; c < 4; c++) {
                cx.m[c][0] = m_color_transform->m[c][0];
                cx.m[c][1] = m_color_transform->m[c][1];
            }
            m_target->set_cxform(cx, false);
            return true;
        }
        case OTHER:
            return as_object::set_member(name, val);
        default:
            // Accepted and ignored.
            return true;
    }
}

void as_transform::this_alive() {
    as_object::this_alive();
    if (m_color_transform.get()) m_color_transform->this_alive();
}

void as_transform::clear_refs(tu_hash<as_object*, bool>* visited, as_object* target) {
    // False ends the walk at this object. Once it has returned true, end_clear_refs must be
    // reached.
    if (!begin_clear_refs(visited)) return;
    clear_member_refs(visited, target);
    // A null target drops both references. Otherwise a reference to the target itself is cut, and
    // any other object is asked to search its own.
    if (target == nullptr || m_color_transform.get() == target) {
        m_color_transform = nullptr;
    } else if (m_color_transform.get()) {
        m_color_transform->clear_refs(visited, target);
    }
    if (target == nullptr || m_target.get() == target) {
        m_target = nullptr;
    } else if (m_target.get()) {
        m_target->clear_refs(visited, target);
    }
    end_clear_refs();
}

void as_global_transform_ctor(const fn_call& fn) {
    // With any count but one the result stays untouched, while a single argument that is no
    // display character gives null.
    if (fn.nargs != 1 || fn.result == nullptr) return;
    display_character* target = cast_to<display_character>(fn.arg(0).to_object());
    if (target == nullptr) {
        fn.result->set_null();
        return;
    }
    gc_ptr<as_transform> t = TU_GC_NEW(as_transform, (fn.get_player(), target));
    fn.result->set_as_object(t.get());
}

}  // namespace swfplayer
