/*
 * Reads button definitions and their sounds from the stream and runs the buttons placed from them.
 * The loader fills a definition with records, actions and sounds; instances share it and keep one
 * child slot per record, at the same index. Mouse events move an instance between UP, OVER and
 * DOWN, and that state picks which children advance, draw and count for the bounds, while hit
 * testing uses the definition's records. An event changes the state first, then plays the
 * transition sound, then runs the matching actions in the parent sprite.
 */
#include "runtime/swfplayer_button.h"

#include <cfloat>

#include "base/swfplayer_log.h"
#include "reader/swfplayer_filters.h"
#include "reader/swfplayer_impl.h"
#include "reader/swfplayer_movie_def.h"
#include "runtime/swfplayer_sprite.h"
#include "runtime/swfplayer_text.h"
#include "script/swfplayer_action.h"
#include "script/swfplayer_player.h"
#include "script/swfplayer_stream.h"

namespace swfplayer {

namespace {

// True when n more bytes fit before the end of the tag. The sum is made in long long so that a
// position near the int limit cannot overflow. With the tag ending at 50, position 48 allows 2
// bytes but not 3.
bool have(stream* in, int n) { return in->get_position() + static_cast<long long>(n) <= in->get_tag_end_position(); }

// The key codes of the key numbers below 32 in a condition word; 0 for
// numbers that name no key (they match nothing).
int key_of_condition(int k) {
    static const int table[32] = {0, 37, 39, 36, 35, 45, 46, 0, 8, 0, 0, 0, 0, 13, 38, 40,
                                  34, 33, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // From 32 up the number is already the code: 65 gives 65, while 1 goes through the table and
    // gives 37. k must not be negative; run_actions masks it with 0x7f.
    return k < 32 ? table[k] : k;
}

// Maps a mouse event to its bit in an action's condition word. Zero means there is no such bit and
// must not reach run_actions, which takes anything not above zero as a key code; on_event passes
// on only the events listed here.
int condition_flag(int event_code) {
    switch (event_code) {
        case event_id::ROLL_OVER: return 1;
        case event_id::ROLL_OUT: return 2;
        case event_id::PRESS: return 4;
        case event_id::RELEASE: return 8;
        case event_id::DRAG_OUT: return 16;
        case event_id::DRAG_OVER: return 32;
        case event_id::RELEASE_OUTSIDE: return 64;
        default: return 0;
    }
}

void button_loader(stream* in, int tag_type, movie_definition_sub* m) {
    if (!have(in, 2)) return;
    const int id = in->read_u16();
    // Tag 17 defines no new character: it adds sounds to a button that must already be in the
    // dictionary under this id.
    if (tag_type == 17) {
        character_def* def = m->get_character_def(id);
        button_character_definition* button = cast_to<button_character_definition>(def);
        if (button == nullptr) {
            log_error("DefineButtonSound: character %d is not a button defined before it; skipped\n", id);
            return;
        }
        button->read(in, tag_type, m);
        return;
    }
    gc_ptr<button_character_definition> def = TU_GC_NEW(button_character_definition, (m->get_player()));
    def->read(in, tag_type, m);
    m->add_character(id, def.get());
}

void register_button_loaders() {
    // Texts join with the buttons: both are definitions of the runtime.
    register_text_loaders();
    for (int tag : {7, 17, 34}) {
        loader_function lf = nullptr;
        // A loader already registered for the tag is kept, so running this registrar again passes
        // over these tags.
        if (!get_tag_loader(tag, &lf)) register_tag_loader(tag, button_loader);
    }
}

// Before main: the reader learns of the button loaders as soon as the
// process links the runtime, so a host that reads a movie before it has
// made its first root still reads the buttons. Only the registrar is
// added here; the table itself is filled on first use.
const bool s_button_registrar_added = (add_loader_registrar(register_button_loaders), true);

}  // namespace

void register_runtime_loaders() {
    add_loader_registrar(register_button_loaders);
    ensure_loaders_registered();
}

// Reading.

bool button_record::read(stream* in, int tag_type, movie_definition_sub*) {
    if (!have(in, 1)) return false;
    const int flags = in->read_u8();
    // A zero flags byte ends the record list. A record cut short returns false as well, so the
    // caller stops in both cases.
    if (flags == 0) return false;
    m_has_blend_mode = (flags & 0x20) != 0;
    m_has_filter_list = (flags & 0x10) != 0;
    m_hit_test = (flags & 0x08) != 0;
    m_down = (flags & 0x04) != 0;
    m_over = (flags & 0x02) != 0;
    m_up = (flags & 0x01) != 0;
    if (!have(in, 4)) return false;
    m_character_id = in->read_u16();
    m_button_layer = in->read_u16();
    m_button_matrix.read(in);
    // Only tag 34 records carry a colour transform, filters and a blend mode. Their order is
    // fixed, and an unreadable filter list ends the record because the place of the blend byte
    // after it is then unknown.
    if (tag_type == 34) {
        m_button_cxform.read_rgba(in);
        if (m_has_filter_list && !read_filter_list(in)) return false;
        if (m_has_blend_mode && have(in, 1)) m_blend_mode = in->read_u8();
    }
    // The sizes of the matrix and colour transform are not known in advance, so a record that ran
    // past the tag is caught here, and the caller drops it.
    return in->get_position() <= in->get_tag_end_position();
}

button_action::~button_action() {
    // The buffers were made in read and belong to this object.
    for (int i = 0; i < m_actions.size(); i++) delete m_actions[i];
}

void button_action::read(stream* in, int tag_type) {
    if (tag_type == 34) {
        if (!have(in, 2)) return;
        m_conditions = in->read_u16();
    } else {
        // Other tags store no condition word. 8 is the RELEASE bit of condition_flag, so these
        // actions run on release.
        m_conditions = 8;
    }
    if (get_verbose_action()) log_msg("-------------- actions in button\n");
    action_buffer* ab = new action_buffer;
    ab->read(in);
    m_actions.push_back(ab);
}

void button_character_definition::sound_info::read(stream* in) {
    // The two skipped bits and the six flags fill one byte. The optional fields then follow as in
    // point, out point, loops and envelope, which is not the order of the flags.
    in->read_uint(2);
    m_stop_playback = in->read_bool();
    m_no_multiple = in->read_bool();
    m_has_envelope = in->read_bool();
    m_has_loops = in->read_bool();
    m_has_out_point = in->read_bool();
    m_has_in_point = in->read_bool();
    if (m_has_in_point && have(in, 4)) m_in_point = in->read_u32();
    if (m_has_out_point && have(in, 4)) m_out_point = in->read_u32();
    if (m_has_loops && have(in, 2)) m_loop_count = in->read_u16();
    m_envelopes.clear();
    if (m_has_envelope && have(in, 1)) {
        const int n = in->read_u8();
        // An envelope point takes 8 bytes (4 + 2 + 2). The count comes from the file, so the loop
        // also ends when the tag has no room for another: a count of 10 with 24 bytes left gives 3
        // points.
        for (int i = 0; i < n && have(in, 8); i++) {
            sound_envelope e;
            e.m_mark44 = in->read_u32();
            e.m_level0 = in->read_u16();
            e.m_level1 = in->read_u16();
            m_envelopes.push_back(e);
        }
    }
    if (get_verbose_parse()) {
        log_msg("\thas_envelope = %d\n", m_has_envelope);
        log_msg("\thas_loops = %d\n", m_has_loops);
        log_msg("\thas_out_point = %d\n", m_has_out_point);
        log_msg("\thas_in_point = %d\n", m_has_in_point);
        log_msg("\tin_point = %d\n", m_in_point);
        log_msg("\tout_point = %d\n", m_out_point);
        log_msg("\tloop_count = %d\n", m_loop_count);
        log_msg("\tenvelope size = %d\n", m_envelopes.size());
    }
}

button_character_definition::button_character_definition(player* p)
    : character_def(p), m_menu(false), m_sound(nullptr) {}

button_character_definition::~button_character_definition() {
    // The definition owns its actions and its sound block through raw pointers.
    for (int i = 0; i < m_button_actions.size(); i++) delete m_button_actions[i];
    delete m_sound;
}

void button_character_definition::read(stream* in, int tag_type, movie_definition_sub* m) {
    if (tag_type == 17) {
        if (m_sound) {
            log_error("DefineButtonSound: the button has its sounds already; the second set is skipped\n");
            return;
        }
        m_sound = new button_sound_def;
        if (get_verbose_parse()) log_msg("button sound options:\n");
        // The four slots are the sounds for ROLL_OUT, ROLL_OVER, PRESS and RELEASE, in the order
        // play_transition_sound indexes them. A slot with id 0 has no style data after it, so
        // reading goes straight on to the next id.
        for (int i = 0; i < 4 && have(in, 2); i++) {
            button_sound_info& info = m_sound->m_button_sounds[i];
            info.m_sound_id = in->read_u16();
            if (info.m_sound_id == 0) continue;
            // Samples exist only while a sound handler is installed; without
            // one the id stays, the sample is unknown and nothing plays.
            info.m_sam = m->get_sound_sample(info.m_sound_id);
            if (get_verbose_parse()) log_msg("\n\tsound_id = %d\n", info.m_sound_id);
            info.m_sound_style.read(in);
        }
        return;
    }
    if (tag_type == 7) {
        for (;;) {
            button_record r;
            if (!r.read(in, tag_type, m)) break;
            m_button_records.push_back(r);
        }
        // Tag 7 has a single action block right after the records. The action is stored before it
        // is read, so the definition owns it however the read ends.
        if (have(in, 1)) {
            button_action* a = new button_action;
            m_button_actions.push_back(a);
            a->read(in, tag_type);
        }
        return;
    }
    if (!have(in, 3)) return;
    m_menu = in->read_u8() != 0;
    // The offset counts from the start of its own field, so that position is saved before the
    // field is read. With the field at 100 and an offset of 40, the first action starts at 140.
    const int offset_field = in->get_position();
    const int action_offset = in->read_u16();
    for (;;) {
        button_record r;
        if (!r.read(in, tag_type, m)) break;
        m_button_records.push_back(r);
    }
    if (action_offset == 0) return;
    int next = offset_field + action_offset;
    // Each action begins with the distance to the next, counted from that distance field: an
    // action at 140 with a distance of 25 leads to 165. Zero marks the last one. Any other
    // distance is at least 1, so the position moves forward on each pass and the loop must end.
    while (next < in->get_tag_end_position()) {
        in->set_position(next);
        if (!have(in, 2)) break;
        const int start = in->get_position();
        const int next_offset = in->read_u16();
        button_action* a = new button_action;
        m_button_actions.push_back(a);
        a->read(in, tag_type);
        if (next_offset == 0) break;
        next = start + next_offset;
    }
}

character* button_character_definition::create_character_instance(character* parent, int id) {
    return TU_GC_NEW(button_character_instance, (get_player(), this, parent, id));
}

// The instance.

button_character_instance::button_character_instance(player* p, button_character_definition* def,
                                                     character* parent, int id)
    : display_character(p, parent, id), m_def(def), m_mouse_state(UP), m_enabled(true) {
    TU_ASSERT(m_def.get() != nullptr);
    // Slots match the definition's records by index. A record left out below keeps a null slot, so
    // code that walks this array has to test each entry.
    m_record_character.resize(m_def->m_button_records.size());
    display_character* dparent = get_display_parent();
    movie_definition* movie = dparent ? dparent->get_movie_definition() : nullptr;
    movie_definition_sub* sub = movie && movie->is(AS_MOVIE_DEF_SUB) ? static_cast<movie_definition_sub*>(movie)
                                                                     : nullptr;
    for (int i = 0; i < m_def->m_button_records.size(); i++) {
        button_record& rec = m_def->m_button_records[i];
        // The result is stored in the shared definition, so later instances find the record
        // resolved. Without a movie definition to search, a record not resolved earlier is left
        // out.
        if (rec.m_character_def == nullptr && sub) rec.m_character_def = sub->get_character_def(rec.m_character_id);
        // A record that names nothing in the dictionary has no child: a
        // damaged file loses that part of the button, not the player.
        if (rec.m_character_def == nullptr || rec.m_character_def == m_def.get()) {
            // A record that names this very button ends here too, because making its child would
            // make the same button again without end.
            log_error("button: record %d names character %d, which is not defined; it is left out\n", i,
                      rec.m_character_id);
            continue;
        }
        gc_ptr<display_character> child = create_instance_of(rec.m_character_def, this, id);
        if (child.get() == nullptr) continue;
        child->set_matrix(rec.m_button_matrix, false);
        child->set_cxform(rec.m_button_cxform, false);
        m_record_character[i] = child;
    }
}

button_character_instance::~button_character_instance() {}

character_def* button_character_instance::get_character_def() { return m_def.get(); }

bool button_character_instance::is_active(const button_record& rec) const {
    // A record may be flagged for several states, so its child can stay active across a change.
    // One with only the hit flag is never active and serves hit testing alone.
    return (m_mouse_state == UP && rec.m_up) || (m_mouse_state == DOWN && rec.m_down) ||
           (m_mouse_state == OVER && rec.m_over);
}

bool button_character_instance::get_member(const tu_stringi& name, as_value* val) {
    if (get_standard_member(name) == M_ENABLED) {
        val->set_bool(is_enabled());
        return true;
    }
    return display_character::get_member(name, val);
}

bool button_character_instance::set_member(const tu_stringi& name, const as_value& val) {
    if (get_standard_member(name) == M_ENABLED) {
        as_value new_value(val);
        // The watcher gets the old value and a pointer to the new one, so whatever it leaves there
        // is what is stored.
        call_watcher(name, as_value(m_enabled), &new_value);
        m_enabled = new_value.to_bool();
        return true;
    }
    return display_character::set_member(name, val);
}

// Runs each action whose conditions match, in file order, and tells whether any did. A positive
// flag is a bit from condition_flag, a negative one a key code with its sign turned. Bits 9 to 15
// of the conditions hold a key number: 0x0200 gives number 1, whose code is 37, and so matches a
// flag of -37.
bool button_character_instance::run_actions(int flag) {
    sprite_instance* parent = cast_to<sprite_instance>(get_parent());
    if (parent == nullptr) return false;
    // Actions are script code and may remove the parent or the button while the loop runs, so the
    // parent and the definition are held until it ends; on_event holds the button itself.
    gc_ptr<sprite_instance> hold_parent(parent);
    gc_ptr<button_character_definition> hold_def = m_def;
    bool ran = false;
    for (int i = 0; i < m_def->m_button_actions.size(); i++) {
        const button_action* a = m_def->m_button_actions[i];
        const bool match = flag > 0 ? (a->m_conditions & flag) != 0
                                    : ((a->m_conditions >> 9) & 0x7f) != 0 &&
                                          key_of_condition((a->m_conditions >> 9) & 0x7f) == -flag;
        if (!match) continue;
        parent->do_actions(a->m_actions);
        ran = true;
    }
    return ran;
}

bool button_character_instance::on_event(const event_id& id) {
    if (get_parent() == nullptr || m_def.get() == nullptr) return false;
    gc_ptr<button_character_instance> hold(this);
    display_character::on_event(id);
    if (id.m_id == event_id::KEY_PRESS) {
        if (id.m_event_args == nullptr || id.m_event_args->size() < 1) return false;
        const int code = (*id.m_event_args)[0].to_int();
        // Only a positive code is negated, so a key can never be taken for a mouse flag. Key
        // presses leave the mouse state alone and play no sound.
        return code > 0 && run_actions(-code);
    }
    if (id.m_id > 7) return false;
    // The state is set before any action runs, so scripts already see the new one. Press, drag out
    // and release outside go through DOWN, OVER and UP.
    switch (id.m_id) {
        case event_id::RELEASE:
        case event_id::ROLL_OVER:
        case event_id::DRAG_OUT:
            m_mouse_state = OVER;
            break;
        case event_id::PRESS:
        case event_id::DRAG_OVER:
            m_mouse_state = DOWN;
            break;
        case event_id::RELEASE_OUTSIDE:
        case event_id::ROLL_OUT:
            m_mouse_state = UP;
            break;
        default:
            return false;
    }
    play_transition_sound(id.m_id);
    return run_actions(condition_flag(id.m_id));
}

void button_character_instance::play_transition_sound(int event_code) {
    // The device installs no sound handler: then buttons stay silent.
    sound_handler* handler = get_sound_handler();
    if (handler == nullptr || m_def->m_sound == nullptr) return;
    int bi = -1;
    switch (event_code) {
        case event_id::ROLL_OUT: bi = 0; break;
        case event_id::ROLL_OVER: bi = 1; break;
        case event_id::PRESS: bi = 2; break;
        case event_id::RELEASE: bi = 3; break;
        default: return;
    }
    const button_character_definition::button_sound_info& info = m_def->m_sound->m_button_sounds[bi];
    if (info.m_sound_id == 0) return;
    // A damaged file may name a sound it never defined.
    sound_sample* sam = info.m_sam.get_ptr();
    if (sam == nullptr) {
        log_error("button: sound %d of a transition is not defined; not played\n", info.m_sound_id);
        return;
    }
    const int handle = sam->m_sound_handler_id;
    // With the stop flag set, the transition silences the sound instead of starting it.
    if (info.m_sound_style.m_stop_playback) {
        handler->stop_sound(handle);
    } else {
        handler->play_sound(nullptr, handle, info.m_sound_style.m_loop_count, 0, -1, -1);
    }
}

void button_character_instance::advance(float delta_time) {
    gc_ptr<button_character_instance> hold(this);
    for (int i = 0; i < m_record_character.size(); i++) {
        display_character* ch = m_record_character[i].get();
        if (ch == nullptr) continue;
        // Children of other states do not advance; they are only reported alive, so their time
        // stands still until their state returns.
        if (is_active(m_def->m_button_records[i])) {
            ch->advance(delta_time);
        } else {
            ch->alive();
        }
    }
}

void button_character_instance::alive() { this_alive(); }

void button_character_instance::this_alive() {
    player* p = get_player();
    // An object that is no longer garbage has been marked already, so the walk stops here and a
    // cycle cannot run for ever.
    if (p == nullptr || !p->is_garbage(this)) return;
    as_object::this_alive();
    // If the base call left this object unmarked, the children are not visited: the test above
    // could not stop a cycle that leads back here.
    if (p->is_garbage(this)) return;
    for (int i = 0; i < m_record_character.size(); i++) {
        if (m_record_character[i].get()) m_record_character[i]->this_alive();
    }
}

void button_character_instance::clear_refs(tu_hash<as_object*, bool>* visited, as_object* target) {
    if (!begin_clear_refs(visited)) return;
    clear_member_refs(visited, target);
    for (int i = 0; i < m_record_character.size(); i++) {
        if (m_record_character[i].get()) m_record_character[i]->clear_refs(visited, target);
    }
    end_clear_refs();
}

bool button_character_instance::get_topmost_mouse_entity(character*& te, float x, float y) {
    if (!get_visible() || !is_enabled()) return false;
    point local;
    // The point comes in the parent's space and is taken back through the button's matrix, then
    // each record's. With a button moved by (100, 50) and a record by (10, 0), the point (110, 60)
    // becomes (10, 10) and then (0, 10).
    m_matrix.transform_by_inverse(&local, point(x, y));
    for (int i = 0; i < m_def->m_button_records.size(); i++) {
        const button_record& rec = m_def->m_button_records[i];
        // The test uses the record's definition, not its child, so the hit area is the same in
        // every mouse state. The button itself is reported, never a child.
        if (!rec.m_hit_test || rec.m_character_def == nullptr) continue;
        point sub;
        rec.m_button_matrix.transform_by_inverse(&sub, local);
        if (rec.m_character_def->point_test_local(sub.m_x, sub.m_y)) {
            te = this;
            return true;
        }
    }
    return false;
}

void button_character_instance::execute_frame_tags(int frame, bool state_only) {
    // Only frame 0 is passed on, and it reaches the children of all states, not just the active
    // ones.
    if (frame != 0) return;
    for (int i = 0; i < m_record_character.size(); i++) {
        if (m_record_character[i].get()) m_record_character[i]->execute_frame_tags(0, state_only);
    }
}

void button_character_instance::display() {
    gc_ptr<button_character_instance> hold(this);
    // Drawing follows the order of the records, not their m_button_layer.
    for (int i = 0; i < m_record_character.size(); i++) {
        display_character* ch = m_record_character[i].get();
        if (ch && is_active(m_def->m_button_records[i])) ch->display();
    }
    do_display_callback();
}

void button_character_instance::get_bound(rect* r) {
    // A button without records leaves the caller's rect as it was.
    if (m_def->m_button_records.size() == 0) return;
    // The box starts inside out, so the first active child's rect replaces it whole and later ones
    // widen it.
    r->x_min = FLT_MAX;
    r->y_min = FLT_MAX;
    r->x_max = -FLT_MAX;
    r->y_max = -FLT_MAX;
    for (int i = 0; i < m_record_character.size(); i++) {
        display_character* ch = m_record_character[i].get();
        if (ch == nullptr || !is_active(m_def->m_button_records[i])) continue;
        rect child;
        ch->get_bound(&child);
        rect outer;
        outer.enclose_transformed_rect(m_matrix, child);
        r->expand_to_rect(outer);
    }
}

bool button_character_instance::has_keypress_event() {
    for (int i = 0; i < m_def->m_button_actions.size(); i++) {
        // 0xfe00 is 0x7f shifted left by 9, the key number bits that run_actions reads. Any
        // nonzero number counts, even one that key_of_condition maps to 0.
        if (m_def->m_button_actions[i]->m_conditions & 0xfe00) return true;
    }
    return false;
}

}  // namespace swfplayer
