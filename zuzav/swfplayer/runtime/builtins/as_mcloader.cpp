/*
 * Lets a script load movie files into clips and follow the progress through events. loadClip reads
 * the file, queues the definition with its target and sends the start event; the swap itself waits
 * for advance, which walks the queue, replaces a target at most once per load and sends the init,
 * progress and complete events. addListener puts the loader on the movie root's listener list, and
 * advance takes it off when it finds the queue empty.
 */
#include "runtime/builtins/as_mcloader.h"

#include "base/swfplayer_log.h"
#include "reader/swfplayer_impl.h"
#include "reader/swfplayer_movie_def.h"
#include "runtime/swfplayer_loading.h"
#include "runtime/swfplayer_movie_root.h"
#include "runtime/swfplayer_sprite.h"
#include "script/swfplayer_action.h"
#include "script/swfplayer_environment.h"
#include "script/swfplayer_player.h"

namespace swfplayer {

namespace {

as_mcloader* this_loader(const fn_call& fn) { return cast_to<as_mcloader>(fn.this_ptr); }

// With an environment the target is looked up through it; without one the value itself must
// convert to an object. A result that is not a character comes back as null.
character* resolve_target(const fn_call& fn, const as_value& target) {
    as_object* found = fn.env ? fn.env->find_target(target) : target.to_object();
    return cast_to<character>(found);
}

// The movie file a loadClip names, read at once; null (logged) when it is
// not a movie file inside the movie's roots or cannot be read.
movie_def_impl* read_movie(player* p, const tu_string& url, gc_ptr<movie_definition>* keep) {
    // The returned pointer is only borrowed from *keep, so the caller must let keep live as long
    // as it uses the definition.
    const tu_string full = get_full_url(p->get_workdir(), url.c_str());
    if (get_file_type(full.c_str()) == 5) {
        log_error("loadClip: %s is a URL; nothing is fetched\n", full.c_str());
        return nullptr;
    }
    tu_string path;
    if (!resolve_load_path(full.c_str(), &path)) {
        log_error("loadClip: '%s' is not a file inside the movie's roots; refused\n", full.c_str());
        return nullptr;
    }
    *keep = create_movie(p, path.c_str());
    return cast_to<movie_def_impl>(keep->get());
}

void mcloader_add_listener(const fn_call& fn) {
    as_mcloader* loader = this_loader(fn);
    // The result starts as false so that the early return below need not set it.
    if (fn.result) fn.result->set_bool(false);
    if (loader == nullptr || fn.nargs != 1) return;
    as_object* obj = fn.arg(0).to_object();
    if (obj) loader->get_listeners().add(obj);
    movie_root* r = movie_root_of(loader->get_player());
    if (r) r->add_listener(loader);
    if (fn.result) fn.result->set_bool(true);
}

void mcloader_remove_listener(const fn_call& fn) {
    as_mcloader* loader = this_loader(fn);
    if (fn.result) fn.result->set_bool(false);
    if (loader == nullptr || fn.nargs != 1) return;
    loader->get_listeners().remove(fn.arg(0).to_object());
    if (fn.result) fn.result->set_bool(true);
}

void mcloader_load_clip(const fn_call& fn) {
    as_mcloader* loader = this_loader(fn);
    if (fn.result) fn.result->set_bool(false);
    player* p = fn.get_player();
    if (loader == nullptr || p == nullptr || fn.nargs != 2) return;
    // Handlers run script that may drop the last reference to the loader, so it is held until the
    // call ends.
    object_hold hold(loader);
    const tu_string url = fn.arg(0).to_tu_string();
    const as_value target = fn.arg(1);
    array<as_value> args;
    // The clip's place in the event arguments; nothing has been placed yet, so it stays a default
    // value.
    args.push_back(as_value());
    gc_ptr<movie_definition> keep;
    movie_def_impl* def = read_movie(p, url, &keep);
    if (def == nullptr) {
        if (get_verbose_action()) log_msg("can't create movie from %s\n", url.c_str());
        args.push_back(as_value("URLNotFound"));
        loader->get_listeners().notify(event_id(event_id::ONLOAD_ERROR, &args));
        return;
    }
    as_mcloader::loadable_movie load;
    load.m_def = def;
    // Only a movie clip can be replaced by a movie: anything else is no target.
    load.m_target = cast_to<sprite_instance>(resolve_target(fn, target));
    // A target that is not a movie clip leaves m_target empty. The load is queued all the same:
    // advance then replaces nothing but still sends the events.
    loader->add_pending(load);
    loader->get_listeners().notify(event_id(event_id::ONLOAD_START, &args));
    if (fn.result) fn.result->set_bool(true);
}

void mcloader_unload_clip(const fn_call& fn) {
    if (fn.result) fn.result->set_bool(false);
    if (fn.nargs != 1) return;
    character* target = resolve_target(fn, fn.arg(0));
    if (target) {
        // Keeps the target alive while load_file runs on it.
        gc_ptr<character> hold(target);
        target->load_file("", 0);
    }
    if (fn.result) fn.result->set_bool(true);
}

void mcloader_get_progress(const fn_call& fn) {
    if (fn.result == nullptr || this_loader(fn) == nullptr) return;
    // Null stays the answer unless there is exactly one argument and it is a movie clip.
    fn.result->set_null();
    sprite_instance* clip = fn.nargs == 1 ? cast_to<sprite_instance>(fn.arg(0).to_object()) : nullptr;
    if (clip == nullptr) return;
    gc_ptr<as_object> progress = TU_GC_NEW(as_object, (fn.get_player()));
    progress->set_member("bytesLoaded", as_value(clip->get_loaded_bytes()));
    progress->set_member("bytesTotal", as_value(clip->get_file_bytes()));
    fn.result->set_as_object(progress.get());
}

}  // namespace

as_mcloader::as_mcloader(player* p) : as_object(p) {
    builtin_member("addListener", as_value(mcloader_add_listener));
    builtin_member("removeListener", as_value(mcloader_remove_listener));
    builtin_member("loadClip", as_value(mcloader_load_clip));
    builtin_member("unloadClip", as_value(mcloader_unload_clip));
    builtin_member("getProgress", as_value(mcloader_get_progress));
}

as_mcloader::~as_mcloader() {}

void as_mcloader::advance(float /*delta_time*/) {
    object_hold hold(this);
    // The loop below never unregisters the loader; that waits for a later call that still finds
    // the queue empty, so a handler of the last load can queue another one first.
    if (m_pending.size() == 0) {
        movie_root* r = movie_root_of(get_player());
        if (r) r->remove_listener(this);
        return;
    }
    // Handlers may start more loads (appended behind) while this runs;
    // every entry is read again by index after each notification.
    for (int i = 0; i < m_pending.size();) {
        // A reference of its own, so the definition outlives the entry if a handler changes the
        // queue.
        gc_ptr<movie_def_impl> def = m_pending[i].m_def;
        array<as_value> args;
        args.push_back(as_value(m_pending[i].m_placed.get_ptr()));
        if (def->get_loading_frame() >= 1 && !m_pending[i].m_was_placed) {
            // Set before replace_me and the handlers run, so that a nested call of advance cannot
            // place the same movie twice.
            m_pending[i].m_was_placed = true;
            character* target = m_pending[i].m_target.get_ptr();
            if (target) {
                // Keeps the old character alive while replace_me is still running on it.
                gc_ptr<character> hold_target(target);
                m_pending[i].m_placed = target->replace_me(def.get());
            }
            m_listeners.notify(event_id(event_id::ONLOAD_INIT, &args));
        }
        // Loaded and total bytes go behind the clip; the progress and complete events share this
        // one array.
        args.push_back(as_value(def->get_loaded_bytes()));
        args.push_back(as_value(def->get_file_bytes()));
        // With 400 of 1000 bytes loaded the entry stays queued and the index moves on; at 1000 of
        // 1000 it gets a last progress event and then the complete event.
        if (def->get_loaded_bytes() < def->get_file_bytes()) {
            m_listeners.notify(event_id(event_id::ONLOAD_PROGRESS, &args));
            i++;
            continue;
        }
        m_listeners.notify(event_id(event_id::ONLOAD_PROGRESS, &args));
        m_listeners.notify(event_id(event_id::ONLOAD_COMPLETE, &args));
        // i is not increased here: the removal brings another entry to this index, and stepping on
        // would skip it.
        m_pending.remove(i);
    }
}

void as_global_mcloader_ctor(const fn_call& fn) {
    gc_ptr<as_mcloader> loader = TU_GC_NEW(as_mcloader, (fn.get_player()));
    // The local gc_ptr keeps the new loader alive until the result has taken it.
    if (fn.result) fn.result->set_as_object(loader.get());
}

}  // namespace swfplayer
