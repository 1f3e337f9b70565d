#ifndef ZUZAV_SWFPLAYER_RUNTIME_BUILTINS_AS_RUNTIME_GLOBALS_H
#define ZUZAV_SWFPLAYER_RUNTIME_BUILTINS_AS_RUNTIME_GLOBALS_H

// The library built-ins that work on the runtime's characters and root:
// Mouse, Color, Sound, MovieClipLoader and flash.geom.Transform. The
// runtime installs them when it makes a root; a global a script has
// already replaced is left as it is.

namespace swfplayer {

class player;

void runtime_globals_init(player* p);

}  // namespace swfplayer

#endif
