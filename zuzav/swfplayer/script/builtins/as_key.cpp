/*
 * Tracks the keyboard for scripts: a bitmap of held keys, the code of the last key event and a
 * list of listeners. Host events enter through set_key_down and set_key_up, which share set_key;
 * it updates the state and then notifies the listeners. The script functions at the top read that
 * same state through fn.this_ptr, and key_init binds them to the object along with the named key
 * codes.
 */
#include "script/builtins/as_key.h"

#include <cstring>

#include "base/swfplayer_log.h"
#include "script/swfplayer_action.h"
#include "script/swfplayer_environment.h"

namespace swfplayer {

namespace {

// Gives null when the method is called on something other than a Key object; the callers then do
// nothing.
as_key* this_key(const fn_call& fn) { return cast_to<as_key>(fn.this_ptr); }

void key_add_listener(const fn_call& fn) {
    as_key* k = this_key(fn);
    if (k == nullptr) return;
    if (fn.nargs < 1) {
        log_error("key_add_listener needs one argument (the listener object)\n");
        return;
    }
    as_object* obj = fn.arg(0).to_object();
    if (obj == nullptr) {
        log_error("key_add_listener passed a NULL object; ignored\n");
        return;
    }
    k->get_listeners().add(obj);
}

void key_remove_listener(const fn_call& fn) {
    as_key* k = this_key(fn);
    if (k == nullptr) return;
    if (fn.nargs < 1) {
        log_error("key_remove_listener needs one argument (the listener object)\n");
        return;
    }
    k->get_listeners().remove(fn.arg(0).to_object());
}

void key_get_ascii(const fn_call& fn) {
    as_key* k = this_key(fn);
    if (k == nullptr || fn.result == nullptr) return;
    const int code = k->get_last_key_pressed();
    // 0 is the starting value, before any key event, so it yields undefined rather than a text
    // holding a zero byte.
    if (code <= 0) {
        fn.result->set_undefined();
        return;
    }
    // The key code itself serves as the character: 65 gives "A", with no regard to Shift.
    const char text[2] = {static_cast<char>(code & 0xFF), 0};
    fn.result->set_tu_string(tu_string(text, 1));
}

void key_get_code(const fn_call& fn) {
    as_key* k = this_key(fn);
    if (k && fn.result) fn.result->set_int(k->get_last_key_pressed());
}

void key_is_down(const fn_call& fn) {
    as_key* k = this_key(fn);
    if (k == nullptr) return;
    if (fn.nargs < 1) {
        log_error("key_is_down needs one argument (the key code)\n");
        return;
    }
    if (fn.result) fn.result->set_bool(k->is_key_down(fn.arg(0).to_int()));
}

void key_is_toggled(const fn_call& fn) {
    // No toggle state is kept, so the answer is false for every key, CAPSLOCK included.
    if (fn.result) fn.result->set_bool(false);
}

}  // namespace

as_key::as_key(player* p) : as_object(p), m_last_key_pressed(0) { std::memset(m_keymap, 0, sizeof m_keymap); }

void as_key::set_key(int code, bool down) {
    // Codes outside the bitmap are dropped before anything changes, so they neither become the
    // last key nor reach the listeners.
    if (code < 0 || code >= key_code_count) return;
    // Releases count too: after a key goes up, getCode reports that key.
    m_last_key_pressed = code;
    // The low three bits pick the bit and the rest pick the byte: code 37 is bit 5 (mask 32) of
    // byte 4.
    const unsigned char bit = static_cast<unsigned char>(1 << (code & 7));
    if (down) {
        m_keymap[code >> 3] |= bit;
    } else {
        m_keymap[code >> 3] &= static_cast<unsigned char>(~bit);
    }
    // The bitmap and last key are already updated here, so a handler that calls isDown sees the
    // new state. The hold covers the whole notification, during which handlers may drop other
    // references to this object.
    object_hold hold(this);
    m_listeners.notify(event_id(down ? event_id::KEY_DOWN : event_id::KEY_UP));
}

void as_key::set_key_down(int code) { set_key(code, true); }

void as_key::set_key_up(int code) { set_key(code, false); }

bool as_key::is_key_down(int code) const {
    // Codes that set_key would refuse read as not pressed, which also keeps the index inside the
    // bitmap.
    if (code < 0 || code >= key_code_count) return false;
    return (m_keymap[code >> 3] & (1 << (code & 7))) != 0;
}

as_object* key_init(player* p) {
    as_key* k = TU_GC_NEW(as_key, (p));
    static const struct {
        const char* name;
        int code;
    } constants[] = {
        {"BACKSPACE", 8}, {"CAPSLOCK", 20}, {"CONTROL", 17}, {"DELETEKEY", 46}, {"DOWN", 40}, {"END", 35},
        {"ENTER", 13},    {"ESCAPE", 27},   {"HOME", 36},    {"INSERT", 45},    {"LEFT", 37}, {"PGDN", 33},
        {"PGUP", 34},     {"RIGHT", 39},    {"SHIFT", 16},   {"SPACE", 32},     {"TAB", 9},   {"UP", 38},
    };
    for (const auto& c : constants) k->set_member(c.name, as_value(c.code));
    k->builtin_member("addListener", as_value(key_add_listener));
    k->builtin_member("getAscii", as_value(key_get_ascii));
    k->builtin_member("getCode", as_value(key_get_code));
    k->builtin_member("isDown", as_value(key_is_down));
    k->builtin_member("isToggled", as_value(key_is_toggled));
    k->builtin_member("removeListener", as_value(key_remove_listener));
    return k;
}

}  // namespace swfplayer
