/*
 * Connects scripts with the host's Lua side in both directions: one global passes a key and an
 * object to Lua and returns its answer, the other registers a script function under a name with
 * the player. Both check argument types before they touch the player's tables.
 */
#include "script/builtins/as_talvo.h"

#include "base/swfplayer_log.h"
#include "script/swfplayer_environment.h"
#include "script/swfplayer_object.h"
#include "script/swfplayer_player.h"

namespace swfplayer {

void as_global_talvo_callLua(const fn_call& fn) {
    // Exactly (key, object): anything else is refused like wrong types.
    if (fn.nargs != 2) return;
    if (!fn.arg(0).is_string() || !fn.arg(1).is_object()) return;
    player* p = fn.get_player();
    if (p == nullptr) return;
    // Keeps the player alive until Lua has returned, even if the host drops its own reference
    // during the call.
    gc_ptr<player> hold(p);
    tu_string key(fn.arg(0).to_tu_string());
    as_value arg(fn.arg(1));
    log_msg("as_global_talvo_callLua[key=%s]", key.c_str());
    as_value result = p->as_call_lua(key.c_str(), arg);
    if (fn.result) *fn.result = result;
    log_msg("as_global_talvo_callLua[end]");
}

void as_global_register_as_func(const fn_call& fn) {
    bool ok = false;
    player* p = fn.get_player();
    if (p && fn.nargs >= 2 && fn.arg(0).is_string() && fn.arg(1).is_function()) {
        p->registerFunc(fn.arg(0).to_tu_string(), as_value(fn.arg(1).to_object()), fn.this_ptr);
        ok = true;
    }
    if (fn.result) fn.result->set_bool(ok);
}

}  // namespace swfplayer
