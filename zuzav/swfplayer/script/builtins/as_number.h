#ifndef ZUZAV_SWFPLAYER_SCRIPT_BUILTINS_AS_NUMBER_H
#define ZUZAV_SWFPLAYER_SCRIPT_BUILTINS_AS_NUMBER_H

// Number, parseInt, parseFloat and isNaN, and the methods of number
// values (kept in the built-in table for numbers: there is no number
// object).

namespace swfplayer {

struct fn_call;

void as_global_number_ctor(const fn_call& fn);
void as_global_parse_float(const fn_call& fn);
void as_global_parse_int(const fn_call& fn);
void as_global_isnan(const fn_call& fn);
void as_number_to_string(const fn_call& fn);
void as_number_valueof(const fn_call& fn);

}  // namespace swfplayer

#endif
