/*
 * Keeps the placement of a displayed character and answers the standard properties that scripts
 * read and write. Lengths are held in twips, twenty to a pixel, while scripts see pixels,
 * percentages and degrees, so get_member and set_member convert in opposite directions. Script
 * writes to the transforms pass through set_matrix and set_cxform, which then shut out timeline
 * changes. World transforms, the mouse state and resources are found by going up the display
 * parents; at the top, the mouse query turns to the movie root and the root movie lookup to the
 * player.
 */
#include "runtime/swfplayer_display_character.h"

#include <cfloat>
#include <cmath>

#include "base/swfplayer_log.h"
#include "reader/swfplayer_character_def.h"
#include "runtime/swfplayer_movie_root.h"
#include "runtime/swfplayer_sprite.h"
#include "script/swfplayer_player.h"

namespace swfplayer {

namespace {

// Sizes below the smallest normal float (negative, NaN and the inverted
// bound of an empty shape included) read as 0.
float size_or_zero(float v) { return v >= FLT_MIN ? v : 0.0f; }

}  // namespace

display_character::display_character(player* p, character* parent, int id)
    : character(p, parent),
      m_id(id),
      m_accept_anim_moves(true),
      m_depth(0),
      m_ratio(0),
      m_clip_depth(0),
      m_blend_mode(0),
      m_visible(true),
      m_display_callback(nullptr),
      m_display_context(nullptr) {}

display_character::~display_character() {}

// The flag tested here is shared with set_matrix: once a script has written _alpha, a timeline
// change of the matrix is dropped as well as one of the colours.
void display_character::set_cxform(const cxform& cx, bool set_by_script) {
    if (set_by_script) {
        m_accept_anim_moves = false;
    } else if (!m_accept_anim_moves) {
        return;
    }
    m_cxform = cx;
}

void display_character::set_matrix(const matrix& m, bool set_by_script) {
    if (set_by_script) {
        m_accept_anim_moves = false;
    } else if (!m_accept_anim_moves) {
        return;
    }
    m_matrix = m;
}

void display_character::do_display_callback() {
    if (m_display_callback) m_display_callback(m_display_context);
}

// The result is null at the top of the tree and also when the parent is a character of another
// kind, so the upward walks in this class end at either.
display_character* display_character::get_display_parent() const {
    return cast_to<display_character>(get_parent());
}

matrix display_character::get_world_matrix() const {
    matrix m = m_matrix;
    // A deep tree is walked by a loop: the parents are weak and a chain
    // can be as long as scripts made it.
    for (display_character* p = get_display_parent(); p; p = p->get_display_parent()) {
        // The parent's matrix is copied because concatenate changes the object it is called on.
        // The parent goes on the outside: a child at x 100 in a parent scaled by 2 and placed at x
        // 50 ends at 2 * 100 + 50 = 250.
        matrix outer = p->m_matrix;
        outer.concatenate(m);
        m = outer;
    }
    return m;
}

cxform display_character::get_world_cxform() const {
    // The walk goes from the inside out, but the product is built from the outermost character
    // inwards, so the chain is collected first and then run backwards. The order matters because
    // an outer multiplier also scales what an inner transform adds.
    array<const display_character*> chain;
    for (const display_character* c = this; c; c = c->get_display_parent()) chain.push_back(c);
    cxform cx;
    for (int i = chain.size() - 1; i >= 0; i--) cx.concatenate(chain[i]->m_cxform);
    return cx;
}

float display_character::get_parent_pixel_scale() const {
    const display_character* parent = get_display_parent();
    return parent ? parent->get_pixel_scale() : 1.0f;
}

// By default a character takes no mouse hits, and the caller's pointer is left as it was.
bool display_character::get_topmost_mouse_entity(character*&, float, float) { return false; }

// The question climbs through the virtual calls, so an ancestor that overrides this method answers
// for those below it. Otherwise the topmost character asks the movie root, and without one the
// outputs are set to zero so that callers never read unset values.
void display_character::get_mouse_state(int* x, int* y, int* buttons) {
    display_character* parent = get_display_parent();
    if (parent) {
        parent->get_mouse_state(x, y, buttons);
        return;
    }
    movie_root* r = movie_root_of(get_player());
    if (r) {
        r->get_mouse_state(x, y, buttons);
        return;
    }
    *x = *y = *buttons = 0;
}

// Only an ancestor that overrides this can supply a definition; a chain without one ends in null,
// which callers must expect. find_exported_resource works the same way.
movie_definition* display_character::get_movie_definition() {
    display_character* parent = get_display_parent();
    return parent ? parent->get_movie_definition() : nullptr;
}

character_def* display_character::find_exported_resource(const tu_string& name) {
    display_character* parent = get_display_parent();
    return parent ? parent->find_exported_resource(name) : nullptr;
}

character* display_character::get_root_movie() {
    display_character* parent = get_display_parent();
    if (parent) return parent->get_root_movie();
    player* p = get_player();
    return p ? p->get_root_movie() : nullptr;
}

// Only the character's own matrix is applied, so the bound is in the parent's coordinates. It is
// the upright box around the transformed one: a 100 by 20 box turned by 90 degrees has width 20
// and height 100.
void display_character::get_bound(rect* r) {
    character_def* def = get_character_def();
    if (def == nullptr) {
        *r = rect();
        return;
    }
    rect local;
    def->get_bound(&local);
    r->enclose_transformed_rect(m_matrix, local);
}

// The width is in twips and includes the character's own scale and rotation, as get_bound does.
float display_character::get_width() {
    rect r;
    get_bound(&r);
    return size_or_zero(r.x_max - r.x_min);
}

float display_character::get_height() {
    rect r;
    get_bound(&r);
    return size_or_zero(r.y_max - r.y_min);
}

const char* display_character::to_string() {
    // The path is built on the first call and kept, and the returned pointer refers to this
    // member. A child named "a" of the topmost character gives "_level0.a", an unnamed one
    // "_level0.instance".
    if (m_path.length() == 0) {
        character* parent = get_parent();
        if (parent == nullptr) {
            m_path = "_level0";
        } else {
            m_path = parent->to_string();
            m_path += ".";
            m_path += m_name.length() ? m_name : tu_string("instance");
        }
    }
    return m_path.c_str();
}

bool display_character::get_member(const tu_stringi& name, as_value* val) {
    // Names that are not standard properties reach the default case and go on to the base class.
    switch (get_standard_member(name)) {
        case M_X:
            val->set_double(m_matrix.m[0][2] / 20.0);
            return true;
        case M_Y:
            val->set_double(m_matrix.m[1][2] / 20.0);
            return true;
        case M_XSCALE:
            val->set_double(m_matrix.get_x_scale() * 100.0);
            return true;
        case M_YSCALE:
            val->set_double(m_matrix.get_y_scale() * 100.0);
            return true;
        case M_ALPHA:
            // This element is the alpha multiplier: 0.5 reads as 50.
            val->set_double(m_cxform.m[3][0] * 100.0);
            return true;
        case M_VISIBLE:
            val->set_bool(get_visible());
            return true;
        case M_WIDTH:
            // Sizes are rounded down to whole pixels, unlike positions: 59 twips read as 2, not
            // 2.95.
            val->set_double(std::floor(get_width() / 20.0f));
            return true;
        case M_HEIGHT:
            val->set_double(std::floor(get_height() / 20.0f));
            return true;
        case M_ROTATION:
            val->set_double(m_matrix.get_rotation() * 57.295776f);
            return true;
        case M_TARGET: {
            character* parent = get_parent();
            if (parent == nullptr) {
                val->set_string("/");
                return true;
            }
            as_value parent_path;
            // The path grows by asking the parent for the same property, up to the top, which
            // answers "/". The test below avoids a doubled slash: "a" under the top gives "/a",
            // and "b" inside it "/a/b".
            parent->get_member("_target", &parent_path);
            tu_string path = parent_path.to_tu_string();
            if (path != "/") path += "/";
            path += m_name.length() ? m_name : tu_string("noname");
            val->set_tu_string(path);
            return true;
        }
        case M_NAME:
            val->set_tu_string(m_name);
            return true;
        // The properties from here to _soundbuftime read as constants, whatever the state of the
        // character.
        case M_DROPTARGET:
            val->set_string("/_root");
            return true;
        case M_URL:
            val->set_string("swfplayer");
            return true;
        case M_HIGHQUALITY:
            val->set_bool(true);
            return true;
        case M_FOCUSRECT:
            val->set_bool(false);
            return true;
        case M_SOUNDBUFTIME:
            val->set_double(0);
            return true;
        case M_XMOUSE:
        case M_YMOUSE: {
            int x = 0, y = 0, buttons = 0;
            get_mouse_state(&x, &y, &buttons);
            point local;
            // The mouse comes in pixels of the whole display, so it is turned into twips and taken
            // back through the world matrix. For an unscaled character at x 1000, a mouse at pixel
            // 80 is 1600 twips, 600 locally, and reads as 30.
            get_world_matrix().transform_by_inverse(&local, point(x * 20.0f, y * 20.0f));
            val->set_double((get_standard_member(name) == M_XMOUSE ? local.m_x : local.m_y) / 20.0);
            return true;
        }
        case M_PARENT:
        case MDOT2:
            val->set_as_object(get_parent());
            return true;
        case M_THIS:
        case MDOT:
            val->set_as_object(this);
            return true;
        case M_ROOT:
        case M_LEVEL0:
            val->set_as_object(get_root_movie());
            return true;
        case M_GLOBAL:
            val->set_as_object(get_global());
            return true;
        default:
            break;
    }
    return character::get_member(name, val);
}

bool display_character::set_member(const tu_stringi& name, const as_value& val) {
    switch (get_standard_member(name)) {
        case M_X:
        case M_Y: {
            const double v = val.to_number();
            // NaN leaves the position alone, but the write still counts as handled and does not go
            // on to the base class.
            if (std::isnan(v)) return true;
            // The change is made on a copy and stored through set_matrix, so that the script takes
            // over the transforms from the timeline.
            matrix m = m_matrix;
            m.m[get_standard_member(name) == M_X ? 0 : 1][2] = static_cast<float>(v * 20.0);
            set_matrix(m, true);
            return true;
        }
        case M_XSCALE:
        case M_YSCALE: {
            matrix m = m_matrix;
            const float scale = static_cast<float>(val.to_number() / 100.0);
            if (get_standard_member(name) == M_XSCALE) {
                // The call takes both scales and the rotation together, so the two values that do
                // not change are read from the current matrix and passed back in.
                m.set_scale_rotation(scale, m_matrix.get_y_scale(), m_matrix.get_rotation());
            } else {
                m.set_scale_rotation(m_matrix.get_x_scale(), scale, m_matrix.get_rotation());
            }
            set_matrix(m, true);
            return true;
        }
        case M_ALPHA: {
            cxform cx = m_cxform;
            // Only the alpha multiplier changes; the rest of the colour transform is kept from the
            // copy.
            cx.m[3][0] = static_cast<float>(val.to_number() / 100.0);
            set_cxform(cx, true);
            return true;
        }
        case M_VISIBLE:
            set_visible(val.to_bool());
            return true;
        case M_WIDTH:
        case M_HEIGHT: {
            const bool is_width = get_standard_member(name) == M_WIDTH;
            const double target = val.to_number();
            // Zero, negative and NaN sizes are ignored; so is scaling a
            // character that has no size (it would divide by zero).
            if (!(target > 0)) return true;
            const float current = (is_width ? get_width() : get_height()) / 20.0f;
            if (!(current > 0)) return true;
            matrix m = m_matrix;
            // The new size is reached by scaling relative to the present one: a character 100
            // pixels wide at scale 1, set to 50, gets factor 0.5 and so scale 0.5.
            const float factor = static_cast<float>(target / current);
            if (is_width) {
                m.set_scale_rotation(m_matrix.get_x_scale() * factor, m_matrix.get_y_scale(), m_matrix.get_rotation());
            } else {
                m.set_scale_rotation(m_matrix.get_x_scale(), m_matrix.get_y_scale() * factor, m_matrix.get_rotation());
            }
            set_matrix(m, true);
            return true;
        }
        case M_ROTATION: {
            matrix m = m_matrix;
            m.set_scale_rotation(m_matrix.get_x_scale(), m_matrix.get_y_scale(),
                                 static_cast<float>(val.to_number() * 3.1415927 / 180.0));
            set_matrix(m, true);
            return true;
        }
        case M_NAME:
            m_name = val.to_tu_string();
            return true;
        // Writes to these are accepted and dropped; returning true keeps them from the base class.
        case M_HIGHQUALITY:
        case M_FOCUSRECT:
        case M_SOUNDBUFTIME:
            return true;
        default:
            break;
    }
    return character::set_member(name, val);
}

// The drag lives in the movie root, not in the character, so without a root the call does nothing.
// Bounds are set only for a constrained drag; otherwise GetBounds on the state returns false.
void display_character::start_drag(bool lock_center, bool constrained, float x0, float y0, float x1, float y1) {
    movie_root* r = movie_root_of(get_player());
    if (r == nullptr) return;
    drag_state ds;
    ds.SetCharacter(this);
    ds.SetLockCentered(lock_center);
    if (constrained) ds.SetBounds(x0, y0, x1, y1);
    r->set_drag_state(ds);
}

}  // namespace swfplayer
