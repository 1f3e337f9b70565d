#include "script/builtins/as_netstream.h"

#include "base/swfplayer_log.h"
#include "script/swfplayer_environment.h"

namespace swfplayer {

namespace {

void netconnection_connect(const fn_call& fn) {
    if (cast_to<as_netconnection>(fn.this_ptr) == nullptr || fn.result == nullptr) return;
    // True takes exactly one argument, and it must be null; connect() without arguments or with an
    // address gives false.
    fn.result->set_bool(fn.nargs == 1 && fn.arg(0).is_null());
}

}  // namespace

as_netconnection::as_netconnection(player* p) : as_object(p) {
    // An ordinary member: scripts may list, replace or delete it.
    set_member("connect", as_value(netconnection_connect));
}

void as_global_netconnection_ctor(const fn_call& fn) {
    gc_ptr<as_netconnection> nc = TU_GC_NEW(as_netconnection, (fn.get_player()));
    if (fn.result) fn.result->set_as_object(nc.get());
}

// fn.result is left untouched, so no stream object is made.
void as_global_netstream_ctor(const fn_call&) { log_error("video requires FFMPEG library\n"); }

}  // namespace swfplayer
