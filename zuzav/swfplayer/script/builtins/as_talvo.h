#ifndef ZUZAV_SWFPLAYER_SCRIPT_BUILTINS_AS_TALVO_H
#define ZUZAV_SWFPLAYER_SCRIPT_BUILTINS_AS_TALVO_H

// The two ActionScript globals through which a movie reaches the host's
// Lua side: callLua(key, object) and registerCallBackFunction(name, f).

namespace swfplayer {

struct fn_call;

void as_global_talvo_callLua(const fn_call& fn);
void as_global_register_as_func(const fn_call& fn);

}  // namespace swfplayer

#endif
