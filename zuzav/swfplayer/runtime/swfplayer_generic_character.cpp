/*
 * Draws a placed character and answers hit tests by passing both jobs to its definition, and gives
 * new instances their script class. Class setup runs in a fixed order: find the constructor,
 * create the prototype, raise the construct event, then call the constructor.
 */
#include "runtime/swfplayer_generic_character.h"

#include "base/swfplayer_log.h"
#include "script/swfplayer_action.h"
#include "script/swfplayer_function.h"
#include "script/swfplayer_player.h"

namespace swfplayer {

generic_character::generic_character(player* p, character_def* def, character* parent, int id)
    : display_character(p, parent, id), m_def(def) {
    // The drawing and hit-test methods use m_def without a null check, so a definition is required
    // here.
    TU_ASSERT(m_def.get() != nullptr);
}

generic_character::~generic_character() {}

bool generic_character::get_topmost_mouse_entity(character*& te, float x, float y) {
    if (!get_visible()) return false;
    point local;
    // The point arrives in the space m_matrix maps into, so the inverse brings it to the
    // definition's own coordinates.
    m_matrix.transform_by_inverse(&local, point(x, y));
    if (m_def->point_test_local(local.m_x, local.m_y)) {
        te = this;
        return true;
    }
    return false;
}

void generic_character::display() {
    m_def->display(this);
    do_display_callback();
}

void instanciate_registered_class(character_def* def, character* ch) {
    if (def == nullptr || ch == nullptr) return;
    as_function* ctor = def->get_registered_class_constructor();
    if (ctor == nullptr) {
        ctor = def->instanciate_class(ch);
        // Kept on the definition, so later instances skip the lookup through instanciate_class.
        if (ctor) def->set_registered_class_constructor(ctor);
    }
    if (ctor == nullptr) return;
    // Both are held because the event and the constructor run script that may drop other
    // references.
    gc_ptr<as_function> hold_ctor(ctor);
    gc_ptr<character> hold(ch);
    ch->set_instance_link(ch);
    ch->create_proto(as_value(ctor));
    ch->on_event(event_id(event_id::CONSTRUCT));
    player* p = ch->get_player();
    if (p == nullptr) return;
    as_environment env(p);
    call_method(ctor, &env, as_value(ch), 0, 0);
}

}  // namespace swfplayer
