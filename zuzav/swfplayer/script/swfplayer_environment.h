#ifndef ZUZAV_SWFPLAYER_SCRIPT_SWFPLAYER_ENVIRONMENT_H
#define ZUZAV_SWFPLAYER_SCRIPT_SWFPLAYER_ENVIRONMENT_H

// The state a script runs in: operand stack, scope stack, registers,
// locals separated by call barriers, the current target and the player.

#include <cstdint>

#include "base/container.h"
#include "base/weak_ptr.h"
#include "script/swfplayer_value.h"

namespace swfplayer {

class player;
class root;
class character;
class as_environment;

// The record every native function receives. Argument i lies at stack
// index first_arg_bottom_index - i.
struct fn_call {
    as_value* result;
    as_object* this_ptr;
    const as_value& this_value;
    as_environment* env;
    int nargs;
    int first_arg_bottom_index;

    fn_call(as_value* res_in, const as_value& this_in, as_environment* env_in, int nargs_in, int first_in);

    // Argument n; missing arguments and arguments outside the stack read
    // as undefined (a script controls how many it passes).
    const as_value& arg(int n) const;
    player* get_player() const;
    root* get_root() const;
};

// The interpreter's loop is too large for the compiler to inline the
// stack's one-line accessors on its own judgement.
#define SWF_STACK_INLINE inline __attribute__((always_inline))

// The operand stack. Its slots live in fixed chunks that never move: a
// reference to a slot stays valid while scripts reached from a
// conversion or a call push more values (a plain growing array would
// move every slot under the caller's reference).
class vm_stack {
public:
    enum { chunk_size = 256 };

    vm_stack() : m_stack_size(0) {}
    ~vm_stack();
    vm_stack(const vm_stack&) = delete;
    vm_stack& operator=(const vm_stack&) = delete;

    template <class T>
    void push(const T& val) {
        slot_for_push() = as_value(val);
        m_stack_size++;
    }
    // The common kinds are written straight into the slot, without a
    // temporary value. A property is read into a copy first: its getter
    // may run script on this very stack.
    SWF_STACK_INLINE void push(const as_value& val) {
        if (val.is_property()) {
            as_value copy(val);
            slot_for_push() = copy;
        } else {
            slot_for_push() = val;
        }
        m_stack_size++;
    }
    SWF_STACK_INLINE void push(double val) {
        slot_for_push().set_double(val);
        m_stack_size++;
    }
    SWF_STACK_INLINE void push(int val) {
        slot_for_push().set_double(val);
        m_stack_size++;
    }
    SWF_STACK_INLINE void push(bool val) {
        slot_for_push().set_bool(val);
        m_stack_size++;
    }
    void push(const char* str) {
        slot_for_push().set_string(str);
        m_stack_size++;
    }
    void push(const tu_string& str) {
        slot_for_push().set_tu_string(str);
        m_stack_size++;
    }
    template <class T>
    void reset(const T& val) {
        slot_for_push() = as_value(val);
    }

    // Every action reads the stack: the in-range paths stay inline.
    SWF_STACK_INLINE as_value& pop() {
        if (m_stack_size <= 0) return scratch_slot();
        m_stack_size--;
        return slot(m_stack_size);
    }
    // Most actions drop one value that holds no references: that stays
    // inline.
    SWF_STACK_INLINE void drop(int count) {
        if (count == 1 && m_stack_size > 0) {
            m_stack_size--;
            slot(m_stack_size).set_undefined();
            return;
        }
        drop_many(count);
    }
    // n below the top; reads below the bottom give a shared scratch
    // value (checked, since byte code decides how deep it reads).
    SWF_STACK_INLINE as_value& top(int dist) {
        const int index = m_stack_size - 1 - dist;
        if (dist < 0 || index < 0) return scratch_slot();
        return slot(index);
    }
    as_value& bottom(int index) {
        if (index < 0 || index >= m_stack_size) return scratch_slot();
        return slot(index);
    }
    as_value& operator[](int index) { return bottom(index); }
    void resize(int new_size);
    int size() const { return m_stack_size; }
    int get_top_index() const { return m_stack_size - 1; }

    // Every allocated slot, also those above the top.
    int allocated() const { return m_chunks.size() * chunk_size; }
    // index is below allocated(): every caller checks, so the chunk
    // table is read without a second check.
    SWF_STACK_INLINE as_value& slot(int index) {
        return m_chunks.data()[static_cast<unsigned>(index) / chunk_size][static_cast<unsigned>(index) % chunk_size];
    }

    as_object* find_property(const char* name);
    bool get_property(const char* name, as_value* val);
    void clear_refs(tu_hash<as_object*, bool>* visited, as_object* target);

private:
    SWF_STACK_INLINE as_value& slot_for_push() {
        if (m_stack_size >= allocated()) grow();
        return slot(m_stack_size);
    }
    void grow();
    void drop_many(int count);
    // The undefined value reads out of range see.
    static as_value& scratch_slot();

    array<as_value*> m_chunks;
    int m_stack_size;
};

struct frame_slot {
    tu_string m_name;
    as_value m_value;
    frame_slot() {}
    frame_slot(const tu_string& name, const as_value& val) : m_name(name), m_value(val) {}
};

// A local lookup remembered by the one record that makes it: the slot it
// found and the version of the locals it was found in (0: none yet).
struct local_lookup_cache {
    uint64_t m_version;
    int m_index;
    bool m_ignore_barrier;
    local_lookup_cache() : m_version(0), m_index(-1), m_ignore_barrier(false) {}
};

// An open with-block: its object and where it ends.
struct with_stack_entry {
    gc_ptr<as_object> m_scope;
    int m_end_pc;
    with_stack_entry() : m_end_pc(0) {}
    with_stack_entry(as_object* obj, int end) : m_scope(obj), m_end_pc(end) {}
};

class as_environment {
public:
    explicit as_environment(player* player);
    ~as_environment();

