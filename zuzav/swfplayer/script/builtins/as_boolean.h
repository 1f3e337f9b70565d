#ifndef ZUZAV_SWFPLAYER_SCRIPT_BUILTINS_AS_BOOLEAN_H
#define ZUZAV_SWFPLAYER_SCRIPT_BUILTINS_AS_BOOLEAN_H

// Boolean and the methods of boolean values (kept in the built-in table
// for booleans: there is no boolean object).

namespace swfplayer {

struct fn_call;

void as_global_boolean_ctor(const fn_call& fn);
void as_boolean_to_string(const fn_call& fn);
void as_boolean_valueof(const fn_call& fn);

}  // namespace swfplayer

#endif
