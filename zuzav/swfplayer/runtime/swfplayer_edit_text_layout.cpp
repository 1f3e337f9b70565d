// Edit text layout: plain text with line breaks, wrapping and alignment,
// the HTML subset, and TextFormat.

#include <cmath>
#include <cstring>

#include "base/swfplayer_log.h"
#include "base/utf8.h"
#include "reader/swfplayer_movie_def.h"
#include "runtime/swfplayer_edit_text.h"
#include "script/builtins/as_textformat.h"
#include "script/swfplayer_environment.h"

namespace swfplayer {

namespace {

// Space kept free at the right of every line, in twips.
const float k_right_gutter = 80.0f;
// The missing-glyph message is logged this often in the whole process.
const int k_missing_glyph_log_limit = 10;
// Shared by all fields and never reset, so one field with many missing glyphs can use up the
// messages for the others.
int s_log_count = 0;
// Paragraphs and font tags nest at most this deep; deeper HTML is
// damaged or hostile and the rest of it is not shown.
const int k_html_depth_limit = 32;
// Device glyphs are never rendered larger than this many pixels: the
// size comes from movies and scripts.
const int k_max_pixel_size = 1024;

// Case matters, so "<P" does not match "<p". Text shorter than the prefix compares unequal at its
// terminator, which makes this usable right up to the end of a string.
bool starts(const char* p, const char* prefix) { return std::strncmp(p, prefix, std::strlen(prefix)) == 0; }

// p advanced by up to n characters, never past the terminator.
const char* skip(const char* p, int n) {
    while (n-- > 0 && *p) p++;
    return p;
}

// An attribute value after "name=": quoted with ' or ", or bare up to a
// blank or '>'. Returns where reading goes on.
const char* read_value(const char* p, tu_string* value) {
    *value = "";
    if (*p == '"' || *p == '\'') {
        const char quote = *p++;
        while (*p && *p != quote) *value += *p++;
        // The closing quote is consumed, but if it is missing the value runs to the end of the
        // text and the terminator is returned.
        return *p ? p + 1 : p;
    }
    while (*p && *p != ' ' && *p != '>') *value += *p++;
    // The blank or '>' that ended a bare value is left for the caller, which still needs it to see
    // where the tag ends.
    return p;
}

// Converts font units to twips for a given text height: 240 gives about 0.234, and a DefineFont3
// font, whose coordinates are 20 times finer, about 0.0117.
float font_scale(font* f, float height) {
    float scale = height / 1024.0f;
    if (f && f->is_define_font3()) scale /= 20.0f;
    return scale;
}

font* find_font(movie_definition_sub* movie, const tu_string& name) {
    if (movie == nullptr || !movie->is(AS_MOVIE_DEF)) return nullptr;
    font* found = nullptr;
    // The visitor has no way to stop the walk, so the null test on found makes the first font of
    // that name win.
    static_cast<movie_def_impl*>(movie)->for_each_font([&](int, character_def* def) {
        font* f = cast_to<font>(def);
        if (found == nullptr && f && f->get_name() == name) found = f;
    });
    return found;
}

// On a missing or non-finite member *out is left untouched and false is returned, so callers keep
// the setting they had. Only the non-finite case is logged.
bool finite_member(as_object* obj, const char* name, double* out) {
    as_value val;
    if (!obj->get_member(name, &val)) return false;
    const double n = val.to_number();
    if (!std::isfinite(n)) {
        log_error("setTextFormat: %s is not a number; ignored\n", name);
        return false;
    }
    *out = n;
    return true;
}

}  // namespace

void edit_text_character::format_text() {
    // Without a font nothing can be measured, so the records of the previous layout stay as they
    // are.
    if (m_font.get() == nullptr) return;
    m_text_glyph_records.resize(0);
    text_glyph_record rec;
    rec.m_style.m_scale = font_scale(m_font.get(), m_text_height);
    rec.m_style.m_leading = m_leading + m_font->get_leading() * rec.m_style.m_scale;
    rec.m_style.m_font = m_font;
    rec.m_style.m_color = m_color;
    const float scale = rec.m_style.m_scale;
    // A negative indent can pull the first line left of the margin but not past the field's edge:
    // margin 40 and indent -100 give 0, to which x_min is then added.
    const float x = std::fmax(0.0f, m_left_margin + m_indent) + m_def->m_rect.x_min;
    const float y = m_text_height + (m_font->get_leading() - m_font->get_descent()) * scale + m_def->m_rect.y_min;
    rec.m_style.m_x_offset = x;
    rec.m_style.m_y_offset = y;
    rec.m_style.m_text_height = m_text_height;
    rec.m_style.m_has_x_offset = true;
    rec.m_style.m_has_y_offset = true;
    m_xpen = x;
    m_ypen = y;
    // The box starts as a single point and format_plain_text widens it as the pen moves; it must
    // be reset here or it would keep the extent of the previous text.
    m_text_bounding_box.set_to_point(m_xpen, m_ypen - m_font->get_descent() * scale + m_text_height);
    m_xcursor = m_xpen;
    m_ycursor = m_ypen;
    m_line_start = 0;
    m_glyph_count = 0;
    // HTML fields whose text does not begin with "<p" fall back to plain layout, where tags show
    // as ordinary characters.
    if (!m_def->m_html || !format_html_text(rec)) {
        // A password field's text stays out of the log.
        if (!m_password) log_msg("+++++++++++++++++++++ format_text %s\n", m_text.c_str());
        format_plain_text(m_text, rec);
    }
    finish_layout(rec);
}

// Closes the last line, which no line break or wrap has closed. Its glyphs must be in the records
// before align_line runs, or they would miss the shift.
void edit_text_character::finish_layout(text_glyph_record& rec) {
    const float scale = rec.m_style.m_scale;
    m_xcursor += m_font->get_leading() * scale;
    // Turns the cursor from a baseline into the top of its line by undoing the offset format_text
    // added: on the first line, in the field's own style, this leaves y_min.
    m_ycursor -= rec.m_style.m_text_height + (m_font->get_leading() - m_font->get_descent()) * scale;
    if (rec.m_glyphs.size() > 0) m_text_glyph_records.push_back(rec);
    align_line(m_alignment, m_line_start, m_xpen);
}

// Moves the pen down and empties rec for the next line. Callers must have stored rec first, and
// must fetch the font from it again afterwards, since it is set back to the field's font.
void edit_text_character::new_line(text_glyph_record& rec, float x) {
    // This uses the height and leading of the line being left, so it has to come before the style
    // is reset: 240 with leading 40 moves the pen down 280.
    m_ypen += rec.m_style.m_text_height + rec.m_style.m_leading;
    rec.m_glyphs.resize(0);
    rec.m_style.m_font = m_font;
    rec.m_style.m_saved_font = nullptr;
    rec.m_style.m_color = m_color;
    rec.m_style.m_x_offset = x;
    rec.m_style.m_y_offset = m_ypen;
    rec.m_style.m_text_height = m_text_height;
    rec.m_style.m_scale = font_scale(m_font.get(), m_text_height);
    rec.m_style.m_has_x_offset = true;
    rec.m_style.m_has_y_offset = true;
}

// Lays out one run from the current pen, storing finished lines as it goes. The glyphs of the
// last, still open line stay in rec; finish_layout or html_font stores them.
void edit_text_character::format_plain_text(const tu_string& text, text_glyph_record& rec) {
    if (!m_password) log_msg("+++++++++++++++++++++format_plain_text %s\n", text.c_str());
    if (rec.m_style.m_font.get() == nullptr) rec.m_style.m_font = m_font;
    font* f = rec.m_style.m_font.get();
    const float sx = m_world_matrix.get_x_scale();
    const float sy = m_world_matrix.get_y_scale();
    // A clip scaled to nothing keeps the advances as they are.
    const float advance_ratio = sx > 0 ? sy / sx : 1.0f;
    const double pixels = sy * rec.m_style.m_text_height / 20.0;
    // The range is checked while the value is still a double, because converting an out-of-range
    // one to int is undefined; a NaN fails both tests and gives 0. A height of 240 at scale 2
    // gives 24 pixels.
    const int pixel_size = pixels > k_max_pixel_size ? k_max_pixel_size : (pixels > 0 ? static_cast<int>(pixels) : 0);
    tu_string shown = text;
    if (m_password)
        for (int i = 0; i < shown.length(); i++) shown[i] = '*';
    // A run continues the line at the pen.
    if (rec.m_glyphs.size() == 0) {
        rec.m_style.m_x_offset = m_xpen;
        rec.m_style.m_y_offset = m_ypen;
        rec.m_style.m_has_x_offset = true;
        rec.m_style.m_has_y_offset = true;
    }
    const float descent = m_font->get_descent();
    // With a width of 2000 and no right margin, a line is full once the pen reaches 1920.
    const float line_limit = m_def->m_rect.width() - m_right_margin - k_right_gutter;
    // Index in rec.m_glyphs of the latest space, the place to break the line; -1 while this run
    // has none on the current line.
    int last_space = -1;
    int previous_code = -1;
    const char* p = shown.c_str();
    for (;;) {
        const unsigned int c = utf8::decode_next_unicode_character(&p);
        if (c == 0) break;
        const float scale = rec.m_style.m_scale;
        m_xpen += f->get_kerning_adjustment(previous_code, static_cast<int>(c)) * scale;
        previous_code = static_cast<int>(c);
        m_text_bounding_box.expand_to_point(m_xpen, m_ypen + descent * scale);
        // CR and LF each end a line on their own, so a CR LF pair moves down two lines.
        if (c == 13 || c == 10) {
            if (rec.m_glyphs.size() > 0) m_text_glyph_records.push_back(rec);
            align_line(m_alignment, m_line_start, m_xpen);
            // The indent applies after an explicit break; a wrapped line starts at the left margin
            // alone.
            m_xpen = std::fmax(0.0f, m_left_margin + m_indent);
            new_line(rec, m_xpen);
            f = rec.m_style.m_font.get();
            last_space = -1;
            // Records stored from here on belong to the new line. This must follow align_line,
            // which still needs the old start.
            m_line_start = m_text_glyph_records.size();
            continue;
        }
        // A backspace character takes back the last glyph's advance, so the next glyph is drawn
        // over it. Zeroing the advance keeps a second backspace from moving the pen again.
        if (c == 8) {
            if (rec.m_glyphs.size() > 0) {
                m_xpen -= rec.m_glyphs.back().m_glyph_advance;
                rec.m_glyphs.back().m_glyph_advance = 0;
            }
            continue;
        }
        // Taken before the glyph is pushed, so the size is the index the space is about to get.
        if (c == 32) last_space = rec.m_glyphs.size();
        glyph g;
        // The lookup comes first in the condition so that it still runs once the log limit is
        // reached; only the message stops.
        if (!f->get_glyph(&g, static_cast<unsigned short>(c & 0xFFFF), pixel_size) &&
            s_log_count < k_missing_glyph_log_limit) {
            s_log_count++;
            log_error("edit_text_character::display() -- missing glyph for char %d -- make sure character shapes "
                      "for font %s are being exported into your SWF file!\n",
                      static_cast<int>(c), f->get_name().c_str());
        }
        g.m_glyph_advance *= advance_ratio * scale;
        g.m_fontsize = pixel_size;
        rec.m_glyphs.push_back(g);
        m_xpen += g.m_glyph_advance;
        // The full line is stored first and its tail then moved over to rec. If "ab cd" crosses
        // the limit at 'd', last_space is 2: 'c' and 'd' move down, the space is dropped and "ab"
        // remains. Single-line fields run on past the limit.
        if (m_xpen >= line_limit && m_def->m_multiline) {
            m_text_glyph_records.push_back(rec);
            float line_end = m_xpen;
            m_xpen = m_left_margin;
            new_line(rec, m_xpen);
            f = rec.m_style.m_font.get();
            // This reference points into the record array, so nothing may be pushed there while it
            // is in use.
            text_glyph_record& full = m_text_glyph_records.back();
            if (last_space < 0 || last_space >= full.m_glyphs.size()) {
                // No space on the line: the character that crossed the
                // limit starts the next one.
                if (full.m_glyphs.size() > 0) {
                    const glyph moved = full.m_glyphs.back();
                    full.m_glyphs.pop_back();
                    rec.m_glyphs.push_back(moved);
                    m_xpen += moved.m_glyph_advance;
                    line_end -= moved.m_glyph_advance;
                }
            } else {
                line_end -= full.m_glyphs[last_space].m_glyph_advance;
                for (int k = last_space + 1; k < full.m_glyphs.size(); k++) {
                    rec.m_glyphs.push_back(full.m_glyphs[k]);
                    m_xpen += full.m_glyphs[k].m_glyph_advance;
                    line_end -= full.m_glyphs[k].m_glyph_advance;
                }
                full.m_glyphs.resize(last_space);
            }
            // line_end has lost the advances of the dropped space and the moved glyphs by now, so
            // the line is aligned by what is left on it.
            align_line(m_alignment, m_line_start, line_end);
            last_space = -1;
            m_line_start = m_text_glyph_records.size();
        }
        // Done after wrapping, so the cursor follows a glyph that moved to the next line. With
        // m_cursor at 0 it stays where format_text put it.
        if (m_glyph_count < m_cursor) {
            m_xcursor = m_xpen;
            m_ycursor = m_ypen;
        }
        m_glyph_count++;
    }
}

// Shifts the records from first_record to the end, so it must run before records of the next line
// are stored. For width 2000, no right margin and line_end 1000, extra is 920: centre shifts by
// 460, right by 920. Justified text gets a shift of 0, and a line past the limit gives a negative
// one.
void edit_text_character::align_line(int alignment, int first_record, float line_end) {
    if (alignment == edit_text_character_def::ALIGN_LEFT) return;
    const float extra = m_def->m_rect.width() - m_right_margin - line_end - k_right_gutter;
    float shift = 0;
    if (alignment == edit_text_character_def::ALIGN_CENTER) shift = extra / 2;
    else if (alignment == edit_text_character_def::ALIGN_RIGHT) shift = extra;
    for (int i = first_record; i < m_text_glyph_records.size(); i++) {
        text_style& style = m_text_glyph_records[i].m_style;
        if (style.m_has_x_offset) style.m_x_offset += shift;
    }
    m_xcursor += shift;
}

// HTML.

bool edit_text_character::format_html_text(text_glyph_record& rec) {
    const char* p = m_text.c_str();
    // False tells format_text to use plain layout. Otherwise paragraphs are read one after another
    // until one returns null or something other than "<p" follows.
    if (!starts(p, "<p")) return false;
    while (p && starts(p, "<p")) p = html_paragraph(skip(p, 3), rec, 1);
    return true;
}

// Returns the position after "</p>", or null when the text ends first or nesting is too deep; null
// passes up through the enclosing paragraphs and stops the reading. Characters outside a font tag
// are stepped over without being laid out.
const char* edit_text_character::html_paragraph(const char* p, text_glyph_record& rec, int depth) {
    if (depth > k_html_depth_limit) {
        log_error("html: paragraphs nested deeper than %d; the rest is not shown\n", k_html_depth_limit);
        return nullptr;
    }
    while (*p) {
        if (starts(p, "<p")) {
            p = html_paragraph(skip(p, 3), rec, depth + 1);
            if (p == nullptr) return nullptr;
        } else if (starts(p, "</p>")) {
            return p + 4;
        } else if (starts(p, "align=")) {
            tu_string value;
            p = read_value(p + 6, &value);
            // The alignment is stored in the field, not in rec, so it stays in force after this
            // paragraph until another value replaces it.
            if (value == "left") m_alignment = edit_text_character_def::ALIGN_LEFT;
            else if (value == "right") m_alignment = edit_text_character_def::ALIGN_RIGHT;
            else if (value == "center") m_alignment = edit_text_character_def::ALIGN_CENTER;
            else log_error("html: align value '%s' ignored\n", value.c_str());
            if (*p == '>') p++;
        } else if (starts(p, "<font")) {
            p = html_font(skip(p, 6), rec, depth + 1);
        } else {
            p++;
        }
    }
    return nullptr;
}

const char* edit_text_character::html_font(const char* p, text_glyph_record& rec, int depth) {
    if (depth > k_html_depth_limit) {
        log_error("html: font tags nested deeper than %d; the rest is not shown\n", k_html_depth_limit);
        // Callers go on to read *p, so this returns the terminator and not null; their loops then
        // end by themselves.
        return p + std::strlen(p);
    }
    // A font tag starts a run of its own, and its attributes end with it.
    if (rec.m_glyphs.size() > 0) {
        m_text_glyph_records.push_back(rec);
        rec.m_glyphs.resize(0);
    }
    // Attributes below change rec's style, and this copy undoes them at the closing tag. Its pen
    // offsets are out of date by then, but format_plain_text sets them anew when rec is empty.
    const text_style outer = rec.m_style;
    while (*p) {
        if (*p == ' ') {
            p++;
        } else if (*p == '>') {
            const char* next = html_text(p + 1, rec);
            p = next;
        } else if (starts(p, "</font>")) {
            // A record carries its own style, so the glyphs must be stored before the outer style
            // returns.
            if (rec.m_glyphs.size() > 0) {
                m_text_glyph_records.push_back(rec);
                rec.m_glyphs.resize(0);
            }
            rec.m_style = outer;
            return p + 7;
        } else if (starts(p, "face=")) {
            tu_string name;
            p = read_value(p + 5, &name);
            font* found = find_font(m_def->m_root_def, name);
            if (found) {
                rec.m_style.m_saved_font = rec.m_style.m_font;
                rec.m_style.m_font = found;
            } else {
                log_error("html_font: can't find font, face = '%s'\n", name.c_str());
            }
        } else if (starts(p, "size=")) {
            tu_string value;
            p = read_value(p + 5, &value);
            double size = 0;
            // Points become twips, so "12" gives 240, and the scale has to follow the height.
            // Negative or unreadable sizes keep the current one.
            if (string_to_number(&size, value.c_str()) && std::isfinite(size) && size >= 0) {
                rec.m_style.m_text_height = static_cast<float>(size * 20.0);
                rec.m_style.m_scale = font_scale(m_font.get(), rec.m_style.m_text_height);
            } else {
                log_error("html_font: size '%s' ignored\n", value.c_str());
            }
        } else if (starts(p, "color=")) {
            tu_string value;
            p = read_value(p + 6, &value);
            // "#FF8000" gives 255, 128, 0 and leaves alpha as it was. A lone '#' is refused;
            // strtoul turns non-hex digits into 0.
            if (value.length() > 1 && value[0] == '#') {
                const unsigned long rgb = std::strtoul(value.c_str() + 1, nullptr, 16);
                rec.m_style.m_color.r = static_cast<unsigned char>((rgb >> 16) & 0xFF);
                rec.m_style.m_color.g = static_cast<unsigned char>((rgb >> 8) & 0xFF);
                rec.m_style.m_color.b = static_cast<unsigned char>(rgb & 0xFF);
            } else {
                log_error("html_font: color '%s' ignored\n", value.c_str());
            }
        } else if (starts(p, "letterSpacing=") || starts(p, "kerning=")) {
            tu_string value;
            // The value is read just to get past it and has no effect on the layout. The matched
            // prefix contains '=', so strchr finds one.
            p = read_value(std::strchr(p, '=') + 1, &value);
        } else if (starts(p, "<font")) {
            p = html_font(skip(p, 6), rec, depth + 1);
        } else if (starts(p, "<a ")) {
            log_error("html_font: Define a hyperlink is not implemented yet\n");
            // The link's text is skipped along with its tags, and without a closing "</a>" the
            // rest of the text is dropped.
            const char* end = std::strstr(p, "</a>");
            p = end ? end + 4 : p + std::strlen(p);
        } else {
            // html_text returns p unchanged at a tag it does not handle; without the extra step
            // this loop would never end.
            const char* next = html_text(p, rec);
            // A tag the reader does not know is stepped over.
            p = next == p ? p + 1 : next;
        }
    }
    // The text ended without "</font>"; the run is closed just as the tag would have closed it.
    if (rec.m_glyphs.size() > 0) {
        m_text_glyph_records.push_back(rec);
        rec.m_glyphs.resize(0);
    }
    rec.m_style = outer;
    return p;
}

// Gathers characters and hands them to format_plain_text in batches, up to the first '<' that is
// not a bold or italic tag. Those two flags are set on the font object and not in the style, so
// they are cleared first to keep an earlier run's setting out.
const char* edit_text_character::html_text(const char* p, text_glyph_record& rec) {
    font* f = rec.m_style.m_font.get();
    if (f) {
        f->set_bold(false);
        f->set_italic(false);
    }
    tu_string pending;
    // Text before a style change is laid out in the style it was written in.
    auto flush = [&]() {
        if (pending.length() > 0) format_plain_text(pending, rec);
        pending = "";
    };
    while (*p) {
        if (starts(p, "<b>") || starts(p, "</b>") || starts(p, "<i>") || starts(p, "</i>")) {
            flush();
            // The slash moves the letter from index 1 to 2 and the tag length from 3 to 4.
            const bool closing = p[1] == '/';
            const bool bold = p[closing ? 2 : 1] == 'b';
            font* now = rec.m_style.m_font.get();
            if (now && bold) now->set_bold(!closing);
            if (now && !bold) now->set_italic(!closing);
            p += closing ? 4 : 3;
        } else if (starts(p, "&nbsp")) {
            pending += ' ';
            p = skip(p, 6);
        } else if (*p == '<') {
            flush();
            return p;
        } else {
            pending += *p++;
        }
    }
    flush();
    return p;
}

// TextFormat.

void edit_text_character::reset_format(as_object* tf) {
    if (cast_to<as_textformat>(tf) == nullptr) {
        log_error("setTextFormat: the argument is not a TextFormat; ignored\n");
        return;
    }
    double n = 0;
    // TextFormat counts in points and the field in twips, so 5 becomes 100. Absent members leave
    // the field's own value in place.
    if (finite_member(tf, "leftMargin", &n)) m_left_margin = static_cast<float>(n * 20.0);
    if (finite_member(tf, "indent", &n)) m_indent = static_cast<float>(n * 20.0);
    if (finite_member(tf, "rightMargin", &n)) m_right_margin = static_cast<float>(n * 20.0);
    if (finite_member(tf, "leading", &n)) m_leading = static_cast<float>(n * 20.0);
    as_value val;
    if (tf->get_member("color", &val)) {
        const int c = val.to_int();
        // Each cast keeps the low eight bits, so 0xFF8000 splits into 255, 128 and 0; alpha is set
        // to opaque.
        m_color = rgba(static_cast<unsigned char>(c >> 16), static_cast<unsigned char>(c >> 8),
                       static_cast<unsigned char>(c), 255);
    }
    if (finite_member(tf, "size", &n)) {
        if (n >= 0) m_text_height = static_cast<float>(n * 20.0);
        else log_error("setTextFormat: size %g ignored\n", n);
    }
    if (tf->get_member("align", &val)) {
        const tu_string align = val.to_tu_string();
        if (align == "left") m_alignment = edit_text_character_def::ALIGN_LEFT;
        else if (align == "center") m_alignment = edit_text_character_def::ALIGN_CENTER;
        else if (align == "right") m_alignment = edit_text_character_def::ALIGN_RIGHT;
        else if (align == "justify") m_alignment = edit_text_character_def::ALIGN_JUSTIFY;
    }
    // Name and style start from the current font, so a format that sets just "bold" keeps the
    // typeface.
    tu_string name = m_font.get() ? m_font->get_name() : tu_string();
    bool bold = m_font.get() ? m_font->is_bold() : false;
    bool italic = m_font.get() ? m_font->is_italic() : false;
    if (tf->get_member("font", &val)) name = val.to_tu_string();
    if (tf->get_member("bold", &val)) bold = val.to_bool();
    if (tf->get_member("italic", &val)) italic = val.to_bool();
    // The font object can stay, but margins, size, colour or alignment may have changed, so the
    // layout is redone anyway.
    if (m_font.get() && name == m_font->get_name() && bold == m_font->is_bold() && italic == m_font->is_italic()) {
        format_text();
        return;
    }
    gc_ptr<font> f = cast_to<font>(find_exported_resource(name));
    // When no exported font has this name, a new font object carries the name and style, so m_font
    // is set for format_text.
    if (f.get() == nullptr) f = TU_GC_NEW(font, (get_player()));
    f->set_bold(bold);
    f->set_italic(italic);
    f->set_name(name);
    m_font = f;
    format_text();
}

void set_textformat(const fn_call& fn) {
    edit_text_character* et = cast_to<edit_text_character>(fn.this_ptr);
    if (et == nullptr) {
        log_error("setTextFormat: not called on a text field; ignored\n");
        return;
    }
    // Any other number of arguments is ignored without a message.
    if (fn.nargs != 1) return;
    et->reset_format(fn.arg(0).to_object());
}

}  // namespace swfplayer
