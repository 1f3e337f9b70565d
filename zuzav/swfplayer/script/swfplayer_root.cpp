/*
 * Ties a root to its player and holds its top clip.
 */
#include "script/swfplayer_root.h"

#include "script/swfplayer_character.h"
#include "script/swfplayer_player.h"

namespace swfplayer {

root::root(player* p) : m_player(p), m_is_avm2(false) {
    // Weak pointers both ways: neither owns the other.
    if (p) p->set_root(this);
}

root::~root() {}

void root::set_root_movie(character* movie) {
    TU_ASSERT(movie != nullptr);
    m_movie = movie;
}

}  // namespace swfplayer
