#ifndef ZUZAV_SWFPLAYER_SCRIPT_BUILTINS_AS_FLASH_H
#define ZUZAV_SWFPLAYER_SCRIPT_BUILTINS_AS_FLASH_H

// The package object "flash": flash.geom (as_geom) and flash.Events, the
// event-name constants.

namespace swfplayer {

class player;
class as_object;

as_object* flash_init(player* p);

}  // namespace swfplayer

#endif
