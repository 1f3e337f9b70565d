/*
 * Registers the library built-ins on the player under the names scripts use. Most entries are the
 * results of init functions called here, once per call of library_globals_init. NetConnection and
 * NetStream are registered as native functions instead, so their work happens only when a script
 * calls them.
 */
#include "script/builtins/as_library.h"

#include "script/builtins/as_broadcaster.h"
#include "script/builtins/as_flash.h"
#include "script/builtins/as_key.h"
#include "script/builtins/as_netstream.h"
#include "script/builtins/as_selection.h"
#include "script/builtins/as_sharedobject.h"
#include "script/swfplayer_player.h"

namespace swfplayer {

void library_globals_init(player* p) {
    p->register_builtin_member("AsBroadcaster", as_value(broadcaster_init(p)));
    p->register_builtin_member("Key", as_value(key_init(p)));
    p->register_builtin_member("Selection", as_value(selection_init(p)));
    p->register_builtin_member("flash", as_value(flash_init(p)));
    p->register_builtin_member("SharedObject", as_value(sharedobject_init(p)));
    p->register_builtin_member("NetConnection", as_value(as_global_netconnection_ctor));
    p->register_builtin_member("NetStream", as_value(as_global_netstream_ctor));
}

}  // namespace swfplayer
