/*
 * Reads a sprite's nested tag list into per-frame lists of execute tags and serves them back by
 * frame number. read passes each tag to its loader with this sprite as the target; the loader can
 * call back into methods such as add_execute_tag and add_frame_name, which file things under the
 * current loading frame, and a show-frame tag moves that frame on. Character and export lookups go
 * to the owning movie, m_movie_def, while definitions that arrive here are logged and dropped. The
 * sprite owns the tags in its playlist.
 */
#include "reader/swfplayer_sprite_def.h"

#include <cstdio>

#include "base/swfplayer_log.h"
#include "base/work_deadline.h"
#include "reader/shapes/swfplayer_font.h"
#include "reader/shapes/swfplayer_sound.h"
#include "reader/swfplayer_bitmaps.h"
#include "script/swfplayer_abc.h"
#include "script/swfplayer_stream.h"

namespace swfplayer {

namespace {
// Shared by all sprites for frames that are declared but hold no tags, so the const get_playlist
// can return a valid list without growing m_playlist.
const array<execute_tag*> s_empty_sprite_frame;
}

sprite_definition::sprite_definition(player* p, movie_definition_sub* m)
    : movie_definition_sub(p), m_movie_def(m), m_frames_overrun_logged(false) {
    if (m == nullptr) {
        // An empty clip made from code: one frame holding a tag that does nothing.
        m_frame_count = 1;
        m_loading_frame = 1;
        m_playlist.resize(1);
        m_playlist[0].push_back(new execute_tag);
    }
}

sprite_definition::~sprite_definition() {
    // read tests this flag before each tag. The tags are deleted below because add_execute_tag
    // took them over.
    m_break_loading = true;
    for (int f = 0; f < m_playlist.size(); f++)
        for (int i = 0; i < m_playlist[f].size(); i++) delete m_playlist[f][i];
}

void sprite_definition::read(stream* in) {
    // Taken before any inner tag is opened, because after open_tag the same call answers for the
    // inner tag.
    const int end = in->get_tag_end_position();
    set_frame_count(in->read_u16());
    if (get_verbose_parse()) log_msg("  frames = %d\n", m_frame_count);
    // Each tag is charged by its length, as the movie's are.
    int last_tag_bytes = 0;
    while (static_cast<unsigned int>(in->get_position()) < static_cast<unsigned int>(end) && !m_break_loading) {
        // The charge is for the tag just handled, so the first pass charges 0, and reading stops
        // between tags and not in the middle of one.
        if (work_out_of_time_after(last_tag_bytes)) {
            set_out_of_time(nullptr);
            break;
        }
        const int tag_start = in->get_position();
        const int tag_type = in->open_tag();
        const int tag_end = in->get_tag_end_position();
        last_tag_bytes = tag_end - tag_start;
        // A tag header takes at least 2 bytes, so a smaller advance means the data ran out. The
        // second test keeps a tag from reaching past the sprite: if the sprite ends at 130, a tag
        // ending at 130 is accepted and one ending at 140 is damage. Both come before a loader
        // sees the tag.
        if (in->get_position() - tag_start < 2 || tag_end > end) {
            in->close_tag();
            char why[128];
            std::snprintf(why, sizeof why, "a tag at %d inside a sprite ends at %d, past the sprite's end %d",
                          tag_start, tag_end, end);
            set_damaged(why);
            break;
        }
        // Type 1 is ShowFrame; the tags after it belong to the next frame.
        if (tag_type == 1) {
            if (get_verbose_parse()) log_msg("  show_frame (sprite)\n");
            inc_loading_frame();
        } else {
            loader_function lf = nullptr;
            // A type without a loader is logged and passed over by close_tag, so it does not end
            // the sprite.
            if (get_tag_loader(tag_type, &lf)) {
                lf(in, tag_type, this);
            } else
                log_msg("*** sprite no tag loader for type %d\n", tag_type);
        }
        in->close_tag();
        if (m_damaged) break;
        // After close_tag the stream must stand exactly at the tag's end; any other position is
        // treated as data that stops short of the length the tag claims.
        if (in->get_position() != tag_end) {
            set_damaged("the data ends inside a tag of a sprite");
            break;
        }
    }
    if (get_verbose_parse()) log_msg("  -- sprite END --\n");
}

// A clip made without a movie has no version to report and answers 0.
int sprite_definition::get_version() const { return m_movie_def ? m_movie_def->get_version() : 0; }

void sprite_definition::refused(const char* what) const { log_error("sprite_definition: %s\n", what); }

void sprite_definition::visit_imported_movies(import_visitor*) { refused("a sprite imports no movies"); }

int sprite_definition::get_bitmap_info_count() const { return 0; }

bitmap_info* sprite_definition::get_bitmap_info(int) const { return nullptr; }

// With 5 frames declared and tags stored up to frame 1, frame 1 gives its own list, frame 3 the
// shared empty one, and frames 5 and -1 null. The pointer leads into m_playlist, so do not keep it
// while tags are still being added.
const array<execute_tag*>* sprite_definition::get_playlist(int frame) const {
    if (frame < 0 || frame >= m_frame_count) return nullptr;
    return frame < m_playlist.size() ? &m_playlist[frame] : &s_empty_sprite_frame;
}

character_def* sprite_definition::get_exported_resource(const tu_string& name) const {
    return m_movie_def ? m_movie_def->get_exported_resource(name) : nullptr;
}

character_def* sprite_definition::get_character_def(int id) {
    return m_movie_def ? m_movie_def->get_character_def(id) : nullptr;
}

// Looks the label up as a tu_stringi, the key type add_frame_name stores, so both compare names
// alike.
bool sprite_definition::get_labeled_frame(const char* label, int* frame) const {
    return m_named_frames.get(tu_stringi(label), frame);
}

void sprite_definition::add_symbol_class(int, const tu_string&) { refused("SymbolClass inside a sprite is ignored"); }

void sprite_definition::add_scene(int, const tu_string&) { refused("scene data inside a sprite is ignored"); }

void sprite_definition::add_frame_label(int, const tu_string&) { refused("frame label data inside a sprite is ignored"); }

// The gc_ptr holds the object for the length of the call and lets go on return, so one that
// nothing else references is freed and not leaked. The other refused definitions below are
// released the same way.
void sprite_definition::add_abc(const tu_string&, abc_def* abc) {
    gc_ptr<abc_def> drop(abc);
    refused("DoABC inside a sprite is ignored");
}

void sprite_definition::add_character(int, character_def* c) {
    gc_ptr<character_def> drop(c);
    log_error("add_character tag appears in sprite tags!\n");
}

// Takes ownership of e whether it is stored or deleted, so the caller must not use it afterwards.
// Frames count from 0: with 3 declared, tags for frames 0 to 2 are kept and those from frame 3 on
// are dropped, with one log line per sprite.
void sprite_definition::add_execute_tag(execute_tag* e) {
    TU_ASSERT(e);
    const int frame = get_loading_frame();
    if (frame >= m_frame_count) {
        if (!m_frames_overrun_logged) {
            log_error("add_execute_tag: a sprite has more frames than it declares (%d); the tags of frame %d on are "
                      "dropped\n",
                      m_frame_count, frame);
            m_frames_overrun_logged = true;
        }
        delete e;
        return;
    }
    // Grows just far enough for the frame in use, and frames skipped on the way get empty lists:
    // from size 1, a tag for frame 4 makes the size 5.
    if (m_playlist.size() <= frame) m_playlist.resize(frame + 1);
    m_playlist[frame].push_back(e);
}

// The tag is handed over as in add_execute_tag, so refusing it means deleting it here.
void sprite_definition::add_init_action(int, execute_tag* e) {
    delete e;
    log_error("sprite_definition::add_init_action called!  Ignored.\n");
}

// The last use of a name wins: the old entry is erased before the new one is added, so a name
// leads to one frame.
void sprite_definition::add_frame_name(const char* name) {
    const tu_stringi n(name);
    int old_frame = -1;
    if (m_named_frames.get(n, &old_frame)) {
        log_error("add_frame_name(%d, '%s') -- frame name already assigned to frame %d; overriding\n",
                  get_loading_frame(), name, old_frame);
        m_named_frames.erase(n);
    }
    m_named_frames.add(n, get_loading_frame());
}

void sprite_definition::set_jpeg_tables(const std::string&) { refused("JPEGTables inside a sprite is ignored"); }

// Bitmap characters live in the movie, so a sprite made without one answers null.
bitmap_character_def* sprite_definition::get_bitmap_character(int id) {
    return m_movie_def ? m_movie_def->get_bitmap_character(id) : nullptr;
}

void sprite_definition::add_bitmap_character(int, bitmap_character_def* ch) {
    gc_ptr<bitmap_character_def> drop(ch);
    log_error("add_bc appears in sprite tags!\n");
}

void sprite_definition::add_font(int, font* f) {
    gc_ptr<character_def> drop(f);
    refused("a font defined inside a sprite is ignored");
}

void sprite_definition::add_sound_sample(int, sound_sample* sam) {
    gc_ptr<character_def> drop(sam);
    refused("a sound defined inside a sprite is ignored");
}

void sprite_definition::export_resource(const tu_string&, character_def*) { log_error("can't export from sprite\n"); }

void sprite_definition::add_import(const tu_string&, int, const tu_string&) {
    refused("ImportAssets inside a sprite is ignored");
}

void sprite_definition::add_bitmap_info(bitmap_info*) { refused("a sprite keeps no bitmaps"); }

}  // namespace swfplayer
