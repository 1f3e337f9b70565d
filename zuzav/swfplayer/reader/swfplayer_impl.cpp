/*
 * Turns the tags of a movie into characters and frame tags, and holds the entry points that load
 * one. ensure_loaders_registered fills the table from tag number to loader; while a movie is read,
 * the loader of a tag takes its fields from the stream and hands the result to the movie or sprite
 * under construction. create_movie opens, reads and registers a movie, and import_loader calls it
 * from inside such a reading, so a shared list of paths stops cycles and deep nesting. The tag
 * objects at the end read themselves once and act on a character later, when a frame runs.
 */
#include "reader/swfplayer_impl.h"

#include <cmath>
#include <cstdio>

#include "base/swfplayer_log.h"
#include "base/tu_file.h"
#include "base/utility.h"
#include "reader/shapes/swfplayer_shape_loaders.h"
#include "reader/swfplayer_bitmaps.h"
#include "reader/swfplayer_filters.h"
#include "reader/swfplayer_movie_def.h"
#include "reader/swfplayer_reader_limits.h"
#include "reader/swfplayer_sprite_def.h"
#include "reader/swfplayer_video_impl.h"
#include "script/swfplayer_abc.h"
#include "script/swfplayer_character.h"
#include "script/swfplayer_function.h"
#include "script/swfplayer_object.h"
#include "script/swfplayer_player.h"
#include "script/swfplayer_stream.h"

