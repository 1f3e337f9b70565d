#ifndef ZUZAV_SWFPLAYER_RUNTIME_BUILTINS_AS_MCLOADER_H
#define ZUZAV_SWFPLAYER_RUNTIME_BUILTINS_AS_MCLOADER_H

// MovieClipLoader: loads a movie file into a clip and tells its
// listeners how the load goes. loadClip reads the file at once, through
// the runtime's confined loading (only files inside the movie's roots,
// no URLs); the placing and the progress events follow on the loader's
// next advances, which the root drives while the loader is registered.

#include "base/weak_ptr.h"
#include "reader/swfplayer_movie_def.h"
#include "script/builtins/as_library.h"
#include "script/swfplayer_listener.h"
#include "script/swfplayer_object.h"

namespace swfplayer {

class character;

class as_mcloader : public as_object {
public:
    enum { class_id = AS_MCLOADER };

    struct loadable_movie {
        gc_ptr<movie_def_impl> m_def;
        tu_weak_ptr<character> m_target;
        // The character that replaced the target; weak, so a placed movie
        // removed while its load is pending reads as null.
        tu_weak_ptr<character> m_placed;
        bool m_was_placed;
        loadable_movie() : m_was_placed(false) {}
    };

    explicit as_mcloader(player* player);
    ~as_mcloader() override;

    bool is(int class_id) const override { return class_id == AS_MCLOADER || as_object::is(class_id); }
    void advance(float delta_time) override;

    listener& get_listeners() { return m_listeners; }
    void add_pending(const loadable_movie& load) { m_pending.push_back(load); }
    int pending_count() const { return m_pending.size(); }

private:
    listener m_listeners;
    array<loadable_movie> m_pending;
};

void as_global_mcloader_ctor(const fn_call& fn);

}  // namespace swfplayer

#endif
