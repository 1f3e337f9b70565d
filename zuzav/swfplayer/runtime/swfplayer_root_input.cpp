/*
 * Turns pointer and key reports into events on characters. A pointer report is stored, the root
 * sprite is searched for the topmost entity under it, and generate_mouse_button_events compares
 * that entity and the button with what the previous pass left in m_mouse_button_state. Key reports
 * go to the player, the keypress listeners and, for Tab, the search for the next text field.
 * Dragging is a separate path: set_drag_state records the grab offset and do_mouse_drag places the
 * character from the stored pointer.
 */
#include <cstring>

#include "base/swfplayer_log.h"
#include "reader/swfplayer_render.h"
#include "runtime/swfplayer_movie_root.h"
#include "runtime/swfplayer_sprite.h"
#include "script/swfplayer_action.h"
#include "script/swfplayer_mutex.h"
#include "script/swfplayer_player.h"

namespace swfplayer {

namespace {

// Accepts null, so the button pass can send to an empty active entity without testing first.
void send(character* ch, event_id::id_code code) {
    if (ch) ch->on_event(event_id(code));
}

bool tracks_as_menu(character* ch) {
    display_character* dc = cast_to<display_character>(ch);
    return dc && dc->get_track_as_menu();
}

bool handles_mouse(character* ch) {
    display_character* dc = cast_to<display_character>(ch);
    return dc && dc->can_handle_mouse_event();
}

}  // namespace

void movie_root::get_mouse_state(int* x, int* y, int* buttons) const {
    *x = m_mouse_x;
    *y = m_mouse_y;
    *buttons = m_mouse_buttons;
}

void movie_root::notify_mouse_state(int x, int y, int buttons) {
    // Script run by the listeners and handlers may drop the last outside reference to this root.
    gc_ptr<movie_root> hold(this);
    const bool moved = x != m_mouse_x || y != m_mouse_y;
    m_mouse_x = x;
    m_mouse_y = y;
    m_mouse_buttons = buttons;
    // Listeners hear every second move. The thinning state is this
    // root's own: another movie's pointer must not change what this one
    // hears.
    if (moved) {
        // With the primary button alone held the flag alternates: one move notifies the listeners
        // and returns before the hit test, the next skips the listeners and is hit-tested. With no
        // button down the flag is cleared on each report, so such moves are both heard and
        // hit-tested.
        if (!m_last_mouse_move) m_mouse_listener.notify(event_id(event_id::MOUSE_MOVE));
        m_last_mouse_move = !m_last_mouse_move;
    }
    if (buttons == 0) m_last_mouse_move = false;
    if (buttons == 1 && m_last_mouse_move) return;
    sprite_instance* movie = get_root_sprite();
    character* topmost = nullptr;
    if (movie) {
        gc_ptr<sprite_instance> hold_movie(movie);
        // Pixels become twips, 20 to a pixel: x 15 is searched at 300. Without a root sprite
        // topmost stays null, as if the pointer were over nothing.
        movie->get_topmost_mouse_entity(topmost, x * 20.0f, y * 20.0f);
    }
    m_mouse_button_state.m_topmost_entity = topmost;
    m_mouse_button_state.m_mouse_button_state_current = (buttons & 1) != 0;
    generate_mouse_button_events();
}

// Replays the last position with no buttons, so a cancelled touch ends in the normal release
// events. The second half of the test covers a press that was stored but returned before the
// button pass.
void movie_root::ccTouchCancelled() {
    if (m_mouse_button_state.m_mouse_button_state_last || (m_mouse_buttons & 1)) {
        notify_mouse_state(m_mouse_x, m_mouse_y, 0);
    }
}

// A probe that leaves the pointer and button state alone. The entity decides, not the search's
// return value, because a sprite can report a hit while nothing under the point takes mouse
// events.
bool movie_root::isTouchHandled(float x, float y) {
    sprite_instance* movie = get_root_sprite();
    if (movie == nullptr) return false;
    character* te = nullptr;
    movie->get_topmost_mouse_entity(te, x * 20.0f, y * 20.0f);
    return te != nullptr;
}

// Works on the last and current button state: up then down is a press, down then up a release,
// down twice a drag, up twice a roll. The active entity stays fixed while the button is held,
// except when menu-tracking characters hand it on.
void movie_root::generate_mouse_button_events() {
    mouse_button_state& ms = m_mouse_button_state;
    // Counted for the pass: the handlers below may remove either.
    gc_ptr<character> active = ms.m_active_entity.get_ptr();
    gc_ptr<character> topmost = ms.m_topmost_entity.get_ptr();
    render::set_cursor(active.get() && handles_mouse(active.get()) ? render_handler::ACTIVE_CURSOR
                                                                  : render_handler::SYSTEM_CURSOR);
    if (ms.m_mouse_button_state_last) {
        // Hands the held pointer to the menu item now under it. Setting the inside flag here keeps
        // the checks below from sending a second DRAG_OVER.
        if ((active.get() == nullptr || tracks_as_menu(active.get())) && topmost.get() &&
            topmost.get() != active.get() && tracks_as_menu(topmost.get())) {
            active = topmost;
            send(active.get(), event_id::DRAG_OVER);
            ms.m_mouse_inside_entity_last = true;
        }
        // The inside flag gives one DRAG_OUT or DRAG_OVER per crossing of the active entity's
        // edge, however many reports arrive between crossings.
        if (ms.m_mouse_inside_entity_last && topmost.get() != active.get()) {
            send(active.get(), event_id::DRAG_OUT);
            ms.m_mouse_inside_entity_last = false;
        } else if (!ms.m_mouse_inside_entity_last && topmost.get() == active.get()) {
            send(active.get(), event_id::DRAG_OVER);
            ms.m_mouse_inside_entity_last = true;
        }
        if (!ms.m_mouse_button_state_current) {
            m_mouse_listener.notify(event_id(event_id::MOUSE_UP));
            if (topmost.get() == active.get()) {
                send(active.get(), event_id::RELEASE);
            } else if (active.get() && !tracks_as_menu(active.get())) {
                send(active.get(), event_id::RELEASE_OUTSIDE);
            }
        }
    } else {
        if (ms.m_mouse_button_state_current) {
            m_mouse_listener.notify(event_id(event_id::MOUSE_DOWN));
            character* focus = m_current_active_entity.get_ptr();
            if (focus != active.get()) {
                if (focus) {
                    gc_ptr<character> old_focus(focus);
                    send(focus, event_id::KILLFOCUS);
                }
                // Cleared first, so the focus stays empty when the press lands on nothing or
                // on_event returns false for SETFOCUS.
                m_current_active_entity = nullptr;
                if (active.get() && active->on_event(event_id(event_id::SETFOCUS))) {
                    m_current_active_entity = active.get();
                }
            }
            send(active.get(), event_id::PRESS);
            ms.m_mouse_inside_entity_last = true;
        } else if (topmost.get() != active.get()) {
            // An entity that was dragged off and released outside already had its DRAG_OUT; the
            // flag is false then and no ROLL_OUT follows.
            if (active.get() && ms.m_mouse_inside_entity_last) send(active.get(), event_id::ROLL_OUT);
            active = topmost;
            send(active.get(), event_id::ROLL_OVER);
            ms.m_mouse_inside_entity_last = true;
        }
    }
    ms.m_active_entity = active.get();
    ms.m_topmost_entity = topmost.get();
    ms.m_mouse_button_state_last = ms.m_mouse_button_state_current;
}

void movie_root::notify_key_event(int code, bool down) {
    engine_lock lock;
    gc_ptr<movie_root> hold(this);
    player* p = get_player();
    if (p) p->notify_key_object(code, down);
    if (down) {
        array<as_value> args;
        args.push_back(as_value(code));
        m_keypress_listener.notify(event_id(event_id::KEY_PRESS, &args));
    }
    // Recorded before Tab (9) is handled, on press and release alike, so the focus search sees
    // whether shift is held now.
    if (code == 16) m_shift_pressed = down;
    if (code == 9 && down) {
        sprite_instance* movie = get_root_sprite();
        if (movie) change_focus_character(movie, m_current_active_entity.get_ptr(), m_shift_pressed);
    }
}

character* movie_root::get_character(int index) const {
    sprite_instance* movie = get_root_sprite();
    return movie ? movie->get_character(index) : nullptr;
}

namespace {

// Text fields are the characters Tab moves the focus between.
const int k_text_field_class_id = 30;

}  // namespace

// Moves the focus among the direct children of one clip in list order, recursing to find the clip
// that holds the focused field. With fields A, B, C and the focus on B, Tab gives C and shift
// gives A; Tab on C finds no follower and returns false.
bool change_focus_character(character* parent, character* focused, bool shift) {
    sprite_instance* clip = cast_to<sprite_instance>(parent);
    if (clip == nullptr || focused == nullptr) return false;
    gc_ptr<sprite_instance> hold(clip);
    gc_ptr<character> hold_focus(focused);
    character* prev = nullptr;
    bool found = false;
    for (int i = 0;; i++) {
        display_character* ch = clip->get_character(i);
        if (ch == nullptr) break;
        if (!ch->is(k_text_field_class_id) || !ch->can_handle_mouse_event()) continue;
        if (ch == focused) {
            if (shift && prev) {
                focused->on_event(event_id(event_id::KILLFOCUS));
                prev->on_event(event_id(event_id::SETFOCUS));
                return true;
            }
            found = true;
            continue;
        }
        prev = ch;
        if (found) {
            focused->on_event(event_id(event_id::KILLFOCUS));
            ch->on_event(event_id(event_id::SETFOCUS));
            return true;
        }
    }
    // Nothing changed at this level: the clips inside are searched.
    for (int i = 0;; i++) {
        display_character* ch = clip->get_character(i);
        if (ch == nullptr) break;
        if (tu_stringi(ch->type_of()) == "movieclip" && change_focus_character(ch, focused, shift)) return true;
    }
    return false;
}

void movie_root::set_drag_state(const display_character::drag_state& ds) {
    m_drag_state = ds;
    display_character* ch = cast_to<display_character>(ds.GetCharacter());
    if (ch && !ds.IsLockCentered()) {
        point origin;
        ch->get_world_matrix().transform(&origin, point(0, 0));
        int x = 0, y = 0, buttons = 0;
        get_mouse_state(&x, &y, &buttons);
        // Keeps the character from jumping to the pointer: pixel 100 (2000 twips) with the origin
        // at 1800 stores 200, which do_mouse_drag subtracts again.
        m_drag_state.SetOffset(x * 20.0f - origin.m_x, y * 20.0f - origin.m_y);
    }
}

void movie_root::do_mouse_drag() {
    display_character* ch = cast_to<display_character>(m_drag_state.GetCharacter());
    if (ch == nullptr) {
        if (m_drag_state.GetCharacter()) m_drag_state.Reset();
        return;
    }
    if (!ch->is_alive()) {
        m_drag_state.Reset();
        return;
    }
    int x = 0, y = 0, buttons = 0;
    get_mouse_state(&x, &y, &buttons);
    point world(x * 20.0f, y * 20.0f);
    matrix parent_world;
    display_character* parent = ch->get_display_parent();
    if (parent) parent_world = parent->get_world_matrix();
    if (!m_drag_state.IsLockCentered()) {
        world.m_x -= m_drag_state.OffsetX();
        world.m_y -= m_drag_state.OffsetY();
    }
    rect bounds;
    if (m_drag_state.GetBounds(&bounds)) {
        rect world_bounds;
        // The bounds are in the parent's space, the pointer in world space. Under a rotated parent
        // the enclosing box is larger than the bounds themselves.
        world_bounds.enclose_transformed_rect(parent_world, bounds);
        if (world.m_x < world_bounds.x_min) world.m_x = world_bounds.x_min;
        if (world.m_x > world_bounds.x_max) world.m_x = world_bounds.x_max;
        if (world.m_y < world_bounds.y_min) world.m_y = world_bounds.y_min;
        if (world.m_y > world_bounds.y_max) world.m_y = world_bounds.y_max;
    }
    point local;
    // A character's matrix is relative to its parent, so the clamped point goes back through the
    // parent's inverse. Replacing just the translation column keeps scale and rotation.
    parent_world.transform_by_inverse(&local, world);
    matrix m = ch->get_matrix();
    m.m[0][2] = local.m_x;
    m.m[1][2] = local.m_y;
    ch->set_matrix(m, false);
}

}  // namespace swfplayer
