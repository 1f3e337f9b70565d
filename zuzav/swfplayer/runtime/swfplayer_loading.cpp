/*
 * Turns a file name given by a movie into content that takes the place of a clip. load_file joins
 * the name to the player's working directory, sorts it by prefix or ending, and resolves it
 * against the load roots before opening it. A movie file is parsed into a definition, while an
 * image is wrapped in a one-frame movie, so both end in replace_me. The roots are one list shared
 * by the whole process, and the host has to fill it before the first load.
 */
#include "runtime/swfplayer_loading.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "base/image.h"
#include "base/swfplayer_log.h"
#include "base/tu_file.h"
#include "base/utf8.h"
#include "reader/shapes/swfplayer_shape.h"
#include "reader/swfplayer_bitmaps.h"
#include "reader/swfplayer_impl.h"
#include "reader/swfplayer_movie_def.h"
#include "reader/swfplayer_render.h"
#include "runtime/swfplayer_display_character.h"
#include "runtime/swfplayer_sprite.h"
#include "script/swfplayer_player.h"

namespace fs = std::filesystem;

namespace swfplayer {

namespace {

// A function-local static is built on first use, so the list exists even if a caller reaches it
// during static initialisation.
array<tu_string>& load_roots() {
    static array<tu_string> roots;
    return roots;
}

// If s ends before the prefix does, its zero byte stops the loop with false. The casts matter
// because tolower is undefined for negative char values.
bool starts_with_nocase(const char* s, const char* prefix) {
    for (; *prefix; s++, prefix++) {
        if (*s == 0 || tolower(static_cast<unsigned char>(*s)) != tolower(static_cast<unsigned char>(*prefix))) {
            return false;
        }
    }
    return true;
}

// Whether path lies inside root (both canonical).
bool inside(const fs::path& path, const fs::path& root) {
    // Comparing whole components keeps /data/app2 out of /data/app, since app2 differs from app; a
    // plain text prefix test would accept it. A path equal to the root counts as inside.
    auto r = root.begin();
    auto p = path.begin();
    for (; r != root.end(); ++r, ++p) {
        if (r->empty() && std::next(r) == root.end()) break;  // a trailing separator
        if (p == path.end() || *p != *r) return false;
    }
    return true;
}

bool canonical_inside_roots(const fs::path& candidate, tu_string* resolved) {
    std::error_code ec;
    if (!fs::is_regular_file(candidate, ec)) return false;
    // canonical follows links and removes dot-dot parts, so the place a link points to is what
    // gets compared with the roots. That real path is also what the caller receives.
    const fs::path real = fs::canonical(candidate, ec);
    if (ec) return false;
    for (int i = 0; i < load_roots().size(); i++) {
        const fs::path root = fs::weakly_canonical(fs::path(load_roots()[i].c_str()), ec);
        // A root that can't be resolved is skipped, and the remaining roots still get their turn.
        if (ec) continue;
        if (inside(real, root)) {
            *resolved = real.string().c_str();
            return true;
        }
    }
    return false;
}

}  // namespace

int get_file_type(const char* name) {
    if (name == nullptr || std::strlen(name) < 5) return 0;
    // Tested before the ending, so a web address that ends in .swf yields 5 and not 1.
    if (starts_with_nocase(name, "http://")) return 5;
    // The last four characters, counted in characters of the UTF-8 text.
    const tu_string text(name);
    const int chars = text.utf8_length();
    const tu_string tail = text.utf8_substring(chars - 4, chars);
    const tu_stringi ext(tail);
    if (ext == ".swf" || ext == ".qja" || ext == ".qjr") return 1;
    if (ext == ".jpg" || ext == ".qjd") return 2;
    if (ext == ".3ds") return 3;
    if (ext == ".txt") return 4;
    // load_file does not stop on 0: an unrecognised ending goes on to the image reader.
    return 0;
}

tu_string get_full_url(const tu_string& workdir, const char* url) {
    // url must not be null here; load_file checks that before calling.
    const int n = static_cast<int>(std::strlen(url));
    if ((n >= 2 && url[1] == ':') || (n >= 1 && url[0] == '/') || starts_with_nocase(url, "http://")) {
        return tu_string(url);
    }
    // No separator is added, so workdir has to end with one: "/data/" and "a.swf" give
    // "/data/a.swf".
    tu_string full = workdir;
    full += url;
    return full;
}

void set_load_roots(const array<tu_string>& roots) { load_roots() = roots; }
const array<tu_string>& get_load_roots() { return load_roots(); }

bool resolve_load_path(const char* name, tu_string* resolved) {
    if (name == nullptr || name[0] == 0 || load_roots().size() == 0) return false;
    const fs::path path(name);
    if (path.is_absolute()) return canonical_inside_roots(path, resolved);
    // The first root that holds the file wins, so the list order decides when two roots contain
    // the same name.
    for (int i = 0; i < load_roots().size(); i++) {
        if (canonical_inside_roots(fs::path(load_roots()[i].c_str()) / path, resolved)) return true;
    }
    return false;
}

character* display_character::load_file(const char* url, int /*method*/) {
    // Removing or replacing this clip can drop the last outside reference to it, so it is held
    // until the method returns.
    gc_ptr<display_character> hold(this);
    player* p = get_player();
    if (p == nullptr) return nullptr;
    if (url == nullptr || url[0] == 0) {
        // An empty url means unload. A clip inside a sprite is taken off that sprite's display
        // list, while a clip without a parent empties its own list instead.
        sprite_instance* parent = cast_to<sprite_instance>(get_parent());
        if (parent) {
            parent->remove_display_object(static_cast<character*>(this));
        } else if (get_parent() == nullptr) {
            clear_display_objects();
        }
        return nullptr;
    }
    const tu_string full = get_full_url(p->get_workdir(), url);
    log_msg("load_file: target %s \n", full.c_str());
    const int kind = get_file_type(full.c_str());
    // URLs and 3DS models are turned away here, before the file system is asked about the name.
    if (kind == 5) {
        log_error("load_file: %s is a URL; nothing is fetched\n", full.c_str());
        return nullptr;
    }
    if (kind == 3) {
        log_error("swfplayer is not linked to lib3ds -- can't load 3DS file\n");
        return nullptr;
    }
    tu_string path;
    if (!resolve_load_path(full.c_str(), &path)) {
        log_error("load_file: '%s' is not a file inside the movie's roots; refused\n", full.c_str());
        return nullptr;
    }
    if (kind == 1) {
        gc_ptr<movie_definition> def = create_movie(p, path.c_str());
        // A movie without frames has nothing to show, so the present clip stays in place.
        if (def.get() == nullptr || def->get_frame_count() <= 0) return nullptr;
        return replace_me(def.get());
    }
    if (kind == 4) {
        // Variables files are read through the same opener and then
        // dropped: loading variables is not supported.
        if (s_opener_function == nullptr) return nullptr;
        tu_file* in = s_opener_function(path.c_str());
        if (in == nullptr) return nullptr;
        // The content is read in pieces only to count its bytes; the total decides whether the
        // message is logged.
        char buf[4096];
        int total = 0;
        if (in->get_error() == 0) {
            int got = 0;
            while ((got = in->read_bytes(buf, sizeof buf)) > 0) total += got;
        }
        delete in;
        if (total > 0) log_error("Compile swfplayer with TU_ENABLE_NETWORK=1 to use loadVariable() function");
        return nullptr;
    }
    // Anything else is read as an image (JPEG), and only from the file
    // the lookup found.
    image::rgb* im = image::read_image(path.c_str());
    if (im == nullptr) {
        log_msg("load_file: target %s failed[2]\n", full.c_str());
        return nullptr;
    }
    // The image's pixels stay with the movie while a clip shows it.
    const long long image_bytes = static_cast<long long>(im->m_pitch) * im->m_height;
    // The size is pitch times rows, widened before multiplying so that large images don't overflow
    // an int: 1024 bytes by 512 rows is 524288. If the player refuses the amount, im still belongs
    // to this function and is freed.
    if (!p->heap_changed(image_bytes, "loading an image")) {
        delete im;
        return nullptr;
    }
    gc_ptr<bitmap_info> bi = render::create_bitmap_info_rgb(im);
    // Freed whether or not the bitmap info was made; from here on only bi is used.
    delete im;
    if (bi.get() == nullptr) {
        log_msg("load_file: target %s failed[1]\n", full.c_str());
        return nullptr;
    }
    gc_ptr<movie_def_impl> def = create_bitmap_movie(p, bi.get());
    // Passes the same byte count that heap_changed was given above.
    p->add_chardef(path.c_str(), def.get(), image_bytes);
    return replace_me(def.get());
}

gc_ptr<movie_def_impl> create_bitmap_movie(player* p, bitmap_info* bi) {
    gc_ptr<movie_def_impl> def = TU_GC_NEW(movie_def_impl, (p));
    def->set_frame_count(1);
    gc_ptr<bitmap_character> bitmap = TU_GC_NEW(bitmap_character, (def.get(), bi));
    def->add_bitmap_character(1, bitmap.get());
    gc_ptr<shape_character_def> shape = TU_GC_NEW(shape_character_def, (p, bitmap.get()));
    def->add_character(2, shape.get());
    // Allocated with plain new and handed to the definition through add_execute_tag; it is not
    // deleted here.
    place_object_2* place = new place_object_2;
    place->m_place_type = place_object_2::PLACE;
    place->m_depth = 1;
    place->m_character_id = 2;
    place->m_tag_type = 0;
    place->m_has_matrix = true;
    def->add_execute_tag(place);
    return def;
}

}  // namespace swfplayer
