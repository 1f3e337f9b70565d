/*
 * Reads a movie's header and tags into an in-memory definition and answers lookups on it
 * afterwards. read_head checks the header and inflates a compressed body; read_tags then walks the
 * tags, passing each loader this definition to fill through the add_ methods. A show-frame tag
 * moves the loading frame on, and that number decides where frame tags, init actions and frame
 * names are filed. Damage or a spent budget sets flags that end the loop and make read return
 * false. Once reading ends the stream is released, so a reload opens the source again.
 */
#include "reader/swfplayer_movie_def.h"

#include <strings.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/base_limits.h"
#include "base/image.h"
#include "base/membuf.h"
#include "base/swfplayer_log.h"
#include "base/tu_file.h"
#include "base/work_deadline.h"
#include "base/zlib_adapter.h"
#include "reader/shapes/swfplayer_font.h"
#include "reader/shapes/swfplayer_sound.h"
#include "reader/swfplayer_bitmaps.h"
#include "reader/swfplayer_reader_limits.h"
#include "reader/swfplayer_render.h"
#include "script/swfplayer_abc.h"
#include "script/swfplayer_object.h"
#include "script/swfplayer_player.h"
#include "script/swfplayer_stream.h"

namespace swfplayer {

namespace {

// The table is a local static so that it is built on first use: a loader registered while other
// static objects are still being constructed finds it ready.
tu_hash<int, loader_function>& tag_loaders() {
    static tu_hash<int, loader_function> s_tag_loaders;
    return s_tag_loaders;
}

// Stands in for frames that exist but hold no tags, so that get_playlist and get_init_actions can
// keep null for frame numbers out of range.
const array<execute_tag*> s_empty_frame;

// The frame lists hold plain pointers and own the tags behind them, so the tags must be deleted
// here before the arrays are emptied.
void delete_frame_lists(array<array<execute_tag*> >* lists) {
    for (int f = 0; f < lists->size(); f++) {
        array<execute_tag*>& tags = (*lists)[f];
        for (int i = 0; i < tags.size(); i++) delete tags[i];
        tags.clear();
    }
    lists->clear();
}

// The inflated movie, read once into memory. Loaders that read past
// their tag are put back by seeking, and seeking back in a zlib stream
// means inflating it again from the start: a movie whose every tag
// overreads would cost its whole length per tag. In memory a seek costs
// nothing. The buffer grows with the data that is really there, never
// with what the header declares. `failed` tells whether the zlib stream
// failed or stopped before its end.
// The whole movie inflated into memory, looking at the caller's budgets
// between chunks, each charged by what it inflated: a few hundred
// kilobytes inflate to the limit's hundred megabytes. The buffer grows by
// doubling, so that what is inflated is copied a few times, not once per
// chunk. Null when the caller's time or memory ran out (out_of_time set);
// failed says the data ended early or is damaged.
tu_file* inflate_movie(tu_file* in, int bytes, bool* failed, bool* out_of_time) {
    tu_file* inflater = zlib_adapter::make_inflater(in);
    std::vector<unsigned char> data;
    const int chunk = 64 * 1024;
    while (static_cast<int>(data.size()) < bytes) {
        // The first pass charges nothing, as nothing has been inflated yet; each later pass
        // charges the chunk before it. A movie of 150000 bytes takes chunks of 65536, 65536 and
        // 18928 bytes.
        if (work_out_of_time_after(data.empty() ? 0 : chunk)) {
            *out_of_time = true;
            delete inflater;
            return nullptr;
        }
        const int at = static_cast<int>(data.size());
        const int want = bytes - at < chunk ? bytes - at : chunk;
        data.resize(at + want);
        const int got = inflater->read_bytes(data.data() + at, want);
        // Cuts the buffer back to what really arrived, counting a negative result as zero, so that
        // data.size() is the true number of inflated bytes for the test after the loop.
        data.resize(at + (got > 0 ? got : 0));
        if (got < want) break;
    }
    // Having all the declared bytes does not prove the stream sound. Asking for one byte more
    // makes the inflater go on to the stream's end: nothing read and no end of file means it
    // failed there. A byte that does arrive, from a stream longer than declared, is not counted as
    // a failure.
    unsigned char extra = 0;
    *failed = static_cast<int>(data.size()) < bytes || (inflater->read_bytes(&extra, 1) == 0 && !inflater->get_eof());
    delete inflater;
    return new tu_file(tu_file::memory_buffer, static_cast<int>(data.size()), data.data());
}

}  // namespace

// Reads on from the current position to the tag's end, so the tag's data is used up afterwards.
// Full rows of 16 bytes are followed by their characters, with a dot for values below 32 or above
// 127; a shorter last row gets only its hex values.
void dump_tag_bytes(stream* in) {
    const int row_bytes = 16;
    char row[row_bytes + 1];
    int n = 0;
    while (in->get_position() < in->get_tag_end_position()) {
        const int c = in->read_u8();
        log_msg("%02X", c);
        row[n++] = (c < 32 || c > 127) ? '.' : static_cast<char>(c);
        if (n == row_bytes) {
            log_msg("    ");
            for (int i = 0; i < row_bytes; i++) log_msg("%c", row[i]);
            log_msg("\n");
            n = 0;
        } else {
            log_msg(" ");
        }
    }
    if (n > 0) log_msg("\n");
}

// Each type may have one loader. Filling the table a second time without clears_tag_loaders first
// would trip the first assertion.
void register_tag_loader(int tag_type, loader_function lf) {
    TU_ASSERT(tag_loaders().get(tag_type, nullptr) == false);
    TU_ASSERT(lf != nullptr);
    tag_loaders().add(tag_type, lf);
}

bool get_tag_loader(int tag_type, loader_function* lf) { return tag_loaders().get(tag_type, lf); }

void clears_tag_loaders() { tag_loaders().clear(); }

// movie_definition_sub

movie_definition_sub::movie_definition_sub(player* p)
    : movie_definition(p),
      m_is_as3(0),
      m_loading_type_index(0),
      m_is_encrypted(0),
      m_frame_count(0),
      m_loading_frame(0),
      m_ss_id(-1),
      m_ss_format(0),
      m_ss_frame(-2),
      m_ss_tag(nullptr),
      m_break_loading(false),
      m_damaged(false),
      m_out_of_time(false) {}

movie_definition_sub::~movie_definition_sub() { m_break_loading = true; }

void movie_definition_sub::inc_loading_frame() { m_loading_frame++; }

// The first cause is the one kept in m_refusal and logged; later calls only set the flags again.
// m_break_loading stops the tag loop, while m_damaged makes read return false.
void movie_definition_sub::set_damaged(const char* why) {
    if (!m_damaged) {
        log_error("swfplayer: the movie is damaged: %s; it is refused\n", why);
        m_refusal = std::string("it is damaged: ") + why;
    }
    m_damaged = true;
    m_break_loading = true;
}

// Running out of time also counts as damage, so that the tests of m_damaged refuse the half-read
// movie; m_out_of_time tells the two cases apart. A null where sets the flags without a message,
// and an earlier cause of damage is not overwritten.
void movie_definition_sub::set_out_of_time(const char* where) {
    if (!m_damaged && where) {
        log_error("swfplayer: reading the movie gave up %s: the package %s; it is refused\n", where,
                  work_cut_words().c_str());
        m_refusal = std::string("reading it gave up ") + where + ": the package " + work_cut_words();
    }
    m_out_of_time = true;
    m_damaged = true;
    m_break_loading = true;
}

// movie_def_impl

movie_def_impl::movie_def_impl(player* p, create_bitmaps_flag cbf, create_font_shapes_flag cfs)
    : movie_definition_sub(p),
      m_create_bitmaps(cbf),
      m_create_font_shapes(cfs),
      m_frame_rate(30.0f),
      m_version(0),
      m_loaded_bytes(0),
      m_has_jpeg_tables(false),
      m_jpeg_tables_pos(-1),
      m_stream(nullptr),
      m_file_bytes(0),
      m_inflater(nullptr),
      m_source_file(nullptr),
      m_frames_overrun_logged(false),
      m_inflate_failed(false) {}

// Makes a movie without a file: one frame, with empty tag and init-action lists for it. The frame
// count of 1 lets check_frame_list accept tags for frame 0.
movie_def_impl::movie_def_impl(player* p)
    : movie_definition_sub(p),
      m_create_bitmaps(DO_LOAD_BITMAPS),
      m_create_font_shapes(DO_LOAD_FONT_SHAPES),
      m_frame_rate(10.0f),
      m_version(0),
      m_loaded_bytes(0),
      m_has_jpeg_tables(false),
      m_jpeg_tables_pos(-1),
      m_stream(nullptr),
      m_file_bytes(0),
      m_inflater(nullptr),
      m_source_file(nullptr),
      m_frames_overrun_logged(false),
      m_inflate_failed(false) {
    m_frame_count = 1;
    m_playlist.resize(1);
    m_init_actions.resize(1);
}

// The definition owns its frame tags, so they go with it. It also takes itself off the player's
// books, if there still is a player, so that no entry is left pointing at a deleted object.
movie_def_impl::~movie_def_impl() {
    m_break_loading = true;
    delete_frame_lists(&m_playlist);
    delete_frame_lists(&m_init_actions);
    if (player* p = get_player()) p->remove_chardef(this);
    release_reader();
}

// Deletes from the top down: the stream reads from the inflated copy or from the source file, so
// it must go first. The pointers are set to null, which makes a second call harmless, such as the
// destructor's after read has already released everything.
void movie_def_impl::release_reader() {
    delete m_stream;
    m_stream = nullptr;
    delete m_inflater;  // gives the unread input back to the source
    m_inflater = nullptr;
    delete m_source_file;
    m_source_file = nullptr;
}

// Checks the eight header bytes, sets up m_stream on the plain or inflated data and reads the
// frame rectangle. On success the stream stands at the frame rate. On failure the caller must call
// release_reader, since the source file and perhaps an inflated copy are still held.
bool movie_def_impl::read_head(tu_file* in) {
    const int start = in->get_position();
    unsigned char header[8] = {0};
    const int got = in->read_bytes(header, 8);
    // Both words are little-endian, with the version in the top byte of the first. The bytes 46 57
    // 53 0A (FWS, then 10) give 0x0A535746: version 10 and signature 0x535746. The cast keeps the
    // shift by 24 out of the sign bit.
    const unsigned int h = header[0] | (header[1] << 8) | (header[2] << 16) | (static_cast<unsigned int>(header[3]) << 24);
    const unsigned int length =
        header[4] | (header[5] << 8) | (header[6] << 16) | (static_cast<unsigned int>(header[7]) << 24);
    m_version = static_cast<int>(h >> 24);
    const unsigned int signature = h & 0x00FFFFFF;
    if (got != 8 || (signature != 0x535746 && signature != 0x535743 && signature != 0x535745)) {
        log_error("swfplayer::movie_def_impl::read() -- file does not start with a SWF header!\n");
        m_refusal = "it is not a movie (a SWF file begins with the letters FWS, CWS or ZWS)";
        return false;
    }
    if (get_verbose_parse()) log_msg("version = %d, file_length = %d\n", m_version, static_cast<int>(length));

    const char form = static_cast<char>(header[0]);
    // The sum is made in 64 bits so that it cannot overflow. Past this test the length and the end
    // position both fit an int, and length - 8 cannot be negative; the casts below depend on that.
    if (length < 8 || static_cast<long long>(start) + length > INT_MAX) {
        log_error("swfplayer::movie_def_impl::read() -- the header declares %u bytes; refused\n", length);
        m_refusal = "it is damaged: its header declares " + std::to_string(length) + " bytes";
        return false;
    }
    m_inflater = nullptr;
    tu_file* source = in;
    if (form == 'C' || form == 'E') {
        if (get_verbose_parse()) log_msg("file is compressed.\n");
        // The eight header bytes are not part of the compressed data, and positions in the
        // inflated copy start at 0. A declared length of 108 gives an end of 100 here, but 108 for
        // a plain file that starts at 0. Either way m_file_bytes is comparable with the stream's
        // position.
        m_file_bytes = static_cast<int>(length) - 8;
        const long long limit = get_base_limits().inflate_size_limit;
        // The declared size is tested before any inflating, so a movie over the limit costs
        // neither time nor memory. inflate_movie never yields more than this size.
        if (m_file_bytes > limit) {
            log_error("swfplayer::movie_def_impl::read() -- the movie would inflate to %d bytes, over the limit of "
                      "%lld; refused\n",
                      m_file_bytes, limit);
            m_refusal = "it would inflate to " + std::to_string(m_file_bytes) + " bytes, over the limit of " +
                        std::to_string(limit);
            return false;
        }
        bool out_of_time = false;
        m_inflater = inflate_movie(in, m_file_bytes, &m_inflate_failed, &out_of_time);
        if (out_of_time) {
            set_out_of_time("while inflating it");
            return false;
        }
        source = m_inflater;
    } else {
        m_file_bytes = start + static_cast<int>(length);
        // A plain file shorter than it says is cut off; its last tags
        // would read whatever the file layer yields past the end.
        const int here = in->get_position();
        // The real size is found by going to the end and back. The position must be restored,
        // because the frame rectangle is read from just behind the eight header bytes.
        in->go_to_end();
        const int actual = in->get_position();
        in->set_position(here);
        if (actual < m_file_bytes) {
            log_error("swfplayer::movie_def_impl::read() -- the file holds %d bytes, its header declares %d; "
                      "refused\n",
                      actual - start, static_cast<int>(length));
            m_refusal = "it is cut short: the file holds " + std::to_string(actual - start) +
                        " bytes, where its header declares " + std::to_string(length);
            return false;
        }
    }
    m_stream = new stream(source);
    if (form == 'E') m_frame_rect.read2(m_stream);
    else m_frame_rect.read(m_stream);
    return true;
}

bool movie_def_impl::read(tu_file* in) {
    // Takes over the file before anything can fail, so that release_reader deletes it on every way
    // out. The caller must not delete it or use it after this call.
    m_source_file = in;
    if (!read_head(in)) {
        release_reader();
        return false;
    }
    // The rate is fixed point with eight fraction bits: a stored 6144 means 24 frames a second.
    // The frame count follows it directly, so the two reads must stay in this order.
    m_frame_rate = static_cast<float>(m_stream->read_u16()) / 256.0f;
    set_frame_count(m_stream->read_u16());
    // The frame rectangle varies in size, so only now is it known where the header ends. A movie
    // too short for its own header is refused before any tag is read.
    if (m_stream->get_position() > m_file_bytes ||
        (m_inflater == nullptr && m_stream->get_position() > m_file_bytes)) {
        set_damaged("the header runs past the declared length");
        release_reader();
        return false;
    }
    if (get_verbose_parse()) {
        m_frame_rect.print();
        log_msg("frame rate = %f, frames = %d\n", m_frame_rate, m_frame_count);
    }
    m_loading_type_index = 0;
    read_tags();
    return !m_damaged;
}

// Reads tags until the movie's end, an end tag, damage or a spent budget, and releases the reader
// in each case. Every open_tag is paired with a close_tag, also on the ways out through damage.
void movie_def_impl::read_tags() {
    const std::string& scramble = get_reader_limits().scramble_key;
    array<int> key;
    // A key holding a single 0 leaves the tag codes as they are, since raw - 0 is raw. It also
    // keeps key.size() from being zero in the remainder below.
    key.push_back(0);
    int index = 0;
    stream* in = m_stream;
    int tags = 0;
    // The bytes of the tag read last: a tag is charged by its length, so
    // that one of megabytes counts for as much as many small ones.
    int last_tag_bytes = 0;
    // The unsigned comparison turns a negative position into a huge one, so it ends the loop
    // instead of passing as small.
    while (static_cast<unsigned int>(in->get_position()) < static_cast<unsigned int>(m_file_bytes) &&
           !m_break_loading) {
        // A few hundred kilobytes inflate to millions of tags: each is a
        // piece of the caller's time and memory.
        if (work_out_of_time_after(last_tag_bytes)) {
            char where[128];
            std::snprintf(where, sizeof where, "at tag %d (byte %d of %d)", tags, in->get_position(), m_file_bytes);
            set_out_of_time(where);
            break;
        }
        ++tags;
        const int tag_start = in->get_position();
        const int raw = in->open_tag();
        const int header_end = in->get_position();
        const int tag_end = in->get_tag_end_position();
        last_tag_bytes = tag_end - tag_start;
        // A tag header takes at least two bytes. If the position moved by less, the data ran out,
        // and the type and end just read mean nothing.
        if (header_end - tag_start < 2) {
            in->close_tag();
            set_damaged("the file ends inside a tag header");
            break;
        }
        // Tested before the loader runs, so that no loader is given a tag whose declared end lies
        // outside the movie.
        if (tag_end > m_file_bytes) {
            in->close_tag();
            char why[128];
            std::snprintf(why, sizeof why, "a tag at %d ends at %d, past the movie's end %d", tag_start, tag_end,
                          m_file_bytes);
            set_damaged(why);
            break;
        }
        // The key is used in turn, one entry per tag, and index counts the tags since the key was
        // set. With key entries 5 and 7, raw codes 14 and 8 become types 9 and 1, and the third
        // tag uses 5 again.
        const int tag_type = raw - key[index % key.size()];
        index++;
        if (tag_type == 1) {
            if (get_verbose_parse()) log_msg("  show_frame\n");
            // Show-frame is handled here and not through the table. The tags before it belong to
            // the frame just finished, those after it to the next.
            inc_loading_frame();
        } else {
            loader_function lf = nullptr;
            if (get_tag_loader(tag_type, &lf)) {
                lf(in, tag_type, this);
                if (tag_type == 69 && m_is_encrypted) {
                    log_msg("Flash is encrypted");
                    if (scramble.empty()) {
                        in->close_tag();
                        set_damaged("its tag codes are scrambled and no scrambling key is set");
                        break;
                    }
                    // The new key applies from the next tag on, beginning with its first entry.
                    // The characters go through unsigned char so that bytes above 127 do not
                    // become negative entries.
                    key.clear();
                    for (char c : scramble) key.push_back(static_cast<unsigned char>(c));
                    index = 0;
                }
            } else {
                log_msg("*** no tag loader for type %d\n", tag_type);
                if (get_verbose_parse()) dump_tag_bytes(in);
            }
        }
        in->close_tag();
        // The loader may have called set_damaged or set_out_of_time; its cause is the one to keep,
        // so the position test below is skipped.
        if (m_damaged) break;
        // After close_tag the position should be the tag's end, however much the loader read. If
        // it is not, the data is shorter than the declared length that the earlier test relied on,
        // as with an inflated copy that stopped early.
        if (in->get_position() != tag_end) {
            char why[128];
            std::snprintf(why, sizeof why, "the data ends at %d inside a tag that ends at %d", in->get_position(),
                          tag_end);
            set_damaged(why);
            break;
        }
        // Data behind the end tag is ignored, not treated as damage: the movie is still accepted.
        // m_loaded_bytes then stays at the end of the tag before.
        if (tag_type == 0 && in->get_position() != m_file_bytes) {
            log_msg("warning: hit stream-end tag, but not at the end of the file yet; stopping for safety\n");
            break;
        }
        m_loaded_bytes = in->get_position();
    }
    if (!m_damaged && m_inflate_failed) {
        // The zlib stream's end and checksum follow the last tag: a stream
        // that errs or stops there is damaged even though every tag read.
        set_damaged("the compressed data is damaged or cut off");
    }
    release_reader();
}

float movie_def_impl::get_width_pixels() const {
    // The rectangle is in twips, twenty to a pixel, and a part of a pixel counts as a whole one:
    // 11001 twips are 550.05 pixels and give 551.
    return static_cast<float>(static_cast<int>(std::ceil(m_frame_rect.width() / 20.0f)));
}

float movie_def_impl::get_height_pixels() const {
    return static_cast<float>(static_cast<int>(std::ceil(m_frame_rect.height() / 20.0f)));
}

// Several characters may be imported from one movie; the visited table makes the visitor see each
// source once, in the order of first import.
void movie_def_impl::visit_imported_movies(import_visitor* visitor) {
    stringi_hash<bool> visited;
    for (int i = 0; i < m_imports.size(); i++) {
        const import_info& inf = m_imports[i];
        if (visited.get(inf.m_source_url, nullptr) == false) {
            visitor->visit(inf.m_source_url.c_str());
            visited.set(inf.m_source_url, true);
        }
    }
}

bitmap_info* movie_def_impl::get_bitmap_info(int i) const {
    if (i < 0 || i >= m_bitmap_list.size()) return nullptr;
    return m_bitmap_list[i].get();
}

// Null means no such frame. The list grows only as far as the last frame that was given a tag, so
// a valid frame beyond it gets the shared empty list.
const array<execute_tag*>* movie_def_impl::get_playlist(int frame) const {
    if (frame < 0 || frame >= m_frame_count) return nullptr;
    return frame < m_playlist.size() ? &m_playlist[frame] : &s_empty_frame;
}

const array<execute_tag*>* movie_def_impl::get_init_actions(int frame) const {
    if (frame < 0 || frame >= m_frame_count) return nullptr;
    return frame < m_init_actions.size() ? &m_init_actions[frame] : &s_empty_frame;
}

character_def* movie_def_impl::get_exported_resource(const tu_string& name) const {
    gc_ptr<character_def> res;
    m_exports.get(name, &res);
    return res.get();
}

// Appends without clearing the array first, so the result is also true when the caller passed in
// an array that already held names.
bool movie_def_impl::get_export_names(array<tu_string>* names) const {
    for (auto it = m_exports.begin(); it != m_exports.end(); ++it) names->push_back(tu_string(it->first.c_str()));
    return names->size() > 0;
}

// An id in the import table is only logged; the lookup goes on and gives whatever is defined under
// that id, or null. The result is a bare pointer whose reference is held by m_characters.
character_def* movie_def_impl::get_character_def(int id) {
    if (in_import_table(id)) {
        log_error("get_character_def(): character_id %d is still waiting to be imported\n", id);
    }
    gc_ptr<character_def> ch;
    m_characters.get(id, &ch);
    return ch.get();
}

bool movie_def_impl::get_labeled_frame(const char* label, int* frame) const {
    return m_named_frames.get(tu_stringi(label), frame);
}

void movie_def_impl::add_symbol_class(int id, const tu_string& name) {
    if (m_symbol_classes.get(id, nullptr)) {
        log_error("add_symbol_class: character %d has a class already; '%s' is ignored\n", id, name.c_str());
        return;
    }
    m_symbol_classes.add(id, name);
}

void movie_def_impl::add_scene(int frame, const tu_string& name) {
    if (m_scenes.get(frame, nullptr)) {
        log_error("add_scene: frame %d has a scene already; '%s' is ignored\n", frame, name.c_str());
        return;
    }
    m_scenes.add(frame, name);
}

void movie_def_impl::add_frame_label(int frame, const tu_string& name) {
    if (m_frame_labels.get(frame, nullptr)) {
        log_error("add_frame_label: frame %d has a label already; '%s' is ignored\n", frame, name.c_str());
        return;
    }
    m_frame_labels.add(frame, name);
}

void movie_def_impl::add_abc(const tu_string& name, abc_def* abc) {
    // Holding the block from the start means that a refused one, if nobody else refers to it, is
    // freed on return and not leaked. The add methods for characters, bitmaps, fonts and sounds do
    // the same.
    gc_ptr<abc_def> hold(abc);
    if (m_abc.get() != nullptr) {
        log_error("add_abc: the movie has an ActionScript 3 block already; the block '%s' is ignored\n",
                  name.c_str());
        return;
    }
    m_abc = abc;
    m_abc_name = name;
}

abc_def* movie_def_impl::get_abc() const { return m_abc.get(); }

void movie_def_impl::add_character(int id, character_def* c) {
    TU_ASSERT(c);
    gc_ptr<character_def> hold(c);
    if (m_characters.get(id, nullptr)) {
        log_error("add_character: character id %d is defined twice; the second definition is ignored\n", id);
        return;
    }
    m_characters.add(id, hold);
    if (c->is(AS_VIDEO_DEF)) {
        m_video_definitions.push_back(c);
        log_msg("1===============add this:0x%p", static_cast<void*>(this));
        log_msg("1===============add = 0x%p, classid = %d\n", static_cast<void*>(c), 9);
    }
}

// Frames count from 0, so with 3 declared frames the tags after the third show-frame, at loading
// frame 3, are dropped. The message is logged once per movie, whichever list met the overrun
// first.
bool movie_def_impl::check_frame_list(const char* what) {
    const int frame = get_loading_frame();
    if (frame < m_frame_count) return true;
    if (!m_frames_overrun_logged) {
        log_error("%s: the movie has more frames than its header declares (%d); the tags of frame %d on are "
                  "dropped\n",
                  what, m_frame_count, frame);
        m_frames_overrun_logged = true;
    }
    return false;
}

// Takes ownership of the tag, and deletes it if the frame is beyond the declared count, so a
// caller must not touch it afterwards. Resizing to frame + 1 gives empty lists to the frames that
// were skipped.
void movie_def_impl::add_execute_tag(execute_tag* e) {
    TU_ASSERT(e);
    if (!check_frame_list("add_execute_tag")) {
        delete e;
        return;
    }
    const int frame = get_loading_frame();
    if (m_playlist.size() <= frame) m_playlist.resize(frame + 1);
    m_playlist[frame].push_back(e);
}

// Filed under the loading frame just as the playlist is; the sprite id plays no part. Ownership is
// the same as in add_execute_tag.
void movie_def_impl::add_init_action(int /*sprite_id*/, execute_tag* e) {
    TU_ASSERT(e);
    if (!check_frame_list("add_init_action")) {
        delete e;
        return;
    }
    const int frame = get_loading_frame();
    if (m_init_actions.size() <= frame) m_init_actions.resize(frame + 1);
    m_init_actions[frame].push_back(e);
}

void movie_def_impl::add_frame_name(const char* name) {
    const tu_stringi n(name);
    int old_frame = -1;
    if (m_named_frames.get(n, &old_frame)) {
        log_error("add_frame_name(%d, '%s') -- frame name already assigned to frame %d; ignored\n",
                  get_loading_frame(), name, old_frame);
        return;
    }
    m_named_frames.add(n, get_loading_frame());
}

// The first tables stay for the life of the definition, because a reload decodes images without
// reading the tables again. The separate flag marks them as set even if the string is empty.
void movie_def_impl::set_jpeg_tables(const std::string& tables) {
    if (m_has_jpeg_tables) {
        log_error("jpeg_tables_loader: the movie has JPEG tables already; the second tables are ignored\n");
        return;
    }
    m_jpeg_tables = tables;
    m_has_jpeg_tables = true;
}

bitmap_character_def* movie_def_impl::get_bitmap_character(int id) {
    gc_ptr<bitmap_character_def> ch;
    m_bitmap_characters.get(id, &ch);
    return ch.get();
}

void movie_def_impl::add_bitmap_character(int id, bitmap_character_def* ch) {
    TU_ASSERT(ch);
    gc_ptr<bitmap_character_def> hold(ch);
    // The early return also keeps the ignored bitmap out of m_bitmap_list, which reload walks.
    if (m_bitmap_characters.get(id, nullptr)) {
        log_error("add_bitmap_character: bitmap id %d is defined twice; the second bitmap is ignored\n", id);
        return;
    }
    m_bitmap_characters.add(id, hold);
    add_bitmap_info(ch->get_bitmap_info());
}

namespace {

// Files a font or sound under its id; a second one under the same id is
// logged and dropped, the first stays.
void add_unique(tu_hash<int, gc_ptr<character_def> >* table, int id, character_def* def, const char* what) {
    gc_ptr<character_def> hold(def);
    if (table->get(id, nullptr)) {
        log_error("add_%s: %s id %d is defined twice; the second one is ignored\n", what, what, id);
        return;
    }
    table->add(id, hold);
}

character_def* find(const tu_hash<int, gc_ptr<character_def> >& table, int id) {
    gc_ptr<character_def> def;
    table.get(id, &def);
    return def.get();
}

}  // namespace

// The cast holds because m_fonts is filled only through add_font; m_sound_samples is tied to
// add_sound_sample in the same way.
font* movie_def_impl::get_font(int id) { return static_cast<font*>(find(m_fonts, id)); }

void movie_def_impl::add_font(int id, font* f) { add_unique(&m_fonts, id, f, "font"); }

sound_sample* movie_def_impl::get_sound_sample(int id) { return static_cast<sound_sample*>(find(m_sound_samples, id)); }

void movie_def_impl::add_sound_sample(int id, sound_sample* sam) { add_unique(&m_sound_samples, id, sam, "sound"); }

void movie_def_impl::export_resource(const tu_string& name, character_def* res) { m_exports.set(name, res); }

void movie_def_impl::add_import(const tu_string& source_url, int id, const tu_string& symbol) {
    if (in_import_table(id)) {
        log_error("add_import: character id %d is imported twice; the second import is ignored\n", id);
        return;
    }
    import_info inf;
    inf.m_source_url = source_url;
    inf.m_character_id = id;
    inf.m_symbol = symbol;
    m_imports.push_back(inf);
}

bool movie_def_impl::in_import_table(int id) const {
    for (int i = 0; i < m_imports.size(); i++)
        if (m_imports[i].m_character_id == id) return true;
    return false;
}

void movie_def_impl::add_bitmap_info(bitmap_info* bi) {
    if (bi) m_bitmap_list.push_back(bi);
}

// Writes the letters gsc, a version byte of 6, then each character's 16-bit id followed by its own
// data, and 0xFFFF as the end mark. input_cached_data reads the same layout, so a change here
// needs a change there and a new version number in both.
void movie_def_impl::output_cached_data(tu_file* out, const cache_options& options) {
    out->write_byte('g');
    out->write_byte('s');
    out->write_byte('c');
    out->write_byte(6);
    for (auto it = m_characters.begin(); it != m_characters.end(); ++it) {
        out->write_le16(static_cast<unsigned short>(it->first));
        it->second->output_cached_data(out, options);
    }
    out->write_le16(0xFFFF);
}

void movie_def_impl::input_cached_data(tu_file* in) {
    unsigned char header[4] = {0};
    in->read_bytes(header, 4);
    if (header[0] != 'g' || header[1] != 's' || header[2] != 'c') {
        log_error("cache file does not have the correct format; skipping\n");
        return;
    }
    if (header[3] != 6) {
        log_error("cached data is version %d, but we require version %d; skipping\n", header[3], 6);
        return;
    }
    for (;;) {
        if (in->get_error() != tu_file::TU_FILE_NO_ERROR) {
            log_error("error reading cache file (characters); skipping\n");
            return;
        }
        if (in->get_eof()) {
            log_error("unexpected eof reading cache file (characters); skipping\n");
            return;
        }
        // Read as a signed short, the end mark 0xFFFF becomes -1.
        const short id = static_cast<short>(in->read_le16());
        if (id == -1) return;
        gc_ptr<character_def> ch;
        if (m_characters.get(id, &ch)) {
            ch->input_cached_data(in);
        } else {
            // The records carry no length, so the data of an unknown id cannot be stepped over and
            // the rest is given up. Characters already read keep their cached data.
            log_error("sync error in cache file (reading characters)!  Skipping rest of cache data.\n");
            return;
        }
    }
}

// A path ending in .swf, in either case, rereads the movie's bitmaps. Other paths are read as an
// image, which can replace the bitmap only if the movie has exactly one, as there is no id to
// choose by.
void movie_def_impl::reload(const char* path) {
    log_msg("reload_shader[%s][begin]", path);
    const size_t n = std::strlen(path);
    const bool is_swf = n >= 4 && (strcasecmp(path + n - 4, ".swf") == 0);
    if (is_swf) {
        reload_swf(path);
    } else {
        image::rgb* im = image::read_image(path);
        if (m_bitmap_list.size() == 1 && im) {
            render::update_bitmap_info(m_bitmap_list[0].get(), im);
        } else {
            log_error("reload_shader[%s][m_bitmap_list.size()!=1 or im=null]", path);
            delete im;
        }
    }
    log_msg("reload_shader[%s][end]", path);
}

void movie_def_impl::reload_swf(const char* path) {
    if (s_opener_function == nullptr) return;
    tu_file* in = s_opener_function(path);
    if (in == nullptr) {
        log_msg("failed to open '%s'; can't create movie.\n", path);
        return;
    }
    if (in->get_error() != tu_file::TU_FILE_NO_ERROR) {
        log_msg("error: file opener can't open '%s'\n", path);
        delete in;
        return;
    }
    // From here release_reader deletes the file; the error path above still had to do so itself.
    m_source_file = in;
    // read_head overwrites m_version with that of the reloaded file, but the definition's tags
    // were read under the old one, so it is put back afterwards.
    const int version = m_version;
    if (read_head(in)) {
        // The JPEG tables stay in memory from the first reading; only
        // the images are read again.
        for (int i = 0; i < m_bitmap_list.size(); i++) update_swf_bitmap(m_stream, m_bitmap_list[i].get(), this);
    }
    m_version = version;
    release_reader();
}

}  // namespace swfplayer
