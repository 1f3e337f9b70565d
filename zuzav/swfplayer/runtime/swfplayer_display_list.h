/*
 * Stores a clip's children in one private array that callers reach by index, depth, name or
 * pointer. The depth lives in the character and not in the entry, so changing the depth of a
 * placed character means moving its entry as well. An index holds only until the list next
 * changes, and adding or removing can run scripts that change it.
 */
#ifndef ZUZAV_SWFPLAYER_RUNTIME_SWFPLAYER_DISPLAY_LIST_H
#define ZUZAV_SWFPLAYER_RUNTIME_SWFPLAYER_DISPLAY_LIST_H

// The depth-ordered children of one movie clip. Entries hold counted
// references; drawing goes from the lowest depth up, a character with a
// clip depth masking the ones above it up to that depth. Removal sends
// the unload events.

#include "base/container.h"
#include "runtime/swfplayer_display_character.h"

namespace swfplayer {

struct display_object_info {
    gc_ptr<display_character> m_character;
    display_object_info() {}
    explicit display_object_info(display_character* ch) : m_character(ch) {}
    void set_character(display_character* ch) { m_character = ch; }
    static int compare(const display_object_info& a, const display_object_info& b);
};

class display_list {
public:
    int size() const { return m_display_object_array.size(); }
    display_character* get_character(int index) const {
        return index >= 0 && index < size() ? m_display_object_array[index].m_character.get() : nullptr;
    }
    // Unlike get_character, this does not check the index. The reference points into the array, so
    // copy the pointer if the list may change while it is in use.
    const gc_ptr<display_character>& get_display_object(int index) const {
        return m_display_object_array[index].m_character;
    }
    // Gives the insertion point, up to size(), whereas get_display_index gives -1 when no
    // character has exactly this depth.
    int find_display_index(int depth) const;
    int get_display_index(int depth) const;
    display_character* get_character_at_depth(int depth) const;
    display_character* get_character_by_name(const tu_string& name) const;
    display_character* get_character_by_name_i(const tu_stringi& name) const;
    int get_character_by_ptr(const character* ch) const;
    int get_highest_depth() const;

    void add_display_object(display_character* ch, int depth, bool replace_if_depth_is_occupied, const cxform& cx,
                            const matrix& m, float ratio, unsigned short clip_depth, unsigned char blend_mode);
    void move_display_object(int depth, bool use_cxform, const cxform& cx, bool use_matrix, const matrix& m,
                             float ratio, unsigned short clip_depth, unsigned char blend_mode);
    void replace_display_object(display_character* ch, int depth, bool use_cxform, const cxform& cx,
                                bool use_matrix, const matrix& m, float ratio, unsigned short clip_depth,
                                unsigned char blend_mode);
    void remove_display_object(int depth, int id);
    void remove_display_object(character* ch);
    void clear();
    void clear_unaffected(const array<int>& depths);
    void swap_characters(character* a, character* b);
    void change_character_depth(display_character* ch, int depth);

    void advance(float delta_time);
    void display();
    void alive();
    void clear_refs(tu_hash<as_object*, bool>* visited, as_object* target);
    void dump(tu_string& indent);

    // Static because the listeners belong to the movie root, reached through the character's
    // player, and not to a list.
    static void add_keypress_listener(display_character* ch);
    static void remove_keypress_listener(display_character* ch);

private:
    void remove_at(int index);

    // Ascending by depth; equal depths may occur when a character is added without replacing.
    array<display_object_info> m_display_object_array;
};

}  // namespace swfplayer

#endif
