// The MovieClip methods scripts call, and the MovieClip constructor.
// Depths a script gives or reads are script depths (shifted by
// SCRIPT_DEPTH_OFFSET); coordinates are pixels.

#include <cmath>

#include "base/swfplayer_log.h"
#include "reader/swfplayer_character_def.h"
#include "reader/swfplayer_sprite_def.h"
#include "runtime/swfplayer_canvas.h"
#include "runtime/swfplayer_edit_text.h"
#include "runtime/swfplayer_movie_root.h"
#include "runtime/swfplayer_sprite.h"
#include "script/swfplayer_environment.h"
#include "script/swfplayer_player.h"

namespace swfplayer {

namespace {

// The clip a method works on: this when it is a clip, else the calling
// environment's target. Null (logged) when neither is one.
sprite_instance* sprite_getptr(const fn_call& fn) {
    sprite_instance* sprite = cast_to<sprite_instance>(fn.this_ptr);
    // The fallback lets a plain call such as play(), made without a clip in front of it, act on
    // the clip whose script is running. Callers must still test for null.
    if (sprite == nullptr && fn.env) sprite = cast_to<sprite_instance>(fn.env->get_target());
    if (sprite == nullptr) log_error("a MovieClip method was called on something that is not a movie clip\n");
    return sprite;
}

movie_root* root_of(const fn_call& fn) { return movie_root_of(fn.get_player()); }

void sprite_play(const fn_call& fn) {
    sprite_instance* s = sprite_getptr(fn);
    if (s) s->set_play_state(character::PLAY);
}

void sprite_stop(const fn_call& fn) {
    sprite_instance* s = sprite_getptr(fn);
    if (s) s->set_play_state(character::STOP);
}

// Shared by both goto methods. Numbers and labels alike are passed on as text, to the goto_frame
// overload that takes a frame spec. Any other type, undefined included, returns false, and the
// callers then leave the play state alone too.
bool goto_argument(const fn_call& fn, sprite_instance* s) {
    const as_value& target = fn.arg(0);
    if (!target.is_string() && target.value_type() != as_value::NUMBER && !target.is_property()) return false;
    s->goto_frame(as_value(target).to_tu_string());
    return true;
}

void sprite_goto_and_play(const fn_call& fn) {
    sprite_instance* s = sprite_getptr(fn);
    if (s == nullptr) return;
    if (fn.nargs < 1) {
        log_error("error: sprite_goto_and_play needs one arg\n");
        return;
    }
    // The play state is set after the jump, so it is this method's choice that stands, whatever
    // goto_frame did to it.
    if (goto_argument(fn, s)) s->set_play_state(character::PLAY);
}

void sprite_goto_and_stop(const fn_call& fn) {
    sprite_instance* s = sprite_getptr(fn);
    if (s == nullptr) return;
    if (fn.nargs < 1) {
        log_error("error: sprite_goto_and_stop needs one arg\n");
        return;
    }
    if (goto_argument(fn, s)) s->set_play_state(character::STOP);
}

// Steps from the current index through the int overload of goto_frame, then stops the clip even if
// it was playing.
void sprite_next_frame(const fn_call& fn) {
    sprite_instance* s = sprite_getptr(fn);
    if (s == nullptr) return;
    s->goto_frame(s->get_current_frame() + 1);
    s->set_play_state(character::STOP);
}

void sprite_prev_frame(const fn_call& fn) {
    sprite_instance* s = sprite_getptr(fn);
    if (s == nullptr) return;
    // Frame indexes start at 0 here, so on the first frame there is no jump, but the clip is still
    // stopped.
    if (s->get_current_frame() > 0) s->goto_frame(s->get_current_frame() - 1);
    s->set_play_state(character::STOP);
}

void sprite_get_bytes_loaded(const fn_call& fn) {
    sprite_instance* s = sprite_getptr(fn);
    if (s) fn.result->set_int(s->get_loaded_bytes());
}

void sprite_get_bytes_total(const fn_call& fn) {
    sprite_instance* s = sprite_getptr(fn);
    if (s) fn.result->set_int(s->get_file_bytes());
}

// Takes either a script depth or another clip. A depth nobody holds simply moves this clip there;
// otherwise two clips with the same parent trade places. Every failure logs and changes nothing.
void sprite_swap_depths(const fn_call& fn) {
    sprite_instance* s = sprite_getptr(fn);
    if (s == nullptr) return;
    if (fn.nargs != 1) {
        log_error("swapDepths needs one arg\n");
        return;
    }
    // Keeps the clip alive while the parent's display list is being rearranged.
    gc_ptr<sprite_instance> hold(s);
    character* other = nullptr;
    const as_value& arg = fn.arg(0);
    if (arg.value_type() == as_value::NUMBER) {
        sprite_instance* parent = cast_to<sprite_instance>(s->get_parent());
        if (parent == nullptr) {
            log_error("can't do _root.swapDepths\n");
            return;
        }
        // The script's number is converted to a display list depth before the lookup, since the
        // list stores shifted depths.
        const int depth = depth_from_script(arg.to_int());
        other = parent->get_display_list().get_character_at_depth(depth);
        // With nobody at that depth there is no partner to swap with, so the move is complete
        // here.
        if (other == nullptr) {
            parent->get_display_list().change_character_depth(s, depth);
            return;
        }
    } else if (arg.is_object()) {
        other = cast_to<character>(arg.to_object());
    } else {
        log_error("swapDepths has received invalid arg\n");
        return;
    }
    // Only clips can trade places. A character of another kind at the depth, or an object that is
    // not a character, becomes null in a cast and ends here as well.
    sprite_instance* o = cast_to<sprite_instance>(other);
    if (o == nullptr) {
        log_error("It is impossible to swap NULL character\n");
        return;
    }
    sprite_instance* parent = cast_to<sprite_instance>(s->get_parent());
    // Depths only compare within one display list, so both clips must be children of the same
    // parent. The null test also turns away a clip that has no parent.
    if (parent == nullptr || o->get_parent() != s->get_parent()) {
        log_error("MovieClips should have the same parent\n");
        return;
    }
    // The depth is saved because the next line overwrites it: clips at 5 and 9 end at 9 and 5.
    // Both depth fields are exchanged before the parent's list is asked to swap the two, so list
    // and fields must be changed together.
    const int d = s->get_depth();
    s->set_depth(o->get_depth());
    o->set_depth(d);
    parent->get_display_list().swap_characters(s, o);
}

// The clone goes into the parent of this clip, not into the clip itself. The init object is read
// only when exactly three arguments came, and its members are copied after the clone's own, so
// they win on equal names. Duplicating a clip without a parent gives a null result.
void sprite_duplicate_movieclip(const fn_call& fn) {
    sprite_instance* s = sprite_getptr(fn);
    if (s == nullptr) return;
    if (fn.nargs < 2) {
        log_error("duplicateMovieClip needs 2 or 3 args\n");
        return;
    }
    character* clone = s->clone_display_object(fn.arg(0).to_tu_string(), depth_from_script(fn.arg(1).to_int()));
    if (fn.nargs == 3 && clone) {
        as_object* init = fn.arg(2).to_object();
        if (init) init->copy_to(clone);
    }
    fn.result->set_as_object(clone);
}

// Undoes the shift of depth_from_script: a clip at SCRIPT_DEPTH_OFFSET + 3 in the display list
// reads as 3.
void sprite_get_depth(const fn_call& fn) {
    sprite_instance* s = sprite_getptr(fn);
    if (s) fn.result->set_int(s->get_depth() - SCRIPT_DEPTH_OFFSET);
}

// Needs exactly two arguments, name and script depth; with any other count the result is left
// unset.
void sprite_create_empty_movieclip(const fn_call& fn) {
    sprite_instance* s = sprite_getptr(fn);
    if (s == nullptr) return;
    if (fn.nargs != 2) {
        log_error("createEmptyMovieClip needs 2 args\n");
        return;
    }
    fn.result->set_as_object(
        s->add_empty_movieclip(fn.arg(0).to_string(), depth_from_script(fn.arg(1).to_int())));
}

// Removal goes through the parent's display list, so a clip without a parent stays, without a
// message.
void sprite_remove_movieclip(const fn_call& fn) {
    sprite_instance* s = sprite_getptr(fn);
    if (s == nullptr) return;
    sprite_instance* parent = cast_to<sprite_instance>(s->get_parent());
    if (parent) parent->remove_display_object(static_cast<character*>(s));
}

void sprite_hit_test(const fn_call& fn) {
    sprite_instance* s = sprite_getptr(fn);
    if (s == nullptr) return;
    // The result is false from the start, so the early returns below still hand the script a
    // boolean.
    fn.result->set_bool(false);
    if (fn.nargs == 1) {
        // The single argument is resolved through the environment, which is why a call without one
        // counts as a target not found.
        character* target = fn.env ? cast_to<character>(fn.env->find_target(fn.arg(0))) : nullptr;
        if (target == nullptr) {
            log_error("hitTest: can't find target\n");
            return;
        }
        fn.result->set_bool(s->hit_test(target));
        return;
    }
    // The point form needs both coordinates; a missing shape flag reads
    // as false (the bounding-box test).
    if (fn.nargs < 2) {
        log_error("hitTest needs a target or x, y and a shape flag\n");
        return;
    }
    const bool shape = fn.nargs >= 3 ? fn.arg(2).to_bool() : false;
    fn.result->set_bool(s->hit_test(fn.arg(0).to_number(), fn.arg(1).to_number(), shape));
}

// The test comes after narrowing to float: 1e300 is finite as a double but overflows a float, and
// so gives 0, as NaN and infinity do.
float finite_or_zero(double v) {
    const float f = static_cast<float>(v);
    return std::isfinite(f) ? f : 0.0f;
}

// Builds the whole drag state first and hands it to the root in one step. The bounds count only
// when all four follow the lock flag; with two to four arguments the drag has no bounds.
void sprite_start_drag(const fn_call& fn) {
    sprite_instance* s = sprite_getptr(fn);
    if (s == nullptr) return;
    display_character::drag_state ds;
    ds.SetCharacter(s);
    if (fn.nargs >= 1) ds.SetLockCentered(fn.arg(0).to_bool());
    if (fn.nargs >= 5) {
        const float x0 = finite_or_zero(fn.arg(1).to_number() * 20);
        const float y0 = finite_or_zero(fn.arg(2).to_number() * 20);
        const float x1 = finite_or_zero(fn.arg(3).to_number() * 20);
        const float y1 = finite_or_zero(fn.arg(4).to_number() * 20);
        // A script may give the sides in either order. Left 200 and right 50 pixels become 4000
        // and 1000 twips and are stored as 1000 to 4000.
        ds.SetBounds(x0 < x1 ? x0 : x1, y0 < y1 ? y0 : y1, x0 < x1 ? x1 : x0, y0 < y1 ? y1 : y0);
    }
    movie_root* r = root_of(fn);
    if (r) r->set_drag_state(ds);
}

// The drag state belongs to the movie root, so this ends the current drag whichever clip the
// method is called on.
void sprite_stop_drag(const fn_call& fn) {
    movie_root* r = root_of(fn);
    if (r) r->stop_drag();
}

void sprite_load_movie(const fn_call& fn) {
    sprite_instance* s = sprite_getptr(fn);
    if (s == nullptr || fn.nargs < 1) return;
    fn.result->set_as_object(s->load_file(fn.arg(0).to_string(), 0));
}

void sprite_unload_movie(const fn_call& fn) {
    sprite_instance* s = sprite_getptr(fn);
    if (s == nullptr) return;
    gc_ptr<sprite_instance> hold(s);
    s->load_file("", 0);
    movie_root* r = root_of(fn);
    sprite_instance* target = fn.env ? cast_to<sprite_instance>(fn.env->get_target()) : nullptr;
    if (r && target) r->set_frame_rate(r->removeFPS(target->get_def()->get_frame_rate()));
}

// Reports the depth get_canvas would use at this moment, one above all present children, as a
// script depth. Nothing is reserved: two calls in a row with no child added between them give the
// same number.
void sprite_get_next_highest_depth(const fn_call& fn) {
    sprite_instance* s = sprite_getptr(fn);
    if (s) fn.result->set_int(s->get_highest_depth() - SCRIPT_DEPTH_OFFSET);
}

// Attaches an exported symbol as a child of this clip. The init object is copied only when exactly
// four arguments came and the attach succeeded; if it failed, the result is a null object.
void sprite_attach_movie(const fn_call& fn) {
    sprite_instance* s = sprite_getptr(fn);
    if (s == nullptr) return;
    if (fn.nargs < 3) {
        log_error("attachMovie needs 3 or 4 args\n");
        return;
    }
    sprite_instance* clip = s->attach_movie(fn.arg(0).to_tu_string(), fn.arg(1).to_tu_string(),
                                            depth_from_script(fn.arg(2).to_int()));
    if (fn.nargs == 4 && clip) {
        as_object* init = fn.arg(3).to_object();
        if (init) init->copy_to(clip);
    }
    fn.result->set_as_object(clip);
}

// The point object is changed in place and there is no return value. Anything other than one
// object argument is ignored without a message.
void sprite_local_to_global(const fn_call& fn) {
    sprite_instance* s = sprite_getptr(fn);
    if (s && fn.nargs == 1 && fn.arg(0).is_object()) s->local_to_global(fn.arg(0).to_object());
}

void sprite_global_to_local(const fn_call& fn) {
    sprite_instance* s = sprite_getptr(fn);
    if (s && fn.nargs == 1 && fn.arg(0).is_object()) s->global_to_local(fn.arg(0).to_object());
}

// Serves getBounds and getRect. The box goes from parent space to world space, then into the
// target's space, and last to pixels.
void sprite_get_bounds(const fn_call& fn) {
    sprite_instance* s = sprite_getptr(fn);
    if (s == nullptr) return;
    display_character* target = fn.nargs >= 1 ? cast_to<display_character>(fn.arg(0).to_object()) : nullptr;
    // Without an argument, or with one that is not a display character, the clip is measured in
    // its own space.
    if (target == nullptr) target = s;
    rect b;
    s->get_bound(&b);
    display_character* parent = s->get_display_parent();
    rect world = b;
    // Example for x without rotation or scale: a box from 0 to 400 under a parent at 2000 is 2000
    // to 2400 in the world. For a target at 1000 it is 1000 to 1400, and the script reads 50 to 70
    // pixels.
    if (parent) world.enclose_transformed_rect(parent->get_world_matrix(), b);
    rect local = world;
    target->get_world_matrix().transform_by_inverse(&local);
    local.twips_to_pixels();
    // The local reference owns the new object until the result has taken it.
    gc_ptr<as_object> out = TU_GC_NEW(as_object, (fn.get_player()));
    out->set_member("xMin", as_value(local.x_min));
    out->set_member("xMax", as_value(local.x_max));
    out->set_member("yMin", as_value(local.y_min));
    out->set_member("yMax", as_value(local.y_max));
    fn.result->set_as_object(out.get());
}

void sprite_set_mask(const fn_call& fn) {
    sprite_instance* s = sprite_getptr(fn);
    if (s == nullptr || fn.nargs < 1) return;
    // A value that is not a clip becomes null in the cast, and that null is passed on to set_mask
    // as the new mask.
    s->set_mask(cast_to<sprite_instance>(fn.arg(0).to_object()));
}

// The drawing methods. Each fetches the canvas first, so a call with too
// few arguments still creates it (on top of the children present).

canvas* canvas_of(const fn_call& fn) {
    sprite_instance* s = sprite_getptr(fn);
    return s ? s->get_canvas() : nullptr;
}

// Pixels to twips.
float twips_arg(const fn_call& fn, int i) { return static_cast<float>(fn.arg(i).to_number() * 20.0); }

// Callers narrow the result to small unsigned types, and in C++ converting a double that does not
// fit is undefined, so the limit has to come before the cast.
double clamped(double v, double lo, double hi) {
    if (!(v >= lo)) return lo;  // NaN included
    return v > hi ? hi : v;
}

void sprite_begin_fill(const fn_call& fn) {
    canvas* c = canvas_of(fn);
    if (c == nullptr) return;
    // A second argument (alpha) is not used: fills are opaque.
    rgba color(0, 0, 0, 255);
    // Without arguments the fill is opaque black.
    if (fn.nargs > 0) color.set(fn.arg(0).to_number());
    c->begin_fill(color);
}

void sprite_end_fill(const fn_call& fn) {
    canvas* c = canvas_of(fn);
    if (c) c->end_fill();
}

// Both coordinates must be given for a line to be added: lineTo(10, 5.5) reaches the canvas as 200
// and 110 twips.
void sprite_line_to(const fn_call& fn) {
    canvas* c = canvas_of(fn);
    if (c && fn.nargs >= 2) c->line_to(twips_arg(fn, 0), twips_arg(fn, 1));
}

void sprite_move_to(const fn_call& fn) {
    canvas* c = canvas_of(fn);
    if (c && fn.nargs >= 2) c->move_to(twips_arg(fn, 0), twips_arg(fn, 1));
}

// All four values are needed and keep the script's order; a shorter call adds no curve.
void sprite_curve_to(const fn_call& fn) {
    canvas* c = canvas_of(fn);
    if (c && fn.nargs >= 4) c->curve_to(twips_arg(fn, 0), twips_arg(fn, 1), twips_arg(fn, 2), twips_arg(fn, 3));
}

// Uses sprite_getptr and not canvas_of, which would create a canvas just to have it removed.
void sprite_clear(const fn_call& fn) {
    sprite_instance* s = sprite_getptr(fn);
    if (s) s->clear_canvas();
}

// Sets width, colour and alpha for the lines that follow. Missing arguments after the width mean
// black and fully opaque.
void sprite_line_style(const fn_call& fn) {
    canvas* c = canvas_of(fn);
    if (c == nullptr) return;
    if (fn.nargs == 0) {
        // The line index is reset before add_path, so that the new path is added with index 0
        // current.
        c->m_current_line = 0;
        c->add_path(false);
        return;
    }
    // Width in pixels becomes whole twips with the fraction cut off: 2.5 gives 50 and 0.12 gives
    // 2. The limit of 255 makes 5100 the largest value, which fits an unsigned short.
    const unsigned short width = static_cast<unsigned short>(clamped(fn.arg(0).to_number(), 0, 255) * 20);
    rgba color(0, 0, 0, 255);
    if (fn.nargs >= 2) color.set(fn.arg(1).to_number());
    // Alpha runs from 0 to 100 in scripts and from 0 to 255 here: 50 gives 127.5, cut to 127, and
    // 150 is limited to 100 and gives 255. It is written after color.set, so the script's alpha is
    // the one that stays.
    if (fn.nargs >= 3) color.a = static_cast<unsigned char>(clamped(fn.arg(2).to_number(), 0, 100) / 100 * 255);
    c->set_line_style(width, color);
}

void sprite_set_fps(const fn_call& fn) {
    sprite_instance* s = sprite_getptr(fn);
    if (s && fn.nargs == 1) s->set_fps(fn.arg(0).to_float());
}

void sprite_get_play_state(const fn_call& fn) {
    sprite_instance* s = sprite_getptr(fn);
    if (s) fn.result->set_bool(s->get_play_state() == character::PLAY);
}

// The frame goes to add_script as a plain integer, without the text form and label lookup of the
// goto methods.
void sprite_add_frame_script(const fn_call& fn) {
    sprite_instance* s = sprite_getptr(fn);
    if (s && fn.nargs == 2) s->add_script(fn.arg(0).to_int(), fn.arg(1).to_function());
}

void sprite_add_extension_node(const fn_call& fn) {
    sprite_instance* s = sprite_getptr(fn);
    if (s == nullptr) return;
    // Set before the argument check, so that a wrong count gives the script null.
    fn.result->set_null();
    if (fn.nargs != 4) {
        log_error("addExtensionNode needs 4 args (depth, x, y, plug-in name)\n");
        return;
    }
    // Only the depth is shifted here. x and y stay in pixels, because create_extension_node scales
    // them to twips itself.
    fn.result->set_as_object(s->create_extension_node(depth_from_script(fn.arg(0).to_int()), fn.arg(1).to_int(),
                                                      fn.arg(2).to_int(), fn.arg(3).to_string()));
}

// Object.registerClass(name, constructor): the exported definition of
// that name keeps the constructor for its new instances. The script
// machine's own version cannot reach definitions; the runtime's takes
// its place in the Object table.
void object_register_class(const fn_call& fn) {
    if (fn.result) fn.result->set_bool(false);
    // The exported name is looked up from the environment's target clip, not from this, since the
    // method is called on Object. Without a target there is nowhere to search and the result stays
    // false.
    display_character* target = fn.env ? cast_to<display_character>(fn.env->get_target()) : nullptr;
    if (fn.nargs != 2 || target == nullptr) return;
    character_def* def = target->find_exported_resource(fn.arg(0).to_tu_string());
    if (def == nullptr) {
        log_error("can't find exported resource '%s'\n", fn.arg(0).to_string());
        return;
    }
    as_function* ctor = fn.arg(1).to_function();
    // A second argument that is not a function leaves the definition's present constructor in
    // place and the result false.
    if (ctor == nullptr) return;
    if (get_verbose_action()) log_msg("registerClass '%s'\n", fn.arg(0).to_string());
    def->set_registered_class_constructor(ctor);
    if (fn.result) fn.result->set_bool(true);
}

}  // namespace

void sprite_builtins_init() {
    stringi_hash<as_value>* map = new_standard_method_map(BUILTIN_SPRITE_METHOD);
    // Makes repeated calls harmless: the tables are filled once. The test looks only at the clip
    // table, so anything that put an entry there earlier would keep all the methods below, and
    // registerClass, from being set.
    if (map->size() > 0) return;
    new_standard_method_map(BUILTIN_OBJECT_METHOD)->set("registerClass", as_value(object_register_class));
    map->set("play", as_value(sprite_play));
    map->set("stop", as_value(sprite_stop));
    map->set("gotoAndStop", as_value(sprite_goto_and_stop));
    map->set("gotoAndPlay", as_value(sprite_goto_and_play));
    map->set("nextFrame", as_value(sprite_next_frame));
    map->set("prevFrame", as_value(sprite_prev_frame));
    map->set("getBytesLoaded", as_value(sprite_get_bytes_loaded));
    map->set("getBytesTotal", as_value(sprite_get_bytes_total));
    map->set("swapDepths", as_value(sprite_swap_depths));
    map->set("duplicateMovieClip", as_value(sprite_duplicate_movieclip));
    map->set("getDepth", as_value(sprite_get_depth));
    map->set("createEmptyMovieClip", as_value(sprite_create_empty_movieclip));
    map->set("removeMovieClip", as_value(sprite_remove_movieclip));
    map->set("hitTest", as_value(sprite_hit_test));
    map->set("startDrag", as_value(sprite_start_drag));
    map->set("stopDrag", as_value(sprite_stop_drag));
    map->set("loadMovie", as_value(sprite_load_movie));
    map->set("unloadMovie", as_value(sprite_unload_movie));
    map->set("getNextHighestDepth", as_value(sprite_get_next_highest_depth));
    map->set("createTextField", as_value(sprite_create_text_field));
    map->set("attachMovie", as_value(sprite_attach_movie));
    map->set("localToGlobal", as_value(sprite_local_to_global));
    map->set("globalToLocal", as_value(sprite_global_to_local));
    // Both names lead to the same function, so getRect and getBounds give equal results.
    map->set("getRect", as_value(sprite_get_bounds));
    map->set("getBounds", as_value(sprite_get_bounds));
    map->set("setMask", as_value(sprite_set_mask));
    map->set("beginFill", as_value(sprite_begin_fill));
    map->set("endFill", as_value(sprite_end_fill));
    map->set("lineTo", as_value(sprite_line_to));
    map->set("moveTo", as_value(sprite_move_to));
    map->set("curveTo", as_value(sprite_curve_to));
    map->set("clear", as_value(sprite_clear));
    map->set("lineStyle", as_value(sprite_line_style));
    map->set("setFPS", as_value(sprite_set_fps));
    map->set("getPlayState", as_value(sprite_get_play_state));
    map->set("addFrameScript", as_value(sprite_add_frame_script));
    map->set("addExtensionNode", as_value(sprite_add_extension_node));
}

// Makes an empty clip from a fresh definition, with the root movie as its parent. It is not put
// into a display list here; the script only receives the object. Without a player or a root the
// result is left unset.
void as_global_movieclip_ctor(const fn_call& fn) {
    player* p = fn.get_player();
    movie_root* r = movie_root_of(p);
    if (p == nullptr || r == nullptr) return;
    gc_ptr<sprite_definition> def = TU_GC_NEW(sprite_definition, (p, nullptr));
    gc_ptr<sprite_instance> clip = TU_GC_NEW(sprite_instance, (p, def.get(), r, r->get_root_movie(), 0));
    fn.result->set_as_object(clip.get());
}

}  // namespace swfplayer
