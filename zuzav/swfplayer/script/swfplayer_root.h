#ifndef ZUZAV_SWFPLAYER_SCRIPT_SWFPLAYER_ROOT_H
#define ZUZAV_SWFPLAYER_SCRIPT_SWFPLAYER_ROOT_H

// The root of a playing movie as the script machine sees it: the top
// movie clip, whose environment runs event handlers and host calls.

#include "base/ref_counted.h"
#include "base/weak_ptr.h"

namespace swfplayer {

class player;
class character;
class listener;

class root : public ref_counted {
public:
    // Makes itself the player's current root.
    explicit root(player* player);
    ~root() override;

    void set_root_movie(character* movie);
    character* get_root_movie() const { return m_movie.get(); }
    player* get_player() const { return m_player.get_ptr(); }
    // Whether the movie's scripts are ActionScript 3 byte code (its file
    // attributes say so); environments made while such a root plays open
    // with the global object on their scope stack.
    bool is_avm2() const { return m_is_avm2; }
    void set_avm2(bool on) { m_is_avm2 = on; }
    // The list that timers join to advance with the root; a root that
    // never advances (a bare script stage) has none.
    virtual listener* get_listener() { return nullptr; }
    // The SWF version of the movie; 0 when the root plays no file.
    virtual int get_movie_version() const { return 0; }
    // Silences every sound the movie plays; a root without sound output
    // has nothing to stop.
    virtual void stop_all_sounds() {}

private:
    gc_ptr<character> m_movie;
    tu_weak_ptr<player> m_player;
    bool m_is_avm2;
};

}  // namespace swfplayer

#endif
