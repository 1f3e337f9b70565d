// Children that scripts and loaded files put into a clip: loaded movies
// in a clip's place, duplicates, attached symbols, empty clips; bounds,
// hit tests and coordinate conversion.

#include <cfloat>

#include "base/swfplayer_log.h"
#include "reader/swfplayer_movie_def.h"
#include "reader/swfplayer_render.h"
#include "reader/swfplayer_sprite_def.h"
#include "runtime/swfplayer_canvas.h"
#include "runtime/swfplayer_extension.h"
#include "runtime/swfplayer_movie_root.h"
#include "runtime/swfplayer_runtime_limits.h"
#include "runtime/swfplayer_sprite.h"
#include "script/swfplayer_action.h"
#include "script/swfplayer_player.h"

namespace swfplayer {

namespace {
// One counter for all clips: attach_movie raises it around the first frame of each new clip, so
// the nesting is counted across different parents too.
int s_attach_nesting = 0;
}  // namespace

// Puts a new instance of def in this clip's place in the parent's display list, under the same
// name, depth, ratio, clip depth and blend mode. The main timeline has no parent list to be
// swapped in, so it is refused; a definition that yields no instance leaves this clip where it
// was.
character* sprite_instance::replace_me(character_def* def) {
    sprite_instance* parent = cast_to<sprite_instance>(get_parent());
    if (parent == nullptr) {
        log_error("character can't replace _root\n");
        return nullptr;
    }
    // The swap may drop the parent's reference to this clip while its name and transforms are
    // still being read, so a local reference spans the call.
    gc_ptr<sprite_instance> hold(this);
    gc_ptr<display_character> ch = create_instance_of(def, parent, 0);
    if (ch.get() == nullptr) return nullptr;
    // The two false arguments are use_cxform and use_matrix: the transforms passed beside them are
    // not marked for use.
    parent->replace_display_object(ch.get(), get_name().c_str(), get_depth(), false, get_cxform(), false, get_matrix(),
                                   get_ratio(), get_clip_depth(), get_blend_mode());
    return ch.get();
}

// Replaces this clip with a loaded movie in one of two ways. Without a parent, def must be a full
// movie and gets a movie_root of its own; with one, def must be an AS_MOVIE_DEF_SUB and becomes a
// clip in the parent's display list. Each kind is checked before its static_cast, and a mismatch
// returns null.
character* sprite_instance::replace_me(movie_definition* def) {
    if (def == nullptr) return nullptr;
    gc_ptr<sprite_instance> hold(this);
    gc_ptr<movie_definition> hold_def(def);
    movie_root* r = get_movie_root();
    if (r) {
        // The rate of the outgoing definition is withdrawn before the new one is entered, and the
        // root then runs at the rate addFPS returns.
        r->removeFPS(m_def->get_frame_rate());
        r->set_frame_rate(r->addFPS(def->get_frame_rate()));
    }
    character* parent = get_parent();
    if (parent == nullptr) {
        // A new file for the main timeline: it becomes the player's root.
        if (!def->is(AS_MOVIE_DEF)) return nullptr;
        gc_ptr<movie_root> new_root = create_instance(static_cast<movie_def_impl*>(def));
        if (new_root.get() == nullptr) return nullptr;
        player* p = get_player();
        if (p) p->set_root(new_root.get());
        // The player holds its root weakly: the old root, which the host
        // holds, keeps the new one alive.
        if (r) r->set_successor(new_root.get());
        return new_root->get_root_movie();
    }
    sprite_instance* sparent = cast_to<sprite_instance>(parent);
    if (sparent == nullptr || !def->is(AS_MOVIE_DEF_SUB)) return nullptr;
    // Unlike the replace_me for plain characters, which gives its instance id 0, the new clip
    // takes over this clip's id.
    gc_ptr<sprite_instance> clip =
        TU_GC_NEW(sprite_instance, (get_player(), static_cast<movie_definition_sub*>(def), r, parent, get_id()));
    sparent->replace_display_object(clip.get(), get_name().c_str(), get_depth(), false, get_cxform(), false,
                                    get_matrix(), get_ratio(), get_clip_depth(), get_blend_mode());
    return clip.get();
}

// Makes a sibling that shares this clip's definition and starts with its transforms, ratio, clip
// depth and blend mode. Own members are copied last, once the clone is named and in the parent's
// list.
character* sprite_instance::clone_display_object(const tu_string& newname, int depth) {
    sprite_instance* parent = cast_to<sprite_instance>(get_parent());
    if (parent == nullptr) {
        log_error("can't clone _root\n");
        return nullptr;
    }
    gc_ptr<sprite_instance> hold(this);
    // An id of -1 is handed on and any other becomes 0: id 57 gives a clone with id 0 that gets
    // the drawing, while a clone of an attached clip stays at -1, and so do its own clones.
    const int id = get_id() == -1 ? -1 : 0;
    gc_ptr<sprite_instance> clone = TU_GC_NEW(sprite_instance, (get_player(), m_def.get(), get_movie_root(), parent, id));
    // The root clip of a loaded movie and attached clips (id -1) are
    // cloned without their drawing.
    canvas* source = id == 0 && m_canvas.get() ? cast_to<canvas>(m_canvas->get_character_def()) : nullptr;
    // get_canvas gives the clone a canvas definition of its own, and the assignment then fills it
    // from the source. A clip that has drawn nothing has no source, so the clone gets no canvas
    // either.
    canvas* copy = source ? clone->get_canvas() : nullptr;
    if (copy) *copy = *source;
    clone->set_name(newname);
    parent->get_display_list().add_display_object(clone.get(), depth, true, get_cxform(), get_matrix(), get_ratio(),
                                                  get_clip_depth(), get_blend_mode());
    copy_to(clone.get());
    return clone.get();
}

sprite_instance* sprite_instance::attach_movie(const tu_string& export_name, const tu_string& new_name, int depth) {
    character_def* res = find_exported_resource(export_name);
    if (res == nullptr) {
        if (get_verbose_action()) log_msg("import error: resource '%s' is not exported\n", export_name.c_str());
        return nullptr;
    }
    // The static_cast to sprite_definition below relies on this test; other exported kinds, such
    // as a sound or a font, return null without a log line.
    if (!res->is(AS_SPRITE_DEF)) return nullptr;
    // The new clip runs its first frame before this returns; a first frame
    // that attaches again nests, and ends at the limit.
    if (s_attach_nesting >= k_max_attach_nesting) {
        log_error("attachMovie: '%s' attached from inside attachMovie more than %d deep; refused\n",
                  export_name.c_str(), k_max_attach_nesting);
        return nullptr;
    }
    // Nothing between this line and the decrement returns early. An exit added there must lower
    // the counter too, or later attaches would meet the limit too soon.
    s_attach_nesting++;
    gc_ptr<sprite_instance> hold(this);
    gc_ptr<sprite_instance> clip =
        TU_GC_NEW(sprite_instance, (get_player(), static_cast<sprite_definition*>(res), get_movie_root(), this, -1));
    clip->set_name(new_name);
    m_display_list.add_display_object(clip.get(), depth, true, get_cxform(), get_matrix(), 0, 0, 0);
    // The clip is named and in the display list before its first frame runs, so scripts on that
    // frame find it in place.
    clip->advance(1.0f);
    s_attach_nesting--;
    return clip.get();
}

// Each call makes a fresh sprite_definition for its clip. The clip starts with identity transforms
// and, unlike one from attach_movie, is not advanced here. Its id of 0 also means that
// clone_display_object copies its drawing.
character* sprite_instance::add_empty_movieclip(const char* name, int depth) {
    gc_ptr<sprite_definition> def = TU_GC_NEW(sprite_definition, (get_player(), nullptr));
    gc_ptr<sprite_instance> clip = TU_GC_NEW(sprite_instance, (get_player(), def.get(), get_movie_root(), this, 0));
    clip->set_name(name);
    m_display_list.add_display_object(clip.get(), depth, true, cxform(), matrix(), 0, 0, 0);
    return clip.get();
}

canvas* sprite_instance::get_canvas() {
    if (m_canvas.get() == nullptr) {
        gc_ptr<canvas> def = TU_GC_NEW(canvas, (get_player()));
        gc_ptr<display_character> ch = create_instance_of(def.get(), this, -1);
        // Callers must be ready for null: m_canvas stays empty on failure, so the next call tries
        // again.
        if (ch.get() == nullptr) return nullptr;
        m_canvas = ch;
        m_display_list.add_display_object(ch.get(), get_highest_depth(), true, get_cxform(), matrix(), 0, 0, 0);
    }
    return cast_to<canvas>(m_canvas->get_character_def());
}

void sprite_instance::clear_canvas() {
    if (m_canvas.get() == nullptr) return;
    // The local reference keeps the canvas character alive after m_canvas is emptied, until the
    // display list has let go of it.
    gc_ptr<display_character> ch = m_canvas;
    m_canvas = nullptr;
    m_display_list.remove_display_object(ch.get());
}

// Builds a character from an extension definition and places it as a child. x and y are pixels,
// the matrix holds twips: x = 10 becomes a translation of 200. If the definition makes something
// that is not a display_character, nothing is added and null is returned.
character* sprite_instance::create_extension_node(int depth, int x, int y, const char* name) {
    gc_ptr<extension_definition> def = TU_GC_NEW(extension_definition, (get_player(), name));
    gc_ptr<character> made = def->create_character_instance(this, 0);
    display_character* ch = cast_to<display_character>(made.get());
    if (ch == nullptr) return nullptr;
    matrix m;
    m.m[0][2] = x * 20.0f;
    m.m[1][2] = y * 20.0f;
    m_display_list.add_display_object(ch, depth, true, cxform(), m, 0, 0, 0);
    return ch;
}

// Bounds and hit tests.

namespace {

// get_bound answers in the space of the parent, so the parent's world matrix, not the character's
// own, takes the box to world space. Without a display parent the box is already there.
void bound_in_world(display_character* ch, rect* out) {
    rect b;
    ch->get_bound(&b);
    display_character* parent = ch->get_display_parent();
    if (parent) {
        out->enclose_transformed_rect(parent->get_world_matrix(), b);
    } else {
        *out = b;
    }
}

}  // namespace

// Compares world-space bounding boxes, not shapes. The overlap must have a positive width and
// height, so boxes that only touch do not hit: spans 0 to 100 and 100 to 200 give x0 = x1 = 100, a
// width of 0 and false.
bool sprite_instance::hit_test(character* other) {
    display_character* o = cast_to<display_character>(other);
    if (o == nullptr) return false;
    rect a, b;
    bound_in_world(this, &a);
    bound_in_world(o, &b);
    const float x0 = a.x_min > b.x_min ? a.x_min : b.x_min;
    const float x1 = a.x_max < b.x_max ? a.x_max : b.x_max;
    const float y0 = a.y_min > b.y_min ? a.y_min : b.y_min;
    const float y1 = a.y_max < b.y_max ? a.y_max : b.y_max;
    return x1 - x0 > 0 && y1 - y0 > 0;
}

// Takes a point in pixels and settles most misses with the bounding box. With shape_flag set, a
// point inside the box is tested again by drawing the clip into the stencil mask and looking at a
// square one pixel wide at that point.
bool sprite_instance::hit_test(double x, double y, bool shape_flag) {
    rect b;
    bound_in_world(this, &b);
    b.twips_to_pixels();
    if (!b.point_test(static_cast<float>(x), static_cast<float>(y))) return false;
    if (!shape_flag) return true;
    movie_root* r = get_movie_root();
    if (r == nullptr) return false;
    int vx = 0, vy = 0, vw = 0, vh = 0;
    r->get_viewport(&vx, &vy, &vw, &vh);
    const rect& frame = r->get_movie_def()->get_frame_rect();
    // This opens a render pass of its own, set up with the root's viewport and frame so that the
    // clip lands where it would on screen. The steps must stay paired and in this order: the
    // stencil is read after display() and before the mask and the pass are closed.
    render::begin_display(nullptr, rgba(0, 0, 0, 0), vx, vy, vw, vh, frame.x_min, frame.x_max, frame.y_min,
                          frame.y_max);
    render::begin_submit_mask();
    display();
    rect pixel;
    pixel.x_min = static_cast<float>(x);
    pixel.y_min = static_cast<float>(y);
    pixel.x_max = static_cast<float>(x + 1);
    pixel.y_max = static_cast<float>(y + 1);
    const bool hit = render::test_stencil_buffer(pixel, 1);
    render::end_submit_mask();
    render::disable_mask();
    render::end_display();
    return hit;
}

namespace {

// Both members must exist and already be of type NUMBER; numeric strings are refused. On false the
// outputs are untouched, and the callers then leave the script's object as it was.
bool read_point(as_object* obj, float* x, float* y) {
    if (obj == nullptr) return false;
    as_value vx, vy;
    if (!obj->get_member("x", &vx) || !obj->get_member("y", &vy)) return false;
    if (vx.value_type() != as_value::NUMBER || vy.value_type() != as_value::NUMBER) return false;
    *x = vx.to_float() * 20.0f;
    *y = vy.to_float() * 20.0f;
    return true;
}

void write_point(as_object* obj, const point& p) {
    obj->set_member("x", as_value(p.m_x / 20.0));
    obj->set_member("y", as_value(p.m_y / 20.0));
}

}  // namespace

// Converts in place: the object's x and y are read as pixels, scaled to twips for the matrix and
// written back as pixels. With a clip moved by 2000 twips, x = 5 becomes 100, then 2100, and is
// stored as 105.
void sprite_instance::local_to_global(as_object* pt) {
    float x = 0, y = 0;
    if (!read_point(pt, &x, &y)) return;
    point out;
    get_world_matrix().transform(&out, point(x, y));
    write_point(pt, out);
}

void sprite_instance::global_to_local(as_object* pt) {
    float x = 0, y = 0;
    if (!read_point(pt, &x, &y)) return;
    point out;
    get_world_matrix().transform_by_inverse(&out, point(x, y));
    write_point(pt, out);
}

}  // namespace swfplayer

