/*
 * Loads one movie with the log and the renderer redirected and turns the result into repeatable
 * text. dump_movie swaps the global log callback and render handler around create_movie and
 * switches them again before it formats anything, so the collected lines come from the loading
 * alone. The formatting walks the dictionary, bitmaps, frame lists, labels and the ActionScript 3
 * block and appends to one out object. Ids and names are gathered and sorted before they are
 * printed, and long hex numbers in log lines are masked, so that the texts of two runs can be
 * compared.
 */
#include "reader/swfplayer_dump.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "base/swfplayer_log.h"
#include "reader/shapes/swfplayer_shape_dump.h"
#include "reader/swfplayer_bitmaps.h"
#include "reader/swfplayer_impl.h"
#include "reader/swfplayer_movie_def.h"
#include "reader/swfplayer_render_recording.h"
#include "reader/swfplayer_sprite_def.h"
#include "reader/swfplayer_video_impl.h"
#include "script/swfplayer_abc.h"
#include "script/swfplayer_object.h"
#include "script/swfplayer_player.h"

namespace swfplayer {

namespace {

// Points at dump_movie's local vector while a movie loads and is null otherwise. The log callback
// has no context argument, so the destination has to be a global, and two dumps must not run at
// the same time.
std::vector<std::pair<bool, std::string> >* s_lines = nullptr;

void capture(bool error, const char* message) {
    if (s_lines) s_lines->push_back(std::make_pair(error, std::string(message)));
}

// One call formats into a line of 1024 bytes, so a longer result is cut to 1023 characters. m_text
// has no such limit; describe_content and describe_fonts are given it directly.
class out {
public:
    // The attribute counts the hidden this as argument 1, which makes fmt argument 2 and the
    // values start at 3.
    void operator()(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
        char line[1024];
        va_list ap;
        va_start(ap, fmt);
        std::vsnprintf(line, sizeof line, fmt, ap);
        va_end(ap);
        m_text += line;
    }
    std::string m_text;
};

// Picks the text by the tag's dynamic type; a kind that none of the casts takes comes out as plain
// "tag".
std::string describe(const execute_tag* t) {
    char buf[256];
    if (const place_object_2* p = dynamic_cast<const place_object_2*>(t)) {
        // m_place_type is the index, so the strings must stand in the order of its values.
        static const char* const kinds[] = {"place", "move", "replace"};
        std::snprintf(buf, sizeof buf, "%s(tag %d depth %d id %d%s%s%s%s%s%s blend %d handlers %d)",
                      kinds[p->m_place_type], p->m_tag_type, p->m_depth, p->m_character_id,
                      p->m_has_matrix ? " matrix" : "", p->m_has_cxform ? " cxform" : "",
                      p->m_name.size() ? " name '" : "", p->m_name.c_str(), p->m_name.size() ? "'" : "",
                      p->m_clip_depth ? " clip" : "", p->m_blend_mode, p->m_event_handlers.size());
        std::string s = buf;
        // Tag 4 leaves both has flags false although its read fills the matrix, so it is
        // recognised by its number. Its colour transform is printed too, with the default values
        // when the tag carried none.
        if (p->m_has_matrix || p->m_tag_type == 4) {
            std::snprintf(buf, sizeof buf, " m=[%g %g %g; %g %g %g]", float(p->m_matrix.m[0][0]),
                          float(p->m_matrix.m[0][1]), float(p->m_matrix.m[0][2]), float(p->m_matrix.m[1][0]),
                          float(p->m_matrix.m[1][1]), float(p->m_matrix.m[1][2]));
            s += buf;
        }
        if (p->m_has_cxform || p->m_tag_type == 4) {
            const cxform& c = p->m_color_transform;
            // Column 0 of the four rows is printed first, then column 1.
            std::snprintf(buf, sizeof buf, " cx=[%g %g %g %g; %g %g %g %g]", float(c.m[0][0]), float(c.m[1][0]),
                          float(c.m[2][0]), float(c.m[3][0]), float(c.m[0][1]), float(c.m[1][1]), float(c.m[2][1]),
                          float(c.m[3][1]));
            s += buf;
        }
        if (p->m_ratio != 0) {
            std::snprintf(buf, sizeof buf, " ratio=%g", p->m_ratio);
            s += buf;
        }
        for (int i = 0; i < p->m_event_handlers.size(); i++) {
            s += " on:";
            s += p->m_event_handlers[i]->m_event.get_function_name().c_str();
            if (p->m_event_handlers[i]->m_event.m_id == event_id::KEY_PRESS) {
                std::snprintf(buf, sizeof buf, "(key %d)", p->m_event_handlers[i]->m_event.m_key_code);
                s += buf;
            }
        }
        return s;
    }
    if (const remove_object_2* r = dynamic_cast<const remove_object_2*>(t)) {
        std::snprintf(buf, sizeof buf, "remove(depth %d id %d)", r->m_depth, r->m_id);
        return buf;
    }
    if (const set_background_color* b = dynamic_cast<const set_background_color*>(t)) {
        std::snprintf(buf, sizeof buf, "background(%d %d %d)", b->m_color.r, b->m_color.g, b->m_color.b);
        return buf;
    }
    if (const do_action* a = dynamic_cast<const do_action*>(t)) {
        std::snprintf(buf, sizeof buf, "actions(%d bytes)", a->m_buf.get_length());
        return buf;
    }
    return "tag";
}

// Prints one line for each frame that has tags. Frames without tags are left out, so gaps in the
// frame numbers are normal.
void dump_frames(out& o, const char* indent, movie_definition_sub* m, bool init_actions) {
    for (int f = 0; f < m->get_frame_count(); f++) {
        const array<execute_tag*>* tags = init_actions ? m->get_init_actions(f) : m->get_playlist(f);
        if (tags == nullptr || tags->size() == 0) continue;
        o("%sframe %d:", indent, f);
        for (int i = 0; i < tags->size(); i++) o(" %s", describe((*tags)[i]).c_str());
        o("\n");
    }
}

// Copies a hash keyed by number into pairs ordered by that number, because the order in which a
// hash is walked is nothing to compare against.
template <class Hash>
std::vector<std::pair<int, std::string> > sorted_names(const Hash& h) {
    std::vector<std::pair<int, std::string> > v;
    for (auto it = h.begin(); it != h.end(); ++it) v.push_back(std::make_pair(it->first, std::string(it->second.c_str())));
    std::sort(v.begin(), v.end());
    return v;
}

// The hash is keyed by name, so each pair is turned round to sort by frame first and by name
// within a frame: 'b' on frame 0 comes before 'a' on frame 3.
void dump_labels(out& o, const char* indent, const stringi_hash<int>& named) {
    std::vector<std::pair<int, std::string> > v;
    for (auto it = named.begin(); it != named.end(); ++it) v.push_back(std::make_pair(it->second, std::string(it->first.c_str())));
    std::sort(v.begin(), v.end());
    for (size_t i = 0; i < v.size(); i++) o("%slabel '%s' -> frame %d\n", indent, v[i].second.c_str(), v[i].first);
}

void dump_abc(out& o, movie_def_impl* def) {
    abc_def* abc = def->get_abc();
    if (abc == nullptr) {
        o("abc: none\n");
        return;
    }
    int bodies = 0;
    for (int i = 0; i < abc->m_method.size(); i++)
        if (abc->m_method[i]->m_has_body) bodies++;
    o("abc: '%s' ints %d doubles %d strings %d namespaces %d multinames %d methods %d bodies %d instances %d "
      "scripts %d\n",
      def->get_abc_name().c_str(), abc->m_integer.size(), abc->m_double.size(), abc->m_string.size(),
      abc->m_namespace.size(), abc->m_multiname.size(), abc->m_method.size(), bodies, abc->m_instance.size(),
      abc->m_script.size());
    for (int i = 0; i < abc->m_instance.size(); i++) {
        const instance_info* ii = abc->m_instance[i].get();
        // Instance i and class info i belong to the same class, so one index serves both: ctor and
        // traits come from the instance, cinit and static traits from the class info.
        o("  class %s super %s ctor %d cinit %d traits %d static traits %d\n", abc->get_multiname(ii->m_name),
          abc->get_multiname(ii->m_super_name), ii->m_iinit, abc->get_class_info(i)->m_cinit, ii->m_trait.size(),
          abc->get_class_info(i)->m_trait.size());
    }
    // At most eight methods are listed; the count in the line above covers the whole table.
    const int shown = abc->m_method.size() < 8 ? abc->m_method.size() : 8;
    for (int i = 0; i < shown; i++) {
        const as_3_function* f = abc->m_method[i].get();
        o("  method %d '%s' params %d code %d bytes\n", i, abc->get_string(f->m_name), f->m_param_type.size(),
          f->m_code.size());
    }
    as_3_function* entry = abc->get_script_function();
    o("  entry method %d\n", entry ? entry->m_method : -1);
}

// Addresses change from run to run: "0x" and six or more hex digits
// become "0xADDR".
std::string without_addresses(const std::string& text) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        if (text.compare(i, 2, "0x") == 0) {
            size_t j = i + 2;
            while (j < text.size() && std::isxdigit(static_cast<unsigned char>(text[j]))) j++;
            // j - i - 2 is the number of digits behind "0x". For "0x7f3a10c4" it is 8 and the
            // number is masked; for "0x20000" it is 5 and the text stays readable. A flag word of
            // six or more digits is masked like an address.
            if (j - i - 2 >= 6) {
                out += "0xADDR";
                i = j;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

}  // namespace

std::string dump_movie(player* p, const char* path, const char* name) {
    std::vector<std::pair<bool, std::string> > lines;
    s_lines = &lines;
    register_log_callback(capture);
    // The handler lives in this call's stack frame, so the previous one has to be installed again
    // before the function returns.
    recording_render_handler handler;
    render_handler* previous = get_render_handler();
    set_render_handler(&handler);
    // A path the player already holds is answered without reading the file again. No tag is logged
    // then, and bitmaps made under another handler show as placeholders below.
    gc_ptr<movie_definition> movie = create_movie(p, path);
    set_render_handler(previous);
    // From here on messages go to standard_logger, whichever callback was registered before.
    // s_lines is cleared after the switch, while the vector it points at still exists.
    register_log_callback(standard_logger);
    s_lines = nullptr;

    out o;
    o("file: %s\n", name);
    movie_def_impl* def = cast_to<movie_def_impl>(movie.get());
    // A null def prints as refused and skips the whole account, but the log section still follows
    // and tells why.
    o("result: %s\n", def ? "loaded" : "refused");
    if (def) {
        o("header: version %d, frames %d, rate %g, size %gx%g, loaded bytes %d of %d\n", def->get_version(),
          def->get_frame_count(), def->get_frame_rate(), def->get_width_pixels(), def->get_height_pixels(),
          def->get_loaded_bytes(), def->get_file_bytes());
        o("flags: as3 %d, scrambled %d\n", def->m_is_as3, def->m_is_encrypted);
        std::vector<int> ids;
        def->for_each_character([&](int id, character_def*) { ids.push_back(id); });
        std::sort(ids.begin(), ids.end());
        o("characters: %d\n", static_cast<int>(ids.size()));
        // The casts are tried in the order sprite, video, describe_content. The last gets m_text
        // to write into, and a true answer ends the chain with nothing more to print, hence its
        // empty branch.
        for (int id : ids) {
            character_def* ch = def->get_character_def(id);
            if (sprite_definition* s = cast_to<sprite_definition>(ch)) {
                o("  %d: sprite, frames %d, loaded %d\n", id, s->get_frame_count(), s->get_loading_frame());
                dump_frames(o, "    ", s, false);
                dump_labels(o, "    ", s->get_named_frames());
            } else if (video_stream_definition* v = cast_to<video_stream_definition>(ch)) {
                o("  %d: video %dx%d, frames %d, codec %d, deblocking %d, smoothing %d\n", id, v->m_width, v->m_height,
                  v->m_frames.size(), v->m_codec_id, v->m_deblocking, v->m_smoothing ? 1 : 0);
            } else if (describe_content(&o.m_text, ch, id)) {
            } else {
                o("  %d: %s\n", id, ch && ch->is(AS_MOVIE_DEF_SUB) ? "movie" : "definition");
            }
        }
        std::vector<int> bids;
        def->for_each_bitmap_character([&](int id, bitmap_character_def*) { bids.push_back(id); });
        std::sort(bids.begin(), bids.end());
        o("bitmaps: %d\n", static_cast<int>(bids.size()));
        // Indexed by m_kind, so the order must follow its values.
        static const char* const kinds[] = {"empty", "rgb", "rgba", "alpha", "etc"};
        for (int id : bids) {
            bitmap_info* bi = def->get_bitmap_character(id)->get_bitmap_info();
            recording_bitmap_info* rbi = dynamic_cast<recording_bitmap_info*>(bi);
            // An info that the recording handler did not make has no pixels to report.
            if (rbi == nullptr) {
                o("  %d: placeholder\n", id);
                continue;
            }
            // The checksum shows a change in the decoded bytes without printing them. For a null
            // buffer zlib answers its start value, so an empty bitmap prints 00000000.
            const unsigned long crc = crc32(0L, rbi->m_pixels.empty() ? nullptr : rbi->m_pixels.data(),
                                            static_cast<uInt>(rbi->m_pixels.size()));
            o("  %d: %s %dx%d tag %d pos %d bytes %d crc %08lx", id, kinds[rbi->m_kind], rbi->m_width, rbi->m_height,
              rbi->get_tag_type(), rbi->get_file_pos(), static_cast<int>(rbi->m_pixels.size()), crc);
            if (!rbi->m_pixels.empty()) {
                o(" first");
                // m_bpp serves as a byte count: with 4, the first four bytes are printed. The
                // second bound covers a buffer shorter than one pixel.
                for (int i = 0; i < rbi->m_bpp && i < static_cast<int>(rbi->m_pixels.size()); i++)
                    o(" %d", rbi->m_pixels[i]);
            }
            if (!rbi->m_alpha_plane.empty()) o(" alpha %d bytes", static_cast<int>(rbi->m_alpha_plane.size()));
            o("\n");
        }
        describe_fonts(&o.m_text, def);
        o("frames:\n");
        dump_frames(o, "  ", def, false);
        o("init actions:\n");
        dump_frames(o, "  ", def, true);
        dump_labels(o, "  ", def->get_named_frames());
        for (const auto& s : sorted_names(def->get_scenes())) o("scene %d '%s'\n", s.first, s.second.c_str());
        for (const auto& s : sorted_names(def->get_frame_labels())) o("frame label %d '%s'\n", s.first, s.second.c_str());
        for (const auto& s : sorted_names(def->get_symbol_classes())) o("symbol class %d '%s'\n", s.first, s.second.c_str());
        array<tu_string> exports;
        def->get_export_names(&exports);
        std::vector<std::string> names;
        for (int i = 0; i < exports.size(); i++) names.push_back(exports[i].c_str());
        std::sort(names.begin(), names.end());
        for (const auto& n : names) o("export '%s'\n", n.c_str());
        dump_abc(o, def);
    }
    o("log:\n");
    // E marks a message logged as an error, M any other. Messages bring their own newlines, which
    // are stripped so that the one added here is the only one at the end.
    for (const auto& line : lines) {
        std::string text = without_addresses(line.second);
        while (!text.empty() && text.back() == '\n') text.pop_back();
        o("  %s %s\n", line.first ? "E" : "M", text.c_str());
    }
    return o.m_text;
}

}  // namespace swfplayer
