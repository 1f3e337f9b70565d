#ifndef ZUZAV_SWFPLAYER_SCRIPT_BUILTINS_AS_LIBRARY_H
#define ZUZAV_SWFPLAYER_SCRIPT_BUILTINS_AS_LIBRARY_H

// The library built-ins the player installs on its global object: the
// broadcaster, Key, Selection, the flash package (geometry and event
// constants), SharedObject, NetConnection and NetStream. The classes
// that need the runtime's characters (Mouse, Color, Transform, Sound,
// MovieClipLoader) are installed by the runtime when it makes a root.

namespace swfplayer {

class player;

// Type ids the library classes answer through is().
enum as_library_classes {
    AS_COLOR = 16,
    AS_SOUND = 17,
    AS_SELECTION = 22,
    AS_POINT = 23,
    AS_MATRIX = 24,
    AS_TRANSFORM = 25,
    AS_COLOR_TRANSFORM = 26,
    AS_NETCONNECTION = 27,
    AS_MCLOADER = 33,
    AS_MOUSE = 36,
    AS_EVENT = 37,
    AS_MOUSE_EVENT = 38,
};

void library_globals_init(player* p);

}  // namespace swfplayer

#endif
