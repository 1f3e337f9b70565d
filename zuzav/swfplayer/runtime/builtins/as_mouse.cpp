/*
 * Turns script calls on the Mouse object into requests to the render handler and the movie root.
 * Each native checks that it was called on a real as_mouse before it acts, since a script can hand
 * a function any this. The object adds no state of its own: the cursor belongs to the handler and
 * the listeners to the root, so without that partner a call has no effect.
 */
#include "runtime/builtins/as_mouse.h"

#include "reader/swfplayer_render.h"
#include "runtime/swfplayer_movie_root.h"
#include "script/swfplayer_environment.h"

namespace swfplayer {

namespace {

void mouse_cursor(const fn_call& fn, render_handler::cursor_type cursor) {
    if (cast_to<as_mouse>(fn.this_ptr) == nullptr || get_render_handler() == nullptr) return;
    render::set_cursor(cursor);
}

void mouse_hide(const fn_call& fn) { mouse_cursor(fn, render_handler::INVISIBLE_CURSOR); }

void mouse_show(const fn_call& fn) { mouse_cursor(fn, render_handler::VISIBLE_CURSOR); }

void mouse_add_listener(const fn_call& fn) {
    if (cast_to<as_mouse>(fn.this_ptr) == nullptr || fn.nargs < 1) return;
    movie_root* r = movie_root_of(fn.this_ptr->get_player());
    if (r) r->add_mouse_listener(fn.arg(0).to_object());
}

void mouse_remove_listener(const fn_call& fn) {
    // The answer is false from the start, so the early return below still gives the script a
    // boolean.
    if (fn.result) fn.result->set_bool(false);
    if (cast_to<as_mouse>(fn.this_ptr) == nullptr || fn.nargs < 1) return;
    movie_root* r = movie_root_of(fn.this_ptr->get_player());
    const bool removed = r && r->remove_mouse_listener(fn.arg(0).to_object());
    if (fn.result) fn.result->set_bool(removed);
}

}  // namespace

as_mouse::as_mouse(player* p) : as_object(p) {
    builtin_member("hide", as_value(mouse_hide));
    builtin_member("show", as_value(mouse_show));
    builtin_member("addListener", as_value(mouse_add_listener));
    builtin_member("removeListener", as_value(mouse_remove_listener));
}

}  // namespace swfplayer
