#ifndef ZUZAV_SWFPLAYER_SCRIPT_BUILTINS_AS_MATH_H
#define ZUZAV_SWFPLAYER_SCRIPT_BUILTINS_AS_MATH_H

// The Math object: constants and native functions on one plain object.

#include "script/swfplayer_object.h"

namespace swfplayer {

struct fn_call;

// One Math object for the player (registered on the global object).
gc_ptr<as_object> math_init(player* player);

void math_fabs(const fn_call& fn);
void math_acos(const fn_call& fn);
void math_asin(const fn_call& fn);
void math_atan(const fn_call& fn);
void math_ceil(const fn_call& fn);
void math_cos(const fn_call& fn);
void math_exp(const fn_call& fn);
void math_floor(const fn_call& fn);
void math_log(const fn_call& fn);
void math_random(const fn_call& fn);
void math_round(const fn_call& fn);
void math_sin(const fn_call& fn);
void math_sqrt(const fn_call& fn);
void math_tan(const fn_call& fn);
void math_atan2(const fn_call& fn);
void math_max(const fn_call& fn);
void math_min(const fn_call& fn);
void math_pow(const fn_call& fn);

}  // namespace swfplayer

#endif
