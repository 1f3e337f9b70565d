#ifndef ZUZAV_SWFPLAYER_SWFPLAYER_ROOT_H
#define ZUZAV_SWFPLAYER_SWFPLAYER_ROOT_H

// The root of a playing movie as the script machine sees it: the top
// movie clip, whose environment runs event handlers and host calls.

#include "base/ref_counted.h"
#include "base/weak_ptr.h"

namespace swfplayer {

class player;
class character;

class root : public ref_counted {
public:
    // Makes itself the player's current root.
    explicit root(player* player);
    ~root() override;

    void set_root_movie(character* movie);
    character* get_root_movie() const { return m_movie.get(); }
    player* get_player() const { return m_player.get_ptr(); }

private:
    gc_ptr<character> m_movie;
    tu_weak_ptr<player> m_player;
};

}  // namespace swfplayer

#endif
