#ifndef ZUZAV_SWFPLAYER_RUNTIME_SWFPLAYER_LOADING_H
#define ZUZAV_SWFPLAYER_RUNTIME_SWFPLAYER_LOADING_H

// Loading a file that a movie names into a target clip (loadMovie,
// unloadMovie, the get-url actions). Names are input: every file a movie
// names must resolve inside the roots the host fixed (the package, the
// bundle, the writable folder). A relative name found in none of them
// is refused, never opened relative to the process's working folder,
// and URLs are never fetched.

#include "base/container.h"
#include "base/ref_counted.h"

namespace swfplayer {

class player;
class bitmap_info;
class movie_def_impl;

// 0 not recognised, 1 SWF movie, 2 JPEG image, 3 3DS model, 4 text, 5 URL.
int get_file_type(const char* name);
// The url unchanged when it is absolute or a URL, else the working
// directory followed by it.
tu_string get_full_url(const tu_string& workdir, const char* url);

// The folders loaded files must lie in (already resolved, absolute).
// With none set, every load is refused.
void set_load_roots(const array<tu_string>& roots);
const array<tu_string>& get_load_roots();
// The real path of a file inside one of the roots: an absolute name is
// checked as it is, a relative one is looked for in each root in order.
// False (nothing written) when the file is outside every root or found
// in none.
bool resolve_load_path(const char* name, tu_string* resolved);

// A one-frame movie that shows one bitmap: bitmap character 1, a shape
// filled with it as character 2, placed at depth 1 with the identity
// matrix. Images loaded into clips become such movies.
gc_ptr<movie_def_impl> create_bitmap_movie(player* p, bitmap_info* bi);

}  // namespace swfplayer

#endif
