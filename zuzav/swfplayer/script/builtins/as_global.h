#ifndef ZUZAV_SWFPLAYER_SCRIPT_BUILTINS_AS_GLOBAL_H
#define ZUZAV_SWFPLAYER_SCRIPT_BUILTINS_AS_GLOBAL_H

// Global functions the player installs on every movie's global object.

namespace swfplayer {

struct fn_call;

void as_global_trace(const fn_call& fn);
void as_global_assetpropflags(const fn_call& fn);
void as_global_get_version(const fn_call& fn);
void as_global_update_after_event(const fn_call& fn);
void as_global_get_param(const fn_call& fn);
void as_global_set_param(const fn_call& fn);

}  // namespace swfplayer

#endif
