#ifndef ZUZAV_SWFPLAYER_SCRIPT_BUILTINS_AS_STRING_H
#define ZUZAV_SWFPLAYER_SCRIPT_BUILTINS_AS_STRING_H

// String methods on string values (there is no string object: the
// methods live in the built-in table for strings and find their text in
// the call's this value) and the global String function.

#include "script/swfplayer_object.h"

namespace swfplayer {

struct fn_call;

void as_global_string_ctor(const fn_call& fn);
// The global String: a function object running as_global_string_ctor,
// carrying fromCharCode.
gc_ptr<as_object> get_global_string_ctor(player* player);

void string_to_string(const fn_call& fn);
void string_from_char_code(const fn_call& fn);
void string_char_code_at(const fn_call& fn);
void string_concat(const fn_call& fn);
void string_index_of(const fn_call& fn);
void string_last_index_of(const fn_call& fn);
void string_slice(const fn_call& fn);
void string_split(const fn_call& fn);
void string_substring(const fn_call& fn);
void string_substr(const fn_call& fn);
void string_to_lowercase(const fn_call& fn);
void string_to_uppercase(const fn_call& fn);
void string_char_at(const fn_call& fn);
void string_length(const fn_call& fn);

}  // namespace swfplayer

#endif
