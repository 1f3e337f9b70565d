#ifndef ZUZAV_SWFPLAYER_SCRIPT_BUILTINS_AS_KEY_H
#define ZUZAV_SWFPLAYER_SCRIPT_BUILTINS_AS_KEY_H

// The global Key object: which keys are down, the last key, and the
// listeners told of onKeyDown and onKeyUp. The player feeds it key
// events through notify_key_object.

#include "script/swfplayer_listener.h"
#include "script/swfplayer_object.h"

namespace swfplayer {

class as_key : public as_object {
public:
    enum { class_id = AS_KEY };
    // Codes 0 to 255: a byte-sized key code from a host keyboard is
    // tracked, not dropped (codes above 222 exist on real layouts).
    enum { key_code_count = 256 };

    explicit as_key(player* player);
    ~as_key() override {}

    bool is(int class_id) const override { return class_id == AS_KEY || as_object::is(class_id); }

    void set_key_down(int code);
    void set_key_up(int code);
    bool is_key_down(int code) const;
    int get_last_key_pressed() const { return m_last_key_pressed; }
    listener& get_listeners() { return m_listeners; }

private:
    void set_key(int code, bool down);

    unsigned char m_keymap[key_code_count / 8];
    int m_last_key_pressed;
    listener m_listeners;
};

as_object* key_init(player* p);

}  // namespace swfplayer

#endif
