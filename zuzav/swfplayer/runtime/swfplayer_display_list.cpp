/*
 * Keeps the children of one clip in an array sorted by depth and carries out placing, moving,
 * replacing and removing on it. Depth lookups binary-search that array, so an insertion first asks
 * find_display_index for its slot. A character that leaves for good goes through remove_at, which
 * runs scripts, and an index taken before that call is stale after it. Of the per-frame passes,
 * advance walks a copy while display walks the live array and turns masks on and off by depth.
 */
#include "runtime/swfplayer_display_list.h"

#include <cstdio>

#include "base/swfplayer_log.h"
#include "reader/swfplayer_render.h"
#include "runtime/swfplayer_movie_root.h"
#include "script/swfplayer_action.h"
#include "script/swfplayer_player.h"

namespace swfplayer {

// Compares instead of subtracting, since the difference of two depths at opposite ends of the int
// range would overflow.
int display_object_info::compare(const display_object_info& a, const display_object_info& b) {
    const int da = a.m_character->get_depth();
    const int db = b.m_character->get_depth();
    return da < db ? -1 : (da > db ? 1 : 0);
}

int display_list::find_display_index(int depth) const {
    // The lower bound of depth: the first entry at least that deep.
    int lo = 0;
    int hi = size();
    // With depths 1, 5, 5, 9 and a search for 5, mid runs 2, 1, 0: hi drops to 2, then 1, then lo
    // rises to 1, the first of the two fives. When all entries are lower the answer is size(),
    // which is a valid insertion point but not an entry.
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (m_display_object_array[mid].m_character->get_depth() < depth) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return lo;
}

int display_list::get_display_index(int depth) const {
    const int index = find_display_index(depth);
    // The lower bound may be size() or a deeper entry, so both the range and the depth are tested
    // before it counts as a match.
    if (index < size() && m_display_object_array[index].m_character->get_depth() == depth) return index;
    return -1;
}

display_character* display_list::get_character_at_depth(int depth) const {
    const int index = get_display_index(depth);
    return index >= 0 ? m_display_object_array[index].m_character.get() : nullptr;
}

display_character* display_list::get_character_by_name(const tu_string& name) const {
    // Names need not be unique; the walk goes up from index 0, so the first match in the array
    // wins.
    for (int i = 0; i < size(); i++) {
        display_character* ch = m_display_object_array[i].m_character.get();
        if (ch && ch->get_name() == name) return ch;
    }
    return nullptr;
}

display_character* display_list::get_character_by_name_i(const tu_stringi& name) const {
    for (int i = 0; i < size(); i++) {
        display_character* ch = m_display_object_array[i].m_character.get();
        if (ch && tu_stringi(ch->get_name()) == name) return ch;
    }
    return nullptr;
}

int display_list::get_character_by_ptr(const character* ch) const {
    for (int i = 0; i < size(); i++) {
        if (m_display_object_array[i].m_character.get() == ch) return i;
    }
    return -1;
}

// One above the highest depth in use; a character at the top of the int
// range (a script may place one there) keeps the answer at that top, as
// the other depth sums saturate.
int display_list::get_highest_depth() const {
    // Starting one below the offset makes SCRIPT_DEPTH_OFFSET the smallest answer, given for an
    // empty list and for one whose characters all lie lower.
    int highest = SCRIPT_DEPTH_OFFSET - 1;
    for (int i = 0; i < size(); i++) {
        const int d = m_display_object_array[i].m_character->get_depth();
        if (d > highest) highest = d;
    }
    return highest == 2147483647 ? highest : highest + 1;
}

void display_list::add_keypress_listener(display_character* ch) {
    if (ch == nullptr || !ch->has_keypress_event()) return;
    movie_root* r = movie_root_of(ch->get_player());
    if (r) r->add_keypress_listener(ch);
}

// Unlike adding, this does not ask has_keypress_event, so a character whose handlers have changed
// since it was added is still taken off.
void display_list::remove_keypress_listener(display_character* ch) {
    if (ch == nullptr) return;
    movie_root* r = movie_root_of(ch->get_player());
    if (r) r->remove_keypress_listener(ch);
}

void display_list::remove_at(int index) {
    // The entry leaves the array first: the unload handlers below run
    // scripts that may change this very list.
    gc_ptr<display_character> ch = m_display_object_array[index].m_character;
    m_display_object_array.remove(index);
    if (ch.get() == nullptr) return;
    // The character's own children go first, then it hears KILLFOCUS and UNLOAD. The depth is
    // reset only afterwards, so the handlers still see the one it was placed at.
    ch->clear_display_objects();
    ch->on_event(event_id(event_id::KILLFOCUS));
    ch->on_event(event_id(event_id::UNLOAD));
    ch->set_depth(0);
    remove_keypress_listener(ch.get());
}

void display_list::add_display_object(display_character* ch, int depth, bool replace_if_depth_is_occupied,
                                      const cxform& cx, const matrix& m, float ratio, unsigned short clip_depth,
                                      unsigned char blend_mode) {
    if (ch == nullptr) return;
    // The caller may hold only a raw pointer, and the removal below can run scripts before the
    // array takes its own reference.
    gc_ptr<display_character> hold(ch);
    // Without replacing, an occupant stays, and the newcomer is inserted in front of it at the
    // same depth, so it is drawn first.
    if (replace_if_depth_is_occupied) {
        const int old = get_display_index(depth);
        if (old >= 0) remove_at(old);
    }
    // The entry stores no depth; searches ask the character. Its depth must therefore be right
    // before the entry goes in.
    ch->set_depth(depth);
    ch->set_cxform(cx, false);
    ch->set_matrix(m, false);
    ch->set_ratio(ratio);
    ch->set_clip_depth(clip_depth);
    ch->set_blend_mode(blend_mode);
    // Looked up again: the removal above ran scripts.
    m_display_object_array.insert(find_display_index(depth), display_object_info(ch));
    // Runs after the insertion, so the character can already be found in the list while its first
    // frame's tags execute.
    ch->execute_frame_tags(0, false);
    add_keypress_listener(ch);
}

void display_list::move_display_object(int depth, bool use_cxform, const cxform& cx, bool use_matrix,
                                       const matrix& m, float ratio, unsigned short /*clip_depth*/,
                                       unsigned char blend_mode) {
    if (size() == 0) {
        log_error("error: move_display_object() -- no objects on display list\n");
        return;
    }
    // Finds the first character at that depth. The colour transform and matrix change only when
    // flagged, ratio and blend mode change on each accepted move, and the clip depth passed in is
    // not applied.
    const int index = find_display_index(depth);
    if (index >= size()) return;
    display_character* ch = m_display_object_array[index].m_character.get();
    if (ch->get_depth() != depth) {
        log_error("error: move_display_object() -- no object at depth %d\n", depth);
        return;
    }
    // A refusal skips the whole update, ratio and blend mode included.
    if (!ch->get_accept_anim_moves()) return;
    if (use_cxform) ch->set_cxform(cx, false);
    if (use_matrix) ch->set_matrix(m, false);
    ch->set_ratio(ratio);
    ch->set_blend_mode(blend_mode);
}

void display_list::replace_display_object(display_character* ch, int depth, bool use_cxform, const cxform& cx,
                                          bool use_matrix, const matrix& m, float ratio, unsigned short clip_depth,
                                          unsigned char blend_mode) {
    if (ch == nullptr) return;
    const int index = get_display_index(depth);
    // With nothing to replace there is nothing to inherit either, so the cx and m passed in are
    // used whatever the flags say.
    if (index < 0) {
        add_display_object(ch, depth, true, cx, m, ratio, clip_depth, blend_mode);
        return;
    }
    gc_ptr<display_character> old = m_display_object_array[index].m_character;
    // Copied by value before the old character goes, because its unload handlers run inside
    // add_display_object and could alter them.
    const cxform use_cx = use_cxform ? cx : old->get_cxform();
    const matrix use_m = use_matrix ? m : old->get_matrix();
    add_display_object(ch, depth, true, use_cx, use_m, ratio, clip_depth, blend_mode);
}

void display_list::remove_display_object(int depth, int id) {
    const int first = get_display_index(depth);
    if (first < 0) return;
    // Characters sharing a depth sit side by side, so the scan stops at the first other depth. An
    // id of -1 takes the first one; otherwise the first with that id goes. The return follows at
    // once because i is stale after remove_at.
    for (int i = first; i < size() && m_display_object_array[i].m_character->get_depth() == depth; i++) {
        if (id == -1 || m_display_object_array[i].m_character->get_id() == id) {
            remove_at(i);
            return;
        }
    }
}

void display_list::remove_display_object(character* ch) {
    const int index = get_character_by_ptr(ch);
    if (index >= 0) remove_at(index);
}

// Takes the first entry and reads the size anew each round, since unload handlers may change the
// list in between.
void display_list::clear() {
    while (size() > 0) remove_at(0);
}

void display_list::clear_unaffected(const array<int>& depths) {
    // Walked by character rather than by index: unload handlers may
    // change the list while it is cleared.
    array<gc_ptr<display_character> > doomed;
    for (int i = 0; i < size(); i++) {
        display_character* ch = m_display_object_array[i].m_character.get();
        bool kept = false;
        for (int j = 0; j < depths.size(); j++) {
            if (depths[j] == ch->get_depth()) {
                kept = true;
                break;
            }
        }
        if (!kept) doomed.push_back(ch);
    }
    // The doomed array holds references, so the pointers stay valid, and one that a handler has
    // already removed is simply not found.
    for (int i = 0; i < doomed.size(); i++) remove_display_object(doomed[i].get());
}

void display_list::swap_characters(character* a, character* b) {
    const int ia = get_character_by_ptr(a);
    const int ib = get_character_by_ptr(b);
    // Both must be in this list, or nothing changes. Only the slots are exchanged; set_depth is
    // not called here, though the depth searches rely on slots and depths agreeing.
    if (ia < 0 || ib < 0) return;
    display_object_info t = m_display_object_array[ia];
    m_display_object_array[ia] = m_display_object_array[ib];
    m_display_object_array[ib] = t;
}

void display_list::change_character_depth(display_character* ch, int depth) {
    // This also refuses a character's own current depth, as it counts as taken.
    if (get_display_index(depth) != -1) {
        log_error("change_character_depth: depth %d is taken\n", depth);
        return;
    }
    const int index = get_character_by_ptr(ch);
    if (index < 0) return;
    gc_ptr<display_character> hold(ch);
    // Taken out before its depth changes, so the search runs on a sorted array. Moving 4 to 9 in
    // 1, 4, 7 leaves 1, 7; the lower bound of 9 is 2, giving 1, 7, 9.
    m_display_object_array.remove(index);
    ch->set_depth(depth);
    m_display_object_array.insert(find_display_index(depth), display_object_info(ch));
}

void display_list::advance(float delta_time) {
    // A copy: characters added meanwhile wait for the next pass, removed
    // ones still advance in this one.
    array<display_object_info> copy = m_display_object_array;
    for (int i = 0; i < copy.size(); i++) {
        display_character* ch = copy[i].m_character.get();
        if (ch) ch->advance(delta_time);
    }
}

void display_list::display() {
    bool masking = false;
    int mask_end = 0;
    for (int i = 0; i < size(); i++) {
        // Held: a display callback may run host code.
        gc_ptr<display_character> ch = m_display_object_array[i].m_character;
        // A hidden character is skipped before the mask test, so a hidden mask masks nothing.
        if (ch.get() == nullptr || !ch->get_visible()) continue;
        // The clip depth is inclusive: a mask at depth 2 with clip depth 5 covers depths 3 to 5,
        // and the first visible character at 6 or above turns it off before drawing.
        if (masking && ch->get_depth() > mask_end) {
            render::disable_mask();
            masking = false;
        }
        if (ch->get_clip_depth() != 0) {
            render::begin_submit_mask();
            ch->display();
            render::end_submit_mask();
            mask_end = ch->get_clip_depth();
            masking = true;
        } else {
            ch->display();
        }
    }
    // The range may reach past the last character, and the mask would otherwise still apply to
    // whatever is drawn next.
    if (masking) render::disable_mask();
}

void display_list::alive() {
    for (int i = 0; i < size(); i++) {
        display_character* ch = m_display_object_array[i].m_character.get();
        if (ch) ch->alive();
    }
}

void display_list::clear_refs(tu_hash<as_object*, bool>* visited, as_object* target) {
    for (int i = 0; i < size(); i++) {
        display_character* ch = m_display_object_array[i].m_character.get();
        if (ch) ch->clear_refs(visited, target);
    }
}

void display_list::dump(tu_string& indent) {
    indent += "  ";
    std::printf("%s*** displaylist ***\n", indent.c_str());
    for (int i = 0; i < size(); i++) {
        display_character* ch = m_display_object_array[i].m_character.get();
        if (ch && ch->get_name().length() > 0) {
            std::printf("%s%s\n", indent.c_str(), ch->get_name().c_str());
        } else {
            std::printf("%s<noname>\n", indent.c_str());
        }
    }
    // The string belongs to the caller, so the two spaces added above are taken off again.
    indent.resize(indent.length() - 2);
}

}  // namespace swfplayer
