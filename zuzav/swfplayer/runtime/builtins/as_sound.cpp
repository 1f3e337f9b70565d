/*
 * Lets scripts attach an exported sample or load a sound file, then play, stop and query it
 * through the sound handler. The natives share one piece of state, the object's m_id: attachSound
 * and loadSound set it, and the others hand it to the handler, with -1 standing for no sound. A
 * flag beside it tells whether the object loaded the sound itself and so has to give it back.
 */
#include "runtime/builtins/as_sound.h"

#include "base/swfplayer_log.h"
#include "reader/shapes/swfplayer_sound.h"
#include "runtime/swfplayer_display_character.h"
#include "runtime/swfplayer_loading.h"
#include "script/swfplayer_environment.h"
#include "script/swfplayer_player.h"

namespace swfplayer {

namespace {

as_sound* this_sound(const fn_call& fn) { return cast_to<as_sound>(fn.this_ptr); }

void sound_attach(const fn_call& fn) {
    as_sound* s = this_sound(fn);
    if (s == nullptr) return;
    if (fn.nargs < 1) {
        log_error("attach sound needs one argument\n");
        return;
    }
    const tu_string name = fn.arg(0).to_tu_string();
    display_character* where = cast_to<display_character>(s->m_target.get_ptr());
    // A Sound whose target is gone, or is not a display character, looks the name up from the
    // calling script's target instead.
    if (where == nullptr && fn.env) where = cast_to<display_character>(fn.env->get_target());
    character_def* res = where ? where->find_exported_resource(name) : nullptr;
    if (res == nullptr) {
        log_error("can't find sound '%s'\n", name.c_str());
        return;
    }
    sound_sample* sample = cast_to<sound_sample>(res);
    if (sample == nullptr) {
        log_error("sound sample is NULL\n");
        return;
    }
    // The failures above leave the earlier sound in place. From here on it is given up, so an id
    // outside 0 to 9999 leaves the object with no sound.
    s->clear();
    const int id = sample->m_sound_handler_id;
    if (id < 0 || id > 9999) {
        log_error("invalid sound sample id: %d\n", id);
        return;
    }
    s->m_id = id;
    // The sample belongs to the movie, so clear() must not delete it from the handler.
    s->m_is_loaded_sound = false;
}

void sound_start(const fn_call& fn) {
    as_sound* s = this_sound(fn);
    sound_handler* handler = get_sound_handler();
    if (s == nullptr || handler == nullptr) return;
    // Only the second argument is used: start(0, 3) passes 3 as the loop count, and start() passes
    // 0.
    const int loops = fn.nargs >= 2 ? fn.arg(1).to_int() : 0;
    log_msg("as_sound play_sound[this=%d][id=%d]", s->m_serial, s->m_id);
    handler->play_sound(s, s->m_id, loops, s->m_mode, -1, -1);
}

void sound_stop(const fn_call& fn) {
    as_sound* s = this_sound(fn);
    sound_handler* handler = get_sound_handler();
    if (s && handler) handler->stop_sound(s->m_id);
}

void sound_set_volume(const fn_call& fn) {
    as_sound* s = this_sound(fn);
    if (s == nullptr) return;
    if (fn.nargs < 1) {
        log_error("set volume of sound needs one argument\n");
        return;
    }
    const int volume = fn.arg(0).to_int();
    // A volume outside 0 to 100 is ignored, not clamped: 150 leaves the volume as it was.
    if (volume < 0 || volume > 100) return;
    sound_handler* handler = get_sound_handler();
    if (handler) handler->set_volume(s->m_id, volume);
}

void sound_load(const fn_call& fn) {
    as_sound* s = this_sound(fn);
    sound_handler* handler = get_sound_handler();
    player* p = fn.get_player();
    if (s == nullptr || handler == nullptr || p == nullptr || fn.nargs < 2) return;
    // Sound files come from the movie's roots like every file a movie
    // names; nothing is fetched.
    const tu_string full = get_full_url(p->get_workdir(), fn.arg(0).to_string());
    tu_string path;
    if (get_file_type(full.c_str()) == 5 || !resolve_load_path(full.c_str(), &path)) {
        log_error("loadSound: '%s' is not a file inside the movie's roots; refused\n", full.c_str());
        return;
    }
    // The new sound is loaded before the old one is cleared, so a failed load keeps the object
    // playable with what it had.
    const int id = handler->load_sound(path.c_str());
    if (id < 0) return;
    s->clear();
    s->m_id = id;
    s->m_is_loaded_sound = true;
}

void sound_get_position(const fn_call& fn) {
    as_sound* s = this_sound(fn);
    sound_handler* handler = get_sound_handler();
    if (s == nullptr || handler == nullptr || fn.result == nullptr) return;
    fn.result->set_int(handler->get_position(s->m_id));
}

void sound_set_type(const fn_call& fn) {
    as_sound* s = this_sound(fn);
    if (s == nullptr) return;
    if (fn.nargs < 1) {
        log_error("sound_type needs one argument\n");
        return;
    }
    const tu_string& mode = fn.arg(0).to_tu_string();
    if (mode == "START_NOT_STOP") {
        s->m_mode = as_sound::START_NOT_STOP;
    } else if (mode == "START") {
        s->m_mode = as_sound::START;
    }
}

// Numbers start at 1 and are shared by all Sound objects of the process, so log lines can tell
// them apart.
int next_serial() {
    static int s_serial = 0;
    return ++s_serial;
}

}  // namespace

as_sound::as_sound(player* p, character* target)
    : as_object(p), m_id(-1), m_mode(START), m_is_loaded_sound(false), m_target(target), m_serial(next_serial()) {
    builtin_member("attachSound", as_value(sound_attach));
    builtin_member("start", as_value(sound_start));
    builtin_member("stop", as_value(sound_stop));
    builtin_member("setVolume", as_value(sound_set_volume));
    builtin_member("loadSound", as_value(sound_load));
    // A getter paired with an empty setter: reading position calls sound_get_position each time.
    builtin_member("position", as_value(as_value(sound_get_position), as_value()));
    builtin_member("setType", as_value(sound_set_type));
}

as_sound::~as_sound() { clear(); }

void as_sound::clear() {
    sound_handler* handler = get_sound_handler();
    // Only a sound this object loaded is deleted. The reset below makes a second call, such as the
    // one from the destructor, do nothing.
    if (m_is_loaded_sound && m_id >= 0 && handler) handler->delete_sound(m_id);
    m_is_loaded_sound = false;
    m_id = -1;
}

void as_global_sound_ctor(const fn_call& fn) {
    character* target = fn.env ? fn.env->get_target() : nullptr;
    // An argument replaces the default target even when it names no character. The object then has
    // no target, and attachSound falls back on its caller's.
    if (fn.nargs > 0) target = cast_to<character>(fn.env ? fn.env->find_target(fn.arg(0)) : fn.arg(0).to_object());
    gc_ptr<as_sound> s = TU_GC_NEW(as_sound, (fn.get_player(), target));
    if (fn.result) fn.result->set_as_object(s.get());
}

}  // namespace swfplayer
