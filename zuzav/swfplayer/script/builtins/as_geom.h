#ifndef ZUZAV_SWFPLAYER_SCRIPT_BUILTINS_AS_GEOM_H
#define ZUZAV_SWFPLAYER_SCRIPT_BUILTINS_AS_GEOM_H

// The package object flash.geom: the Point, Matrix and ColorTransform
// constructors, and Transform once the runtime installs it.

namespace swfplayer {

class player;
class as_object;

as_object* geom_init(player* p);
// The geom package of the player's global "flash"; null when a script
// replaced it.
as_object* find_geom_package(player* p);

}  // namespace swfplayer

#endif