namespace swfplayer {

// Host calls on a root movie. They are meant for a clip without a
// parent; on any other clip they log and do nothing.

namespace {

bool host_call_allowed(const sprite_instance* clip, const char* what) {
    if (clip->get_parent() == nullptr) return true;
    log_error("%s: only the root movie answers host calls\n", what);
    return false;
}

// One body for char and wchar_t values. The path is checked before the value because the message
// for a null value prints the path.
template <class text>
void set_variable_text(sprite_instance* clip, as_environment* env, const char* path, const text* value) {
    if (!host_call_allowed(clip, "set_variable")) return;
    if (path == nullptr) {
        log_error("error: NULL path_to_var passed to set_variable()\n");
        return;
    }
    if (value == nullptr) {
        log_error("error: NULL passed to set_variable('%s', NULL)\n", path);
        return;
    }
    env->set_variable(path, as_value(value), array<with_stack_entry>());
}

}  // namespace

void sprite_instance::set_variable(const char* path, const char* value) {
    set_variable_text(this, &m_as_environment, path, value);
}

void sprite_instance::set_variable(const char* path, const wchar_t* value) {
    set_variable_text(this, &m_as_environment, path, value);
}

// Returns an empty text for a null path or a clip with a parent. Such a refused call also
// overwrites the text an earlier call returned.
const char* sprite_instance::get_variable(const char* path) {
    // One text shared by all calls, valid until the next.
    static tu_string s_value;
    s_value = "";
    if (path == nullptr || !host_call_allowed(this, "get_variable")) return s_value.c_str();
    s_value = m_as_environment.get_variable(path, array<with_stack_entry>()).to_tu_string();
    return s_value.c_str();
}

const char* sprite_instance::call_method(const char* name, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const char* result = call_method_args(name, format, args);
    va_end(args);
    return result;
}

const char* sprite_instance::call_method_args(const char* name, const char* format, va_list args) {
    if (name == nullptr || format == nullptr || !host_call_allowed(this, "call_method")) return "";
    // The called script may remove this clip, so a local reference keeps it and its environment
    // alive until the call returns.
    gc_ptr<sprite_instance> hold(this);
    return call_method_parsed(&m_as_environment, this, name, format, args);
}

tu_string sprite_instance::call_method(const char* name, as_value* args, int count) {
    if (name == nullptr || !host_call_allowed(this, "call_method")) return tu_string();
    gc_ptr<sprite_instance> hold(this);
    // The qualified name is needed: inside the class, plain call_method would find the member
    // functions and not the free function.
    return swfplayer::call_method(&m_as_environment, this, name, args, count);
}

// The path is resolved once, now, and the callback is set on the character found. A path that
// leads to anything but a display_character is ignored.
void sprite_instance::attach_display_callback(const char* path, void (*callback)(void*), void* user_data) {
    if (path == nullptr || !host_call_allowed(this, "attach_display_callback")) return;
    display_character* ch =
        cast_to<display_character>(m_as_environment.get_variable(path, array<with_stack_entry>()).to_object());
    if (ch) ch->set_display_callback(callback, user_data);
}

}  // namespace swfplayer
