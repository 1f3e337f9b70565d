/*
 * Provides the script object whose setFocus resolves its argument to a character and sends that
 * character a SETFOCUS event. The result is set to false first, so each early return after that
 * reports failure without code of its own.
 */
#include "script/builtins/as_selection.h"

#include "script/swfplayer_action.h"
#include "script/swfplayer_character.h"
#include "script/swfplayer_environment.h"

namespace swfplayer {

namespace {

void selection_set_focus(const fn_call& fn) {
    if (fn.result) fn.result->set_bool(false);
    if (cast_to<as_selection>(fn.this_ptr) == nullptr || fn.nargs < 1) return;
    const as_value target = fn.arg(0);
    // Without an environment the target is looked up from the Selection object itself.
    as_object* found = fn.env ? fn.env->find_target(target) : fn.this_ptr->find_target(target);
    character* ch = cast_to<character>(found);
    if (ch == nullptr) return;
    ch->on_event(event_id(event_id::SETFOCUS));
    if (fn.result) fn.result->set_bool(true);
}

}  // namespace

as_object* selection_init(player* p) {
    as_selection* s = TU_GC_NEW(as_selection, (p));
    s->builtin_member("setFocus", as_value(selection_set_focus));
    return s;
}

}  // namespace swfplayer
