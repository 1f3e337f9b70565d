/*
 * Builds a definition with the id -1 and weak references to its player and class constructor, so
 * it keeps neither alive.
 */
#include "reader/swfplayer_character_def.h"

#include "script/swfplayer_function.h"
#include "script/swfplayer_object.h"
#include "script/swfplayer_player.h"

namespace swfplayer {

character_def::character_def(player* p) : m_id(-1), m_player(p) { TU_ASSERT(p); }

character_def::~character_def() {}

void character_def::set_registered_class_constructor(as_function* ctor) { m_registered_class_constructor = ctor; }

}  // namespace swfplayer
