#ifndef ZUZAV_SWFPLAYER_SCRIPT_BUILTINS_AS_NETSTREAM_H
#define ZUZAV_SWFPLAYER_SCRIPT_BUILTINS_AS_NETSTREAM_H

// NetConnection and NetStream exist so that movies written for a full
// player keep running: a connection accepts only connect(null), and a
// stream reports that video is not available. Nothing reaches the
// network.

#include "script/builtins/as_library.h"
#include "script/swfplayer_object.h"

namespace swfplayer {

class as_netconnection : public as_object {
public:
    enum { class_id = AS_NETCONNECTION };
    explicit as_netconnection(player* player);
    bool is(int class_id) const override { return class_id == AS_NETCONNECTION || as_object::is(class_id); }
};

void as_global_netconnection_ctor(const fn_call& fn);
void as_global_netstream_ctor(const fn_call& fn);

}  // namespace swfplayer

#endif
