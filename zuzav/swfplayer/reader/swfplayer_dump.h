#ifndef ZUZAV_SWFPLAYER_READER_SWFPLAYER_DUMP_H
#define ZUZAV_SWFPLAYER_READER_SWFPLAYER_DUMP_H

// A readable account of a movie as the player's reader loads it: header,
// dictionary, frame lists, labels, the ActionScript 3 block and every
// log line of the loading. The dump tool prints it; the reader's
// expected-output tests compare it.

#include <string>

namespace swfplayer {

class player;

// Loads `path` through create_movie with a recording render handler
// installed (so bitmaps show their decoded pixels) and the log captured.
// `name` is the file name printed in the first line.
std::string dump_movie(player* p, const char* path, const char* name);

}  // namespace swfplayer

#endif
