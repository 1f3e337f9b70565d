/*
 * Converts a single argument to a plain boolean, answering false for any other argument count, and
 * gives booleans their methods, which read this_value because no object stands behind them.
 */
#include "script/builtins/as_boolean.h"

#include "script/swfplayer_environment.h"
#include "script/swfplayer_object.h"

namespace swfplayer {

void as_global_boolean_ctor(const fn_call& fn) {
    if (fn.result) fn.result->set_bool(fn.nargs == 1 ? fn.arg(0).to_bool() : false);
}

void as_boolean_to_string(const fn_call& fn) {
    if (fn.result) fn.result->set_string(fn.this_value.to_bool() ? "true" : "false");
}

void as_boolean_valueof(const fn_call& fn) {
    if (fn.result) fn.result->set_bool(fn.this_value.to_bool());
}

}  // namespace swfplayer
