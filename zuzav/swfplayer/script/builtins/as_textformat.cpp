/*
 * Builds a text format object from positional script arguments by storing each one under the name
 * at the same index of a fixed table. The order of that table is therefore the constructor's
 * signature.
 */
#include "script/builtins/as_textformat.h"

#include "base/swfplayer_log.h"
#include "script/swfplayer_environment.h"
#include "script/swfplayer_player.h"

namespace swfplayer {

const char* const as_global_textformat_ctor_paramnames[13] = {
    "font", "size", "color", "bold", "italic", "underline", "url", "target",
    "align", "leftMargin", "rightMargin", "indent", "leading"};

void as_global_textformat_ctor(const fn_call& fn) {
    player* p = fn.get_player();
    if (p == nullptr || fn.result == nullptr) return;
    gc_ptr<as_textformat> tf = TU_GC_NEW(as_textformat, (p));
    p->set_alive(tf.get());
    const int count = sizeof(as_global_textformat_ctor_paramnames) / sizeof(as_global_textformat_ctor_paramnames[0]);
    if (fn.nargs > count) log_error("TextFormat: %d arguments, the ones past %d are ignored\n", fn.nargs, count);
    // Two arguments fill "font" and "size" and leave the other eleven members unset, so readers
    // can tell a missing setting from a given one.
    for (int i = 0; i < fn.nargs && i < count; i++) tf->set_member(as_global_textformat_ctor_paramnames[i], fn.arg(i));
    fn.result->set_as_object(tf.get());
}

}  // namespace swfplayer
