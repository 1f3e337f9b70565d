#ifndef ZUZAV_SWFPLAYER_RUNTIME_SWFPLAYER_GENERIC_CHARACTER_H
#define ZUZAV_SWFPLAYER_RUNTIME_SWFPLAYER_GENERIC_CHARACTER_H

// The instance of a definition that has no behaviour of its own (shapes,
// morphs, static texts, bitmaps, the drawing canvas): it draws its
// definition and answers hit tests through it.

#include "reader/swfplayer_character_def.h"
#include "runtime/swfplayer_display_character.h"

namespace swfplayer {

class generic_character : public display_character {
public:
    enum { class_id = AS_GENERIC_CHARACTER };

    generic_character(player* player, character_def* def, character* parent, int id);
    ~generic_character() override;

    bool is(int class_id) const override { return class_id == AS_GENERIC_CHARACTER || display_character::is(class_id); }
    bool get_topmost_mouse_entity(character*& te, float x, float y) override;
    void display() override;
    character_def* get_character_def() override { return m_def.get(); }

private:
    gc_ptr<character_def> m_def;
};

// The registered class of a definition, given to a new instance: its
// prototype, the construct event, then the constructor with the
// instance as this.
void instanciate_registered_class(character_def* def, character* ch);

}  // namespace swfplayer

#endif
