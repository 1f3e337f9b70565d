// Edit text focus and typing: the field takes the focus from the root
// (mouse, Tab, Selection.setFocus), hears key presses while it has it,
// and edits its text byte by byte at the cursor.

#include "runtime/swfplayer_edit_text.h"
#include "runtime/swfplayer_movie_root.h"
#include "script/swfplayer_action.h"
#include "script/swfplayer_environment.h"
#include "script/swfplayer_function.h"

namespace swfplayer {

namespace {

// Key codes 0 to 222, as the Key object numbers them.
const int k_key_table_size = 223;
unsigned char s_swfplayer_key_to_ascii[k_key_table_size];
unsigned char s_swfplayer_key_to_ascii_shifted[k_key_table_size];

enum key_codes {
    KEY_BACKSPACE = 8,
    KEY_PGDN = 33,
    KEY_PGUP = 34,
    KEY_END = 35,
    KEY_HOME = 36,
    KEY_LEFT = 37,
    KEY_UP = 38,
    KEY_RIGHT = 39,
    KEY_DOWN = 40,
    KEY_DELETEKEY = 46,
};

}  // namespace

// Fills both tables in place on the first call. The entry for the space key doubles as the
// "already filled" mark, so later calls return at once. Static storage starts as zeros, so a code
// that is not set here stays 0, which on_key_press takes as "no character".
void initialize_key_to_ascii() {
    if (s_swfplayer_key_to_ascii[32] != 0) return;
    unsigned char* plain = s_swfplayer_key_to_ascii;
    unsigned char* shifted = s_swfplayer_key_to_ascii_shifted;
    plain[32] = shifted[32] = ' ';
    const char* digit_shifted = ")!@#$%^&*(";
    // The digit row (48 to 57) follows Shift, while the keypad (96 to 105) gives the digit either
    // way. For i = 2, key 50 types '2' or '@' and key 98 types '2'.
    for (int i = 0; i < 10; i++) {
        plain[48 + i] = static_cast<unsigned char>('0' + i);
        shifted[48 + i] = static_cast<unsigned char>(digit_shifted[i]);
        plain[96 + i] = shifted[96 + i] = static_cast<unsigned char>('0' + i);
    }
    // Letter key codes equal the capital's ASCII code, so adding 32 gives the small letter: 65 is
    // 'A' shifted and 97, 'a', plain.
    for (int k = 65; k <= 90; k++) {
        plain[k] = static_cast<unsigned char>(k + 32);
        shifted[k] = static_cast<unsigned char>(k);
    }
    const struct {
        int key;
        char plain;
        char shifted;
    } punctuation[] = {
        {106, '*', '*'}, {107, '+', '+'}, {109, '-', '-'}, {110, '.', '.'}, {111, '/', '/'},
        {186, ';', ':'}, {187, '=', '+'}, {188, ',', '<'}, {189, '-', '_'}, {190, '.', '>'},
        {191, '/', '?'}, {192, '`', '~'}, {219, '[', '{'}, {220, '\\', '|'}, {221, ']', '}'},
        {222, '\'', '"'},
    };
    for (const auto& p : punctuation) {
        plain[p.key] = static_cast<unsigned char>(p.plain);
        shifted[p.key] = static_cast<unsigned char>(p.shifted);
    }
}

int key_to_ascii(int key_code, bool is_shifted) {
    // Codes past the tables (223 to 255 among them) type nothing.
    if (key_code < 0 || key_code >= k_key_table_size) return 0;
    return is_shifted ? s_swfplayer_key_to_ascii_shifted[key_code] : s_swfplayer_key_to_ascii[key_code];
}

// Runs a script handler such as onSetFocus with this field as the object and one empty value as
// its argument. A field without a player, or without a function under that name, is passed over
// silently.
void edit_text_character::call_focus_handler(const char* name) {
    as_value handler;
    player* p = get_player();
    if (p == nullptr || !get_member(name, &handler) || !handler.is_function()) return;
    as_environment env(p);
    env.push(as_value());
    call_method(handler, &env, as_value(this), 1, env.get_top_index());
}

bool edit_text_character::on_key_press(int code) {
    tu_string s = m_text;
    // The text may have become shorter since the cursor was last placed. Clamping to 0..length
    // first keeps the erase and insert positions below inside the string.
    if (m_cursor > s.length()) m_cursor = s.length();
    if (m_cursor < 0) m_cursor = 0;
    switch (code) {
        case KEY_PGDN:
        case KEY_END:
        case KEY_DOWN:
            m_cursor = s.length();
            format_text();
            return false;
        case KEY_PGUP:
        case KEY_HOME:
        case KEY_UP:
            m_cursor = 0;
            format_text();
            return false;
        case KEY_LEFT:
            if (m_cursor > 0) m_cursor--;
            format_text();
            return false;
        case KEY_RIGHT:
            if (m_cursor < s.length()) m_cursor++;
            format_text();
            return false;
        // Delete removes the byte after the cursor, so the cursor stays; at the end of the text
        // nothing changes.
        case KEY_DELETEKEY:
            if (m_cursor < s.length()) {
                s.erase(m_cursor, 1);
                set_text_value(s);
            }
            return false;
        case KEY_BACKSPACE:
            if (m_cursor > 0) {
                s.erase(m_cursor - 1, 1);
                // The cursor steps back before set_text_value, so it already fits the shorter
                // text: "abc" with the cursor at 2 becomes "ac" with the cursor at 1.
                m_cursor--;
                set_text_value(s);
            }
            return false;
        default:
            break;
    }
    movie_root* r = movie_root_of(get_player());
    const int c = key_to_ascii(code, r && r->is_shift_pressed());
    // Keys without a table entry, Enter (13) among them, give 0 and leave the text alone.
    if (c != 0) {
        s.insert(m_cursor, static_cast<char>(c));
        m_cursor++;
        set_text_value(s);
    }
    return false;
}

bool edit_text_character::on_event(const event_id& id) {
    // This comes before the focus cases too, so a read-only field neither takes the focus here nor
    // registers for key presses.
    if (m_def->m_readonly) return false;
    // Handlers may remove the field from its clip.
    object_hold hold(this);
    movie_root* r = movie_root_of(get_player());
    switch (id.m_id) {
        case event_id::KEY_PRESS: {
            int code = id.m_key_code;
            // A key code passed as the first event argument takes precedence over the one stored
            // in the id.
            if (id.m_event_args && id.m_event_args->size() > 0) code = (*id.m_event_args)[0].to_int();
            return on_key_press(code);
        }
        case event_id::SETFOCUS:
            if (r) r->set_active_entity(this);
            // A repeated SETFOCUS must not call the handler or register the listener again, nor
            // move the cursor back to the end.
            if (!m_has_focus) {
                call_focus_handler("onSetFocus");
                if (r) r->add_keypress_listener(this);
                m_has_focus = true;
                m_cursor = m_text.length();
                format_text();
            }
            return true;
        case event_id::KILLFOCUS:
            if (m_has_focus) {
                call_focus_handler("onKillFocus");
                m_has_focus = false;
                if (r) r->remove_keypress_listener(this);
                format_text();
            }
            return true;
        default:
            return false;
    }
}

}  // namespace swfplayer