    player* get_player() const { return m_player.get_ptr(); }
    root* get_root() const;

    character* get_target() const;
    as_object* get_target_object() const { return m_target.get(); }
    void set_target(as_object* target);
    void set_target(as_value& target, character* original_target);
    as_object* find_target(const as_value& target) const;

    bool get_member(const tu_stringi& name, as_value* val) const;
    void set_member(const tu_stringi& name, const as_value& val);

    as_value get_variable(const tu_string& varname, const array<with_stack_entry>& with_stack) const;
    as_value get_variable_raw(const tu_string& varname, const array<with_stack_entry>& with_stack) const;
    void set_variable(const tu_string& path, const as_value& val, const array<with_stack_entry>& with_stack);
    void set_variable_raw(const tu_string& path, const as_value& val, const array<with_stack_entry>& with_stack);
    static bool parse_path(const tu_string& var_path, tu_string* path, tu_string* var);
    // A name without a path ('.' or ':'): the common case, which a lookup
    // takes as is instead of building the path and name parse_path makes.
    static bool is_plain_name(const tu_string& name);

    int find_local(const tu_string& varname, bool ignore_barrier) const;
    // find_local for a record that runs again and again (a loop's body):
    // the slot it found last time is taken again while no slot has been
    // added or removed since and the slot still has that name, which is
    // what the full lookup would find. Names are compared as find_local
    // compares them.
    SWF_STACK_INLINE int find_local_cached(const tu_string& varname, bool ignore_barrier,
                                           local_lookup_cache* cache) {
        const uint64_t version = locals_version();
        if (cache->m_version == version && cache->m_ignore_barrier == ignore_barrier) {
            // The version holds, so the slot is still there.
            const tu_string& slot_name = m_local_frames.data()[cache->m_index].m_name;
            const int length = varname.length();
            if (slot_name.length() == length) {
                // Names are short: compared in place rather than by a call.
                const char* text = slot_name.c_str();
                const char* name = varname.c_str();
                int k = 0;
                while (k < length && text[k] == name[k]) k++;
                if (k == length) return cache->m_index;
            }
        }
        const int index = find_local(varname, ignore_barrier);
        if (index >= 0) {
            cache->m_version = version;
            cache->m_index = index;
            cache->m_ignore_barrier = ignore_barrier;
        }
        return index;
    }
    void add_local(const tu_string& varname, const as_value& val);
    void set_local(const tu_string& varname, const as_value& val, bool force);
    void declare_local(const tu_string& varname);
    int get_local_frame_top() const { return m_local_frames.size(); }
    void set_local_frame_top(int t);
    void add_frame_barrier() {
        m_local_frames.push_back(frame_slot());
        m_locals_changed = true;
    }

    void add_local_registers(int register_count);
    void drop_local_registers(int register_count);
    int local_register_count() const { return m_local_register.size(); }
    // Register r of the innermost function2; null when r is not one of
    // its registers.
    as_value* local_register_ptr(int reg) {
        const int count = m_local_register.size();
        if (reg < 0 || reg >= count) return nullptr;
        return &m_local_register[count - reg - 1];
    }
    as_value get_register(int reg);
    void set_register(int reg, const as_value& val);

    as_value* global_register(int reg) { return reg >= 0 && reg < 4 ? &m_global_register[reg] : nullptr; }

    // Operand stack shortcuts.
    template <class T>
    SWF_STACK_INLINE void push(const T& val) {
        m_stack.push(val);
    }
    SWF_STACK_INLINE as_value& pop() { return m_stack.pop(); }
    SWF_STACK_INLINE as_value& top(int dist) { return m_stack.top(dist); }
    as_value& bottom(int index) { return m_stack.bottom(index); }
    SWF_STACK_INLINE void drop(int count) { m_stack.drop(count); }
    int get_top_index() const { return m_stack.get_top_index(); }
    int get_stack_size() const { return m_stack.size(); }
    void set_stack_size(int n) { m_stack.resize(n); }

    bool isFunction() const { return m_is_function; }
    void set_isFunction(bool on) { m_is_function = on; }

    void clear_refs(tu_hash<as_object*, bool>* visited, as_object* target);

    vm_stack m_stack;
    vm_stack m_scope;
    as_value m_global_register[4];
    array<as_value> m_local_register;
    gc_ptr<as_object> m_target;
    bool m_is_function;
    // Slots are added and removed only through the members above (values
    // are written in place), which mark the change.
    array<frame_slot> m_local_frames;
    tu_weak_ptr<player> m_player;

private:
    // The version of the locals' names and places: renewed, from one
    // count for every environment, at the first lookup after a change, so
    // no two states of any environment share a version.
    SWF_STACK_INLINE uint64_t locals_version() {
        if (m_locals_changed) renew_locals_version();
        return m_locals_version;
    }
    void renew_locals_version();
    uint64_t m_locals_version;
    bool m_locals_changed;
};

// The first '.' or '/' of the text, skipping ".." pairs; null when none.
const char* next_slash_or_dot(const char* word);

}  // namespace swfplayer

#endif
