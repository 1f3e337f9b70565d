#ifndef ZUZAV_SWFPLAYER_SWFPLAYER_AS_CLASSES_AS_FLASH_H
#define ZUZAV_SWFPLAYER_SWFPLAYER_AS_CLASSES_AS_FLASH_H

// The package object "flash" and its "geom" package: flash.geom holds
// the Point, Matrix, ColorTransform and (once the runtime installs it)
// Transform constructors; flash.Events the event-name constants.

namespace swfplayer {

class player;
class as_object;

as_object* flash_init(player* p);
as_object* geom_init(player* p);
// The geom package of the player's global "flash"; null when a script
// replaced it.
as_object* find_geom_package(player* p);

}  // namespace swfplayer

#endif