namespace swfplayer {

namespace {

bool s_registered = false;
bool s_use_cache_files = false;

// The movies being read right now, outermost first: an import of one of
// them would read it again from inside its own reading.
array<tu_string>& loading_paths() {
    static array<tu_string> paths;
    return paths;
}

array<loader_registrar>& loader_registrars() {
    // Built on first use, so add_loader_registrar works even when it is called during static
    // initialisation.
    static array<loader_registrar> registrars;
    return registrars;
}

// Tells whether n more bytes lie within the open tag. The sum is made in long long, so it cannot
// wrap near the int limit.
bool have(stream* in, int n) { return in->get_position() + static_cast<long long>(n) <= in->get_tag_end_position(); }

// Movie-level tags inside a DefineSprite: logged and skipped.
bool refuse_in_sprite(movie_definition_sub* m, int tag_type, const char* name) {
    // Movies and sprites share the loaders, so those for movie-level tags ask this before they
    // read anything and return when it answers true.
    if (!m->is_sprite()) return false;
    log_error("%s (tag %d) is a movie-level tag; inside a sprite it is skipped\n", name, tag_type);
    return true;
}

// A string of the tag: read up to its terminator or the tag's end.
void read_tag_string(stream* in, tu_string* out) {
    *out = "";
    // A string without a terminator ends at the tag's end, so damaged data gives a shorter string
    // and not one that runs on into the next tag.
    while (in->get_position() < in->get_tag_end_position()) {
        const char c = static_cast<char>(in->read_u8());
        if (c == 0) return;
        *out += c;
    }
}

void end_loader(stream* in, int tag_type, movie_definition_sub*) {
    TU_ASSERT(tag_type == 0);
    if (in->get_position() != in->get_tag_end_position()) {
        log_error("end_loader: the End tag carries %d bytes; they are skipped\n",
                  in->get_tag_end_position() - in->get_position());
    }
}

// Accepts a tag without reading it, so that it counts as one with a loader.
void null_loader(stream*, int, movie_definition_sub*) {}

void define_enable_debugger_loader(stream* in, int tag_type, movie_definition_sub*) {
    TU_ASSERT(tag_type == 58 || tag_type == 64);
    // Tag 64 has two more bytes in front of the password than tag 58. Everything read here is
    // dropped.
    if (tag_type == 64 && have(in, 2)) in->read_u16();
    tu_string password;
    read_tag_string(in, &password);
}

void define_tabindex_loader(stream* in, int tag_type, movie_definition_sub*) {
    TU_ASSERT(tag_type == 66);
    if (!have(in, 4)) return;
    in->read_u16();
    in->read_u16();
}

void define_metadata_loader(stream* in, int tag_type, movie_definition_sub*) {
    TU_ASSERT(tag_type == 77);
    tu_string metadata;
    read_tag_string(in, &metadata);
}

void set_background_color_loader(stream* in, int tag_type, movie_definition_sub* m) {
    TU_ASSERT(tag_type == 9);
    TU_ASSERT(m);
    if (!have(in, 3)) {
        log_error("set_background_color_loader: the tag holds no colour\n");
        return;
    }
    // The tag is handed to m through add_execute_tag and is not deleted here; the same holds for
    // the other tags this file creates with new.
    set_background_color* t = new set_background_color;
    t->read(in);
    if (get_verbose_parse()) log_msg("  set_background_color: (%d %d %d)\n", t->m_color.r, t->m_color.g, t->m_color.b);
    m->add_execute_tag(t);
}

// Reading stops behind the name; what may follow it, such as the named-anchor flag, is ignored.
void frame_label_loader(stream* in, int, movie_definition_sub* m) {
    tu_string name;
    read_tag_string(in, &name);
    m->add_frame_name(name.c_str());
}

// A count of entries, each at least min_bytes long, must fit the tag.
bool count_fits(stream* in, long long count, int min_bytes, const char* what) {
    // count comes from 32 bits but is multiplied in long long: 4294967295 entries of 2 bytes make
    // 8589934590, which no tag holds, and the caller's loop is never entered. Entries may be
    // longer than min_bytes, so passing this test does not promise that the last ones are
    // complete.
    if (count < 0 || count * min_bytes > in->get_tag_end_position() - in->get_position()) {
        log_error("%s: %lld entries do not fit the tag; the tag is skipped\n", what, count);
        return false;
    }
    return true;
}

void define_scene_loader(stream* in, int tag_type, movie_definition_sub* m) {
    TU_ASSERT(tag_type == 86);
    if (refuse_in_sprite(m, tag_type, "DefineSceneAndFrameLabelData")) return;
    if (get_verbose_parse()) log_msg("\n  define_scene_loader\n");
    const unsigned int scenes = in->read_vu32();
    // The smallest entry is two bytes: one for the number and one for the terminator of an empty
    // name.
    if (!count_fits(in, scenes, 2, "define_scene_loader")) return;
    for (unsigned int i = 0; i < scenes; i++) {
        const int offset = static_cast<int>(in->read_vu32());
        tu_string name;
        read_tag_string(in, &name);
        m->add_scene(offset, name);
        if (get_verbose_parse()) log_msg("  scene #%d, name='%s'\n", offset, name.c_str());
    }
    const unsigned int labels = in->read_vu32();
    if (!count_fits(in, labels, 2, "define_scene_loader")) return;
    for (unsigned int i = 0; i < labels; i++) {
        const int frame = static_cast<int>(in->read_vu32());
        tu_string label;
        read_tag_string(in, &label);
        m->add_frame_label(frame, label);
        if (get_verbose_parse()) log_msg("  frame #%d, label='%s'\n", frame, label.c_str());
    }
}

void export_loader(stream* in, int tag_type, movie_definition_sub* m) {
    TU_ASSERT(tag_type == 56);
    if (refuse_in_sprite(m, tag_type, "ExportAssets")) return;
    const int count = in->read_u16();
    if (get_verbose_parse()) log_msg("  export: count = %d\n", count);
    // Three bytes are the smallest entry, a 16-bit id and the terminator of an empty name. A count
    // larger than the tag's content therefore ends the loop early.
    for (int i = 0; i < count && have(in, 3); i++) {
        const int id = in->read_u16();
        tu_string name;
        read_tag_string(in, &name);
        if (get_verbose_parse()) log_msg("  export: id = %d, name = %s\n", id, name.c_str());
        // The lookup happens at once, so an asset must be defined before the tag that exports it.
        // Characters are asked before bitmaps; an id found in both exports the character.
        if (character_def* res = m->get_character_def(id)) {
            m->export_resource(name, res);
        } else if (bitmap_character_def* bc = m->get_bitmap_character(id)) {
            m->export_resource(name, bc);
        } else {
            log_error("export error: don't know how to export resource '%s'\n", name.c_str());
        }
    }
}

void import_loader(stream* in, int tag_type, movie_definition_sub* m) {
    TU_ASSERT(tag_type == 57);
    if (refuse_in_sprite(m, tag_type, "ImportAssets")) return;
    tu_string source_url;
    read_tag_string(in, &source_url);
    if (!have(in, 2)) return;
    const int count = in->read_u16();
    if (get_verbose_parse()) log_msg("  import: source_url = %s, count = %d\n", source_url.c_str(), count);
    player* p = m->get_player();
    if (p == nullptr) return;
    // The source movie is read completely from inside the reading of this one. The url is tried as
    // it stands and then with the working directory in front; no separator is added, so "data/"
    // and "a.swf" give "data/a.swf", while "data" would give "dataa.swf".
    gc_ptr<movie_definition> source = create_movie(p, source_url.c_str());
    if (source.get() == nullptr && p->get_workdir().size() > 0) {
        tu_string path = p->get_workdir();
        path += source_url;
        source = create_movie(p, path.c_str());
    }
    movie_def_impl* def = cast_to<movie_def_impl>(source.get());
    if (def == nullptr) {
        log_error("can't import movie from url %s\n", source_url.c_str());
        return;
    }
    for (int i = 0; i < count && have(in, 3); i++) {
        const int id = in->read_u16();
        tu_string symbol;
        read_tag_string(in, &symbol);
        if (get_verbose_parse()) log_msg("  import: id = %d, name = %s\n", id, symbol.c_str());
        character_def* res = def->get_exported_resource(symbol);
        if (res == nullptr) {
            // A missing symbol costs only its own id; the entries after it are still taken.
            if (get_verbose_action())
                log_msg("import error: resource '%s' is not exported from movie '%s'\n", symbol.c_str(),
                        source_url.c_str());
            continue;
        }
        // The resource is entered under the importing movie's id, which need not be the id it has
        // in its source.
        m->add_character(id, res);
    }
}

void define_file_attribute_loader(stream* in, int tag_type, movie_definition_sub* m) {
    TU_ASSERT(tag_type == 69);
    if (refuse_in_sprite(m, tag_type, "FileAttributes")) return;
    if (!have(in, 1)) return;
    const int flags = in->read_u8();
    // The other three bytes of the attributes are read and dropped; a tag holding just the first
    // byte is accepted.
    if (have(in, 3)) in->read_uint(24);
    // A first byte of 0x88 sets both marks, 0x08 only m_is_as3.
    m->m_is_as3 = (flags & 0x08) ? 1 : 0;
    m->m_is_encrypted = (flags & 0x80) ? 1 : 0;
}

void symbol_class_loader(stream* in, int tag_type, movie_definition_sub* m) {
    TU_ASSERT(tag_type == 76);
    if (refuse_in_sprite(m, tag_type, "SymbolClass")) return;
    movie_def_impl* def = cast_to<movie_def_impl>(m);
    // The order of tags matters here: define_abc_loader must have stored a block earlier, or the
    // whole tag is dropped.
    if (def == nullptr || def->get_abc() == nullptr) {
        log_error("symbol_class_loader: SymbolClass without a DoABC block before it; the tag is skipped\n");
        return;
    }
    const int count = in->read_u16();
    for (int i = 0; i < count && have(in, 3); i++) {
        const int id = in->read_u16();
        tu_string name;
        read_tag_string(in, &name);
        m->add_symbol_class(id, name);
        if (get_verbose_parse()) log_msg("  symbol_class_loader: charid = %d class = '%s'\n", id, name.c_str());
    }
}

void define_abc_loader(stream* in, int tag_type, movie_definition_sub* m) {
    TU_ASSERT(tag_type == 82);
    if (refuse_in_sprite(m, tag_type, "DoABC")) return;
    movie_def_impl* def = cast_to<movie_def_impl>(m);
    if (def && def->get_abc() != nullptr) {
        log_error("define_abc_loader: the movie has an ActionScript 3 block already; the second DoABC is "
                  "skipped\n");
        return;
    }
    if (!have(in, 4)) return;
    // The leading 32-bit word is read only to reach the name.
    in->read_u32();
    tu_string name;
    read_tag_string(in, &name);
    if (get_verbose_parse()) log_msg("\n doABC tag loader, abc_name = '%s'\n", name.c_str());
    gc_ptr<abc_def> abc = TU_GC_NEW(abc_def, (m->get_player()));
    if (!abc->read(in, m->get_player())) {
        log_error("define_abc_loader: the ActionScript 3 block '%s' is refused; the movie goes on without it\n",
                  name.c_str());
        return;
    }
    // The block joins the movie only after it was read successfully. After a refusal get_abc stays
    // null, so a later DoABC tag is still accepted, and a SymbolClass tag that comes before one is
    // skipped.
    m->add_abc(name, abc.get());
}

void sprite_loader(stream* in, int tag_type, movie_definition_sub* m) {
    TU_ASSERT(tag_type == 39);
    if (refuse_in_sprite(m, tag_type, "DefineSprite")) return;
    if (!have(in, 4)) {
        log_error("sprite_loader: the tag is too short for a sprite\n");
        return;
    }
    const int id = in->read_u16();
    if (get_verbose_parse()) log_msg("  sprite\n  char id = %d\n", id);
    gc_ptr<sprite_definition> ch = TU_GC_NEW(sprite_definition, (m->get_player(), m));
    ch->read(in);
    // Trouble inside the sprite is passed up to the enclosing definition, and the sprite gets no
    // id, so nothing can place one that was read halfway. Out of time is asked first and wins when
    // both marks are set.
    if (ch->is_out_of_time()) {
        // The longest text, for id 65535, has 27 characters and fits.
        char where[64];
        std::snprintf(where, sizeof where, "in the tags of sprite %d", id);
        m->set_out_of_time(where);
        return;
    }
    if (ch->is_damaged()) {
        m->set_damaged("a sprite's tags run past its end");
        return;
    }
    m->add_character(id, ch.get());
}

void define_video_loader(stream* in, int tag_type, movie_definition_sub* m) {
    TU_ASSERT(tag_type == 60);
    if (!have(in, 10)) {
        log_error("define_video_loader: the tag is too short\n");
        return;
    }
    const int id = in->read_u16();
    gc_ptr<video_stream_definition> ch = TU_GC_NEW(video_stream_definition, (m->get_player()));
    ch->read(in, tag_type, m);
    m->add_character(id, ch.get());
}

void video_loader(stream* in, int tag_type, movie_definition_sub* m) {
    TU_ASSERT(tag_type == 61);
    if (!have(in, 4)) return;
    const int id = in->read_u16();
    // The frame goes to the definition that define_video_loader stored, so tag 60 must come before
    // the tags 61 that name its id.
    video_stream_definition* ch = cast_to<video_stream_definition>(m->get_character_def(id));
    if (ch == nullptr) {
        log_error("video_loader: stream %d is not a video stream definition; the frame is skipped\n", id);
        return;
    }
    ch->read(in, tag_type, m);
}

void define_csm_textsetting_loader(stream* in, int tag_type, movie_definition_sub* m) {
    TU_ASSERT(tag_type == 74);
    if (!have(in, 2)) return;
    const int id = in->read_u16();
    character_def* ch = m->get_character_def(id);
    if (ch == nullptr) {
        log_error("define_csm_textsetting_loader: no text with id %d; the tag is skipped\n", id);
        return;
    }
    ch->csm_textsetting(in, tag_type);
}

void place_object_2_loader(stream* in, int tag_type, movie_definition_sub* m) {
    TU_ASSERT(tag_type == 4 || tag_type == 26 || tag_type == 70);
    if (get_verbose_parse()) log_msg("  place_object_2\n");
    place_object_2* ch = new place_object_2;
    // A false answer from read does not drop the tag. It joins the frame with the fields found so
    // far, so an object whose filter list cannot be stepped over is still placed.
    ch->read(m->get_player(), in, tag_type, m->get_version());
    m->add_execute_tag(ch);
}

void remove_object_2_loader(stream* in, int tag_type, movie_definition_sub* m) {
    TU_ASSERT(tag_type == 5 || tag_type == 28);
    // Tag 5 holds an id and a depth, four bytes; tag 28 holds only the depth, two bytes.
    if (!have(in, tag_type == 5 ? 4 : 2)) {
        log_error("remove_object_2_loader: the tag is too short\n");
        return;
    }
    remove_object_2* t = new remove_object_2;
    t->read(in, tag_type);
    if (get_verbose_parse()) log_msg("  remove_object_2(%d)\n", t->m_depth);
    m->add_execute_tag(t);
}

void do_action_loader(stream* in, int tag_type, movie_definition_sub* m) {
    TU_ASSERT(tag_type == 12);
    if (get_verbose_parse()) log_msg("tag %d: do_action_loader\n", tag_type);
    if (get_verbose_action()) log_msg("-------------- actions in frame %d\n", m->get_loading_frame());
    do_action* da = new do_action;
    da->read(in);
    m->add_execute_tag(da);
}

void do_init_action_loader(stream* in, int tag_type, movie_definition_sub* m) {
    TU_ASSERT(tag_type == 59);
    if (!have(in, 2)) return;
    const int sprite_id = in->read_u16();
    if (get_verbose_parse()) log_msg("  tag %d: do_init_action_loader\n", tag_type);
    if (get_verbose_action()) log_msg("  -- init actions for sprite %d\n", sprite_id);
    do_action* da = new do_action;
    da->read(in);
    // Unlike the actions of tag 12, these go to the init actions together with the sprite id and
    // not into the playlist.
    m->add_init_action(sprite_id, da);
}

}  // namespace

// Passing false makes the next ensure_loaders_registered fill the table again, registrars
// included.
void set_s_registered(bool registered) { s_registered = registered; }

void set_use_cache_files(bool use) { s_use_cache_files = use; }

void ensure_loaders_registered() {
    if (s_registered) return;
    // Set before the table is filled, so a nested call returns at once instead of starting over.
    s_registered = true;
    // The text and button loaders join the table with their definitions;
    // until then those tags are skipped as tags without a loader.
    register_tag_loader(0, end_loader);
    register_tag_loader(4, place_object_2_loader);
    register_tag_loader(5, remove_object_2_loader);
    register_tag_loader(6, define_bits_jpeg_loader);
    register_tag_loader(8, jpeg_tables_loader);
    register_tag_loader(9, set_background_color_loader);
    register_tag_loader(12, do_action_loader);
    register_tag_loader(20, define_bits_lossless_2_loader);
    register_tag_loader(21, define_bits_jpeg2_loader);
    register_tag_loader(24, null_loader);
    register_tag_loader(26, place_object_2_loader);
    register_tag_loader(28, remove_object_2_loader);
    register_tag_loader(35, define_bits_jpeg3_loader);
    register_tag_loader(36, define_bits_lossless_2_loader);
    register_tag_loader(39, sprite_loader);
    register_tag_loader(43, frame_label_loader);
    register_tag_loader(56, export_loader);
    register_tag_loader(57, import_loader);
    register_tag_loader(58, define_enable_debugger_loader);
    register_tag_loader(59, do_init_action_loader);
    register_tag_loader(60, define_video_loader);
    register_tag_loader(61, video_loader);
    register_tag_loader(64, define_enable_debugger_loader);
    register_tag_loader(66, define_tabindex_loader);
    register_tag_loader(69, define_file_attribute_loader);
    register_tag_loader(70, place_object_2_loader);
    register_tag_loader(74, define_csm_textsetting_loader);
    register_tag_loader(76, symbol_class_loader);
    register_tag_loader(77, define_metadata_loader);
    register_tag_loader(82, define_abc_loader);
    register_tag_loader(86, define_scene_loader);
    register_tag_loader(99, define_bits_etc_loader);
    register_content_loaders();
    // The registrars run behind the built-in entries, in the order they were added.
    for (int i = 0; i < loader_registrars().size(); i++) loader_registrars()[i]();
}

// Before the table is filled a registrar just waits in the list; afterwards it also runs at once,
// so a late addition still takes effect. Null and a function already listed are ignored.
void add_loader_registrar(loader_registrar registrar) {
    if (registrar == nullptr) return;
    array<loader_registrar>& registrars = loader_registrars();
    for (int i = 0; i < registrars.size(); i++) {
        if (registrars[i] == registrar) return;
    }
    registrars.push_back(registrar);
    if (s_registered) registrar();
}

void execute_actions(as_environment* env, const array<action_buffer*>& actions) {
    for (int i = 0; i < actions.size(); i++) actions[i]->execute(env);
}

// For callers that do not need the reason of a refusal.
gc_ptr<movie_definition> create_movie(player* p, const char* filename) {
    std::string why;
    return create_movie(p, filename, &why);
}

// Answers the movie the player holds under this name or reads it from its file. The reason is
// written when the file cannot be opened or read; the other null answers leave *why as it was, so
// the caller has to give it a start value.
gc_ptr<movie_definition> create_movie(player* p, const char* filename, std::string* why) {
    TU_ASSERT(filename);
    // A hit ends the call even when the definition is not a movie; the answer is then null.
    if (character_def* def = p->get_chardef(filename)) return cast_to<movie_definition_sub>(def);
    if (s_opener_function == nullptr) {
        log_error("error: no file opener function; can't create movie.\tSee swfplayer::register_file_opener_callback\n");
        return nullptr;
    }
    array<tu_string>& loading = loading_paths();
    // Paths are compared as text, exactly as they were passed in.
    for (int i = 0; i < loading.size(); i++) {
        if (loading[i] == filename) {
            log_error("create_movie: '%s' imports itself; the import is refused\n", filename);
            return nullptr;
        }
    }
    // The size counts the movies being read above this one. With a limit of 3, sizes 0, 1 and 2
    // pass and a fourth nested movie is refused.
    if (loading.size() >= get_reader_limits().import_depth_limit) {
        log_error("create_movie: '%s' is imported %d movies deep, over the limit; the import is refused\n", filename,
                  loading.size());
        return nullptr;
    }
    tu_file* in = s_opener_function(filename);
    if (in == nullptr) {
        log_error("failed to open '%s'; can't create movie.\n", filename);
        *why = "it could not be opened";
        return nullptr;
    }
    if (in->get_error() != tu_file::TU_FILE_NO_ERROR) {
        log_error("error: file opener can't open '%s'\n", filename);
        *why = "it could not be opened";
        // On this path the file was never handed to a definition, so it is deleted here. After
        // def->read(in) this function does not touch it again.
        delete in;
        return nullptr;
    }
    ensure_loaders_registered();
    gc_ptr<movie_def_impl> def =
        TU_GC_NEW(movie_def_impl, (p, movie_def_impl::DO_LOAD_BITMAPS, movie_def_impl::DO_LOAD_FONT_SHAPES));
    // The path stays listed just while read runs and is popped before the result is judged, so
    // success and failure both leave the list balanced.
    loading.push_back(tu_string(filename));
    const bool ok = def->read(in);
    loading.pop_back();
    if (!ok) {
        log_error("error: file opener can't open '%s' [fomat err]\n", filename);
        *why = def->refusal().empty() ? "it could not be read as a movie" : def->refusal();
        return nullptr;
    }
    // Registered only after a successful read: a movie that failed is opened afresh on the next
    // request, and an import cycle cannot pick up a definition that is still half read.
    p->add_chardef(filename, def.get());
    if (s_use_cache_files) {
        // "a.swf" looks for "a.swf.gsc". The cache is optional: without a usable file the movie
        // stays as it was read.
        tu_string cache_name(filename);
        cache_name += ".gsc";
        tu_file* cache = s_opener_function(cache_name.c_str());
        if (cache && cache->get_error() == tu_file::TU_FILE_NO_ERROR) {
            def->input_cached_data(cache);
        } else if (get_verbose_parse()) {
            log_msg("note: couldn't open cache file '%s'\n", cache_name.c_str());
        }
        delete cache;
    }
    return def.get();
}

// place_object_2

namespace {

// Turns bit n of a clip event flag word into the event id at index n, so the order of the codes is
// fixed by the file format: bit 0 is LOAD, bit 17 KEY_PRESS and bit 18 CONSTRUCT.
struct clip_event_table {
    event_id ids[19];
    clip_event_table() {
        const event_id::id_code codes[19] = {
            event_id::LOAD,        event_id::ENTER_FRAME, event_id::UNLOAD,   event_id::MOUSE_MOVE,
            event_id::MOUSE_DOWN,  event_id::MOUSE_UP,    event_id::KEY_DOWN, event_id::KEY_UP,
            event_id::DATA,        event_id::INITIALIZE,  event_id::PRESS,    event_id::RELEASE,
            event_id::RELEASE_OUTSIDE, event_id::ROLL_OVER, event_id::ROLL_OUT, event_id::DRAG_OVER,
            event_id::DRAG_OUT,    event_id::KEY_PRESS,   event_id::CONSTRUCT,
        };
        for (int i = 0; i < 19; i++) {
            ids[i] = event_id();
            ids[i].m_id = static_cast<unsigned char>(codes[i]);
        }
        // Only a start value: read_actions puts the record's key code into its own copy of this
        // entry.
        ids[17].m_key_code = 17;
    }
};

const clip_event_table& clip_events() {
    static const clip_event_table table;
    return table;
}

}  // namespace

place_object_2::place_object_2()
    : m_tag_type(0),
      m_ratio(0),
      m_has_matrix(false),
      m_has_cxform(false),
      m_depth(0),
      m_character_id(0),
      m_clip_depth(0),
      m_blend_mode(0),
      m_place_type(PLACE) {}

place_object_2::~place_object_2() {
    // read_actions allocates the events and this tag owns them.
    for (int i = 0; i < m_event_handlers.size(); i++) delete m_event_handlers[i];
    m_event_handlers.clear();
}

// Reads one of two layouts. Tag 4 has fixed fields and returns early, with both has flags false
// and the place type PLACE; tags 26 and 70 begin with flags that tell which fields follow. False
// means the tag was not read to its end; fields set before that keep their values.
bool place_object_2::read(player* p, stream* in, int tag_type, int movie_version) {
    const bool verbose = get_verbose_parse();
    m_tag_type = tag_type;
    if (tag_type == 4) {
        if (!have(in, 4)) return false;
        m_character_id = in->read_u16();
        m_depth = in->read_u16();
        m_matrix.read(in);
        if (verbose) {
            log_msg("  char_id = %d\n  depth = %d\n  mat = \n", m_character_id, m_depth);
            m_matrix.print();
        }
        // This layout has no flag for the colour transform: bytes left behind the matrix mean that
        // there is one.
        if (in->get_position() < in->get_tag_end_position()) {
            m_color_transform.read_rgb(in);
            if (verbose) {
                log_msg("  cxform:\n");
                m_color_transform.print();
            }
        }
        return true;
    }
    in->align();
    // One byte of flags and two of depth; tag 70 has a second byte of flags.
    if (!have(in, tag_type == 70 ? 4 : 3)) return false;
    // The bits come from the high end of the byte, so the order of these reads is the format. A
    // byte of 0x06 sets has_matrix and has_char and gives a PLACE; 0x05 sets has_matrix and
    // flag_move and gives a MOVE; 0x07 gives a REPLACE.
    const bool has_actions = in->read_bool();
    const bool has_clip_depth = in->read_bool();
    const bool has_name = in->read_bool();
    const bool has_ratio = in->read_bool();
    const bool has_cxform = in->read_bool();
    const bool has_matrix = in->read_bool();
    const bool has_char = in->read_bool();
    const bool flag_move = in->read_bool();
    bool has_image = false;
    bool has_class_name = false;
    bool has_blend_mode = false;
    bool has_filter_list = false;
    bool has_cache_as_bitmap = false;
    if (tag_type == 70) {
        in->read_uint(3);
        has_image = in->read_bool();
        has_class_name = in->read_bool();
        has_cache_as_bitmap = in->read_bool();
        has_blend_mode = in->read_bool();
        has_filter_list = in->read_bool();
    }
    m_depth = in->read_u16();
    if (verbose) log_msg("  depth = %d\n", m_depth);
    // The class name comes before the character id; it names an
    // ActionScript 3 class the player does not bind here, but it is read
    // so that the fields after it are found.
    if (has_class_name || (has_image && has_char)) {
        tu_string class_name;
        read_tag_string(in, &class_name);
    }
    if (has_char) {
        m_character_id = in->read_u16();
        if (verbose) log_msg("  char id = %d\n", m_character_id);
    }
    if (has_matrix) {
        m_has_matrix = true;
        m_matrix.read(in);
        if (verbose) {
            log_msg("  mat:\n");
            m_matrix.print();
        }
    }
    if (has_cxform) {
        m_has_cxform = true;
        m_color_transform.read_rgba(in);
        if (verbose) {
            log_msg("  cxform:\n");
            m_color_transform.print();
        }
    }
    if (has_ratio) {
        // Maps 0 to 65535 onto 0 to 1.
        m_ratio = static_cast<float>(in->read_u16()) / 65535.0f;
        if (verbose) log_msg("  ratio: %f\n", m_ratio);
    }
    if (has_name) {
        read_tag_string(in, &m_name);
        if (verbose) log_msg("  name = %s\n", m_name.c_str());
    }
    if (has_clip_depth) {
        m_clip_depth = in->read_u16();
        if (verbose) log_msg("  clip_depth = %d\n", m_clip_depth);
    }
    // When the filter list cannot be stepped over, the position of the later fields is unknown, so
    // blend mode, cache byte and actions keep their defaults. The place type comes from flags read
    // earlier and is set in either case.
    bool complete = true;
    if (has_filter_list) complete = read_filter_list(in);
    if (complete && has_blend_mode) m_blend_mode = in->read_u8();
    // Read only to reach the actions behind it.
    if (complete && has_cache_as_bitmap) in->read_u8();
    if (complete && has_actions) read_actions(p, in, movie_version);
    // Both flags together mean REPLACE and the move flag alone MOVE; what remains, has_char alone
    // or neither flag, is a PLACE.
    if (has_char && flag_move) m_place_type = REPLACE;
    else if (flag_move) m_place_type = MOVE;
    else m_place_type = PLACE;
    return complete;
}

void place_object_2::read_actions(player* p, stream* in, int movie_version) {
    // Flag words have four bytes from version 6 on and two before. An older movie can therefore
    // set bits 0 to 15 only, and key press and construct do not occur in it.
    const bool wide = movie_version >= 6;
    const int flags_bytes = wide ? 4 : 2;
    if (!have(in, 2 + flags_bytes)) return;
    in->read_u16();
    const unsigned int all_flags = wide ? in->read_u32() : in->read_u16();
    if (get_verbose_parse()) log_msg("  actions: flags = 0x%X\n", all_flags);
    // A zero flag word ends the list. A record that is cut short or does not add up ends it too,
    // and the handlers collected before it stay.
    for (;;) {
        in->align();
        if (!have(in, flags_bytes)) return;
        const unsigned int flags = wide ? in->read_u32() : in->read_u16();
        if (flags == 0) return;
        if (!have(in, 4)) return;
        int event_length = static_cast<int>(in->read_u32());
        unsigned char key_code = 0;
        // This is bit 17, the key press. Its key byte stands in front of the actions and is
        // counted in the record's length, so a length of 21 leaves 20 bytes of actions.
        if (flags & 0x20000) {
            if (!have(in, 1)) return;
            key_code = in->read_u8();
            event_length--;
        }
        const int start = in->get_position();
        action_buffer* ab = new action_buffer;
        ab->read(in);
        const int got = in->get_position() - start;
        // The actions are read up to their own end, and the length serves as a check. When the two
        // disagree, the start of the next record is uncertain and reading stops.
        if (ab->get_length() != event_length || got != event_length) {
            log_error("swf_event::read(), event_length = %d, but read %d\n", event_length, got);
            delete ab;
            return;
        }
        if (flags >= 0x80001) log_error("swf_event::read() -- unknown event type received, flags = 0x%x\n", flags);
        // One record can serve several events, and each set bit gets its own swf_event and
        // function over the same actions: flags of 0x3 give a LOAD and an ENTER_FRAME handler.
        for (int bit = 0; bit < 19; bit++) {
            if (!(flags & (1u << bit))) continue;
            swf_event* ev = new swf_event;
            ev->m_event = clip_events().ids[bit];
            if (bit == 17) ev->m_event.m_key_code = key_code;
            gc_ptr<as_s_function> fn = TU_GC_NEW(as_s_function, (p, ab, 0, array<with_stack_entry>()));
            fn->set_length(ab->get_length());
            ev->m_method = as_value(fn.get());
            m_event_handlers.push_back(ev);
        }
        delete ab;  // every function keeps its own copy sharing the bytes
    }
}

void place_object_2::execute(character* m) {
    unsigned char blend = m_blend_mode;
    // Blend mode 0 counts as not set: with 0 in the tag and 3 on m, PLACE and MOVE pass on 3.
    if (blend == 0 && m->get_blend_mode() != 0) blend = m->get_blend_mode();
    switch (m_place_type) {
        case PLACE:
            m->add_display_object(static_cast<unsigned short>(m_character_id), m_name, m_event_handlers, m_depth,
                                  m_tag_type != 4, m_color_transform, m_matrix, m_ratio,
                                  static_cast<unsigned short>(m_clip_depth), blend);
            break;
        case MOVE:
            m->move_display_object(m_depth, m_has_cxform, m_color_transform, m_has_matrix, m_matrix, m_ratio,
                                   static_cast<unsigned short>(m_clip_depth), blend);
            break;
        case REPLACE:
            m->replace_display_object(static_cast<unsigned short>(m_character_id), m_name.c_str(), m_depth,
                                      m_has_cxform, m_color_transform, m_has_matrix, m_matrix, m_ratio,
                                      static_cast<unsigned short>(m_clip_depth), m_blend_mode);
            break;
    }
}

void place_object_2::execute_state_reverse(character* m, int frame) {
    switch (m_place_type) {
        case PLACE: m->remove_display_object(m_depth, m_character_id); break;
        case MOVE:
            m->move_display_object(m_depth, m_has_cxform, m_color_transform, m_has_matrix, m_matrix, m_ratio,
                                   static_cast<unsigned short>(m_clip_depth), m->get_blend_mode());
            break;
        case REPLACE: {
            // This tag does not know what it displaced, so the earlier tag that filled the depth
            // is searched for and run again.
            execute_tag* last = m->find_previous_replace_or_add_tag(frame, m_depth, -1);
            if (last) last->execute_state(m);
            else log_error("reverse REPLACE can't find previous replace or add tag(%d, %d)\n", frame, m_depth);
            break;
        }
    }
}

unsigned int place_object_2::get_depth_id_of_replace_or_add_tag() const {
    // A move fills no depth and answers all ones. Otherwise the depth is in the high 16 bits and
    // the id in the low ones: tag 4 with depth 2 and id 5 gives 0x00020005. Tags 26 and 70 put
    // 0xFFFF in place of the id, so depth 2 gives 0x0002FFFF.
    if (m_place_type == MOVE) return static_cast<unsigned int>(-1);
    const unsigned int id = m_tag_type == 4 ? (static_cast<unsigned int>(m_character_id) & 0xFFFF) : 0xFFFF;
    return (static_cast<unsigned int>(m_depth) << 16) | id;
}

void remove_object_2::read(stream* in, int tag_type) {
    // The id stands before the depth in tag 5; for tag 28 m_id keeps its initial value.
    if (tag_type == 5) m_id = in->read_u16();
    m_depth = in->read_u16();
}

void remove_object_2::execute(character* m) { m->remove_display_object(m_depth, m_id); }

void remove_object_2::execute_state_reverse(character* m, int frame) {
    // Going backwards, the removed object has to return, so the tag that put it at this depth is
    // searched for and run again.
    execute_tag* last = m->find_previous_replace_or_add_tag(frame, m_depth, m_id);
    if (last) last->execute_state(m);
    else log_error("reverse REMOVE can't find previous replace or add tag(%d, %d)\n", frame, m_depth);
}

void set_background_color::read(stream* in) { m_color.read_rgb(in); }

void set_background_color::execute(character* m) {
    const float alpha = m->get_background_alpha() * 255.0f;
    // The tag holds no alpha, so it is taken from m each time the tag runs. An alpha of 0.5 gives
    // 127.5 and is rounded to 128. The float is clamped before the cast because converting a value
    // outside int's range is undefined.
    m_color.a = static_cast<unsigned char>(iclamp(static_cast<int>(std::floor(fclamp(alpha, 0.0f, 255.0f) + 0.5f)), 0, 255));
    m->set_background_color(m_color);
}

// Nothing runs here: m gets the address of the buffer inside this tag, so the tag must live as
// long as m uses it.
void do_action::execute(character* m) { m->add_action_buffer(&m_buf); }

}  // namespace swfplayer
