#ifndef ZUZAV_SWFPLAYER_RUNTIME_BUILTINS_AS_SOUND_H
#define ZUZAV_SWFPLAYER_RUNTIME_BUILTINS_AS_SOUND_H

// The global Sound: objects that name a sound and pass play, stop,
// volume and position requests to the sound output interface. Without
// an interface (none is installed in this system) the requests do
// nothing while the object's own state (its sound, its start mode)
// still changes.

#include "base/weak_ptr.h"
#include "script/builtins/as_library.h"
#include "script/swfplayer_object.h"

namespace swfplayer {

class character;

class as_sound : public as_object {
public:
    enum { class_id = AS_SOUND };
    enum start_mode { START = 1, START_NOT_STOP = 2 };

    as_sound(player* player, character* target);
    ~as_sound() override;

    bool is(int class_id) const override { return class_id == AS_SOUND || as_object::is(class_id); }

    // Gives back a sound this object loaded from a file.
    void clear();

    int m_id;
    int m_mode;
    bool m_is_loaded_sound;
    tu_weak_ptr<character> m_target;
    // The number "as_sound play_sound" log lines name this object by.
    int m_serial;
};

void as_global_sound_ctor(const fn_call& fn);

}  // namespace swfplayer

#endif
