/*
 * Holds the working state of a running script and resolves the names it uses. Operands sit on a
 * chunked stack, while locals share one array in which nameless slots mark call boundaries. A
 * variable name with a path is split and looked up on the object the path finds; a plain name is
 * tried against with-objects, locals and the current target in turn, and reads then go on to the
 * player's global object. Adding or removing locals flags a change, so that remembered lookups are
 * redone.
 */
#include "script/swfplayer_environment.h"

#include <atomic>
#include <cstring>

#include "base/swfplayer_log.h"
#include "script/swfplayer_character.h"
#include "script/swfplayer_object.h"
#include "script/swfplayer_player.h"
#include "script/swfplayer_root.h"

namespace swfplayer {

namespace {
// What reads beyond the arguments or below the stack's bottom see. It is
// reset before every such read, so a caller that wrote into it last time
// does not leak that value.
as_value& scratch_undefined() {
    // One value per thread serves all out-of-range reads: two references obtained this way are the
    // same object, and the later read wipes what the earlier one held.
    static thread_local as_value s_value;
    s_value.set_undefined();
    return s_value;
}
}  // namespace

// this_value is a reference, so the value passed as this_in must outlive the record.
fn_call::fn_call(as_value* res_in, const as_value& this_in, as_environment* env_in, int nargs_in, int first_in)
    : result(res_in),
      this_ptr(this_in.to_object()),
      this_value(this_in),
      env(env_in),
      nargs(nargs_in),
      first_arg_bottom_index(first_in) {}

// Arguments run downwards from the first. With first_arg_bottom_index 7 and nargs 3, arg(0) is
// slot 7 and arg(2) is slot 5, while arg(3) reads as undefined.
const as_value& fn_call::arg(int n) const {
    if (env == nullptr || n < 0 || n >= nargs) return scratch_undefined();
    const int index = first_arg_bottom_index - n;
    if (index < 0 || index >= env->get_stack_size()) return scratch_undefined();
    return env->bottom(index);
}

player* fn_call::get_player() const { return env ? env->get_player() : nullptr; }

root* fn_call::get_root() const { return env ? env->get_root() : nullptr; }

// vm_stack

vm_stack::~vm_stack() {
    for (int i = 0; i < m_chunks.size(); i++) delete[] m_chunks[i];
}

// Only the table of chunk pointers may be reallocated here; the values themselves stay put. Slot
// 300 is entry 44 of the second chunk.
void vm_stack::grow() { m_chunks.push_back(new as_value[chunk_size]); }

as_value& vm_stack::scratch_slot() { return scratch_undefined(); }

void vm_stack::drop_many(int count) {
    if (count <= 0) return;
    int new_size = m_stack_size - count;
    if (new_size < 0) new_size = 0;
    // The chunks outlive the drop, so vacated slots are cleared here or they would go on holding
    // their old values.
    for (int i = new_size; i < m_stack_size; i++) slot(i).set_undefined();
    m_stack_size = new_size;
}


// Growing only moves the top over slots already allocated and never adds a chunk: with one chunk,
// resize(300) ends at 256, and a stack that was never pushed to stays at 0.
void vm_stack::resize(int new_size) {
    if (new_size < 0) new_size = 0;
    if (new_size > allocated()) new_size = allocated();
    if (new_size < m_stack_size) {
        drop(m_stack_size - new_size);
    } else {
        m_stack_size = new_size;
    }
}

// Searches from the top down, so the innermost scope that has the name wins. The result is the
// object owning the property, which need not be the scope value itself.
as_object* vm_stack::find_property(const char* name) {
    for (int i = m_stack_size - 1; i >= 0; i--) {
        as_value owner;
        if (slot(i).find_property_owner(name, &owner)) return owner.to_object();
    }
    return nullptr;
}

bool vm_stack::get_property(const char* name, as_value* val) {
    for (int i = m_stack_size - 1; i >= 0; i--) {
        if (slot(i).find_property(name, val)) return true;
    }
    return false;
}

void vm_stack::clear_refs(tu_hash<as_object*, bool>* visited, as_object* target) {
    // Goes past the top because pop() leaves its value in the slot, where it could still refer to
    // an object.
    for (int i = 0; i < allocated(); i++) clear_value_refs(slot(i), visited, target);
}

// as_environment

as_environment::as_environment(player* p)
    : m_is_function(false), m_player(p), m_locals_version(0), m_locals_changed(true) {
    root* r = p ? p->get_root() : nullptr;
    // The global object becomes the bottom of the scope stack, so the top-down searches reach it
    // last.
    if (r && r->is_avm2()) m_scope.push(as_value(p->get_global()));
}

as_environment::~as_environment() {}

root* as_environment::get_root() const {
    player* p = get_player();
    return p ? p->get_root() : nullptr;
}

character* as_environment::get_target() const { return cast_to<character>(m_target.get()); }

void as_environment::set_target(as_object* target) { m_target = target; }

// An empty string goes back to original_target. When the lookup gives no character, the current
// target is left as it was and the failure is only logged.
void as_environment::set_target(as_value& target, character* original_target) {
    if (target.is_string()) {
        if (get_verbose_action()) log_msg("-------------- ActionSetTarget2: %s", target.to_string());
        if (target.to_tu_string().length() == 0) {
            set_target(original_target);
            return;
        }
        character* ch = cast_to<character>(find_target(target));
        if (ch) {
            set_target(ch);
            return;
        }
    } else if (target.is_object()) {
        if (get_verbose_action()) log_msg("-------------- ActionSetTarget2: %s", target.to_string());
        character* ch = cast_to<character>(find_target(target));
        if (ch) {
            set_target(ch);
            return;
        }
    }
    if (get_verbose_action()) log_msg("can't set target %s\n", target.to_string());
}

as_object* as_environment::find_target(const as_value& target) const {
    // Paths are resolved relative to the current target; with no target, the value's own
    // conversion to an object is all there is.
    if (m_target.get() != nullptr) return m_target->find_target(target);
    return target.to_object();
}

bool as_environment::get_member(const tu_stringi& name, as_value* val) const {
    if (m_target.get() == nullptr) return false;
    return m_target->get_member(name, val);
}

void as_environment::set_member(const tu_stringi& name, const as_value& val) {
    if (m_target.get() != nullptr) m_target->set_member(name, val);
}

// Splits at the last colon, or at the last dot if there is no colon: "/a/b:x" gives "/a/b" and
// "x", "a.b.c" gives "a.b" and "c". On false, neither output has been touched.
bool as_environment::parse_path(const tu_string& var_path, tu_string* path, tu_string* var) {
    const char* text = var_path.c_str();
    const char* colon = std::strrchr(text, ':');
    if (colon) {
        *var = colon + 1;
        int cut = static_cast<int>(colon - text);
        // Drops a slash just before the colon, so "a/:x" gives the path "a". The cut >= 2 test
        // keeps the lone slash of "/:x", which would otherwise become an empty path.
        if (cut >= 2 && text[cut - 1] == '/') cut--;
        *path = tu_string(text, cut);
        return true;
    }
    const char* dot = std::strrchr(text, '.');
    if (dot) {
        *var = dot + 1;
        *path = tu_string(text, static_cast<int>(dot - text));
        return true;
    }
    return false;
}

// Must test for the same separators parse_path splits at. A slash alone does not count, so "a/b"
// is looked up whole.
bool as_environment::is_plain_name(const tu_string& name) {
    for (const char* c = name.c_str(); *c != 0; c++) {
        if (*c == ':' || *c == '.') return false;
    }
    return true;
}

as_value as_environment::get_variable(const tu_string& varname, const array<with_stack_entry>& with_stack) const {
    if (is_plain_name(varname)) return get_variable_raw(varname, with_stack);
    tu_string path;
    tu_string var;
    if (parse_path(varname, &path, &var)) {
        as_object* target = find_target(as_value(path));
        // Keeps the object referenced while its member is read.
        gc_ptr<as_object> hold(target);
        as_value val;
        if (target) {
            target->get_member(var, &val);
            // Once the path finds an object the answer is final, even if the member is missing;
            // the global object is tried only when the path itself leads nowhere.
            return val;
        }
        player* p = get_player();
        as_object* global = p ? p->get_global() : nullptr;
        target = global ? global->find_target(as_value(path)) : nullptr;
        if (target) {
            target->get_member(var, &val);
            return val;
        }
        if (get_verbose_action()) log_msg("find_target(\"%s\") failed\n", path.c_str());
        return as_value();
    }
    return get_variable_raw(varname, with_stack);
}

as_value as_environment::get_variable_raw(const tu_string& varname,
                                          const array<with_stack_entry>& with_stack) const {
    as_value val;
    // The last entry is the innermost with-block, so it is asked first.
    for (int i = with_stack.size() - 1; i >= 0; i--) {
        as_object* obj = with_stack[i].m_scope.get();
        if (obj && obj->get_member(varname, &val)) return val;
    }
    // Barriers are ignored, so locals of the calling functions are visible too, the newest first.
    const int local_index = find_local(varname, true);
    if (local_index >= 0) return m_local_frames[local_index].m_value;
    if (m_target.get() != nullptr && m_target->get_member(varname, &val)) return val;

    player* p = get_player();
    // Reached only after the lookups above fail, so a local or a target member of the same name
    // hides these built-in ones.
    switch (get_standard_member(varname)) {
        case MTHIS:
            val.set_as_object(m_target.get());
            return val;
        case M_ROOT:
        case M_LEVEL0:
            val.set_as_object(p ? p->get_root_movie() : nullptr);
            return val;
        case M_GLOBAL:
            val.set_as_object(p ? p->get_global() : nullptr);
            return val;
        default:
            break;
    }
    if (p && p->get_global()->get_member(varname, &val)) return val;
    if (get_verbose_action()) log_msg("get_variable_raw(\"%s\") failed, returning UNDEFINED.\n", varname.c_str());
    return as_value();
}

void as_environment::set_variable(const tu_string& varname, const as_value& val,
                                  const array<with_stack_entry>& with_stack) {
    if (get_verbose_action()) log_msg("-------------- %s = %s\n", varname.c_str(), val.to_string());
    if (is_plain_name(varname)) {
        set_variable_raw(varname, val, with_stack);
        return;
    }
    tu_string path;
    tu_string var;
    if (parse_path(varname, &path, &var)) {
        // Stricter than reading: the path must lead to a character and is not retried from the
        // global object. Otherwise nothing is written.
        character* target = cast_to<character>(find_target(as_value(path)));
        if (target) target->set_member(var, val);
        return;
    }
    set_variable_raw(varname, val, with_stack);
}

void as_environment::set_variable_raw(const tu_string& varname, const as_value& val,
                                      const array<with_stack_entry>& with_stack) {
    for (int i = with_stack.size() - 1; i >= 0; i--) {
        as_object* obj = with_stack[i].m_scope.get();
        as_value dummy;
        // A with-object takes the write only if it already has the member; otherwise the search
        // moves outwards, so assigning inside a with-block does not add members to its object.
        if (obj && obj->get_member(varname, &dummy)) {
            obj->set_member(varname, val);
            return;
        }
    }
    const int local_index = find_local(varname, true);
    if (local_index >= 0) {
        m_local_frames[local_index].m_value = val;
        return;
    }
    if (m_target.get() != nullptr) {
        // The target takes the name whether or not it has it, so a new variable becomes a member
        // of the target. Only without a target does it become a local.
        m_target->set_member(varname, val);
        return;
    }
    add_local(varname, val);
    if (get_verbose_action()) {
        log_error("can't set_variable_raw %s=%s, target is NULL, it's assumed as local\n", varname.c_str(),
                  val.to_string());
        log_error("probably you forgot to declare variable '%s'\n", varname.c_str());
    }
}

// Scans from the newest slot; an empty name is a barrier. With slots a, b, barrier, c, looking for
// a gives -1 when barriers count and 0 when they are ignored.
int as_environment::find_local(const tu_string& varname, bool ignore_barrier) const {
    // Lengths and first bytes turn most names away before a compare.
    const int length = varname.length();
    const char* name = varname.c_str();
    const frame_slot* frames = m_local_frames.data();
    for (int i = m_local_frames.size() - 1; i >= 0; i--) {
        const tu_string& slot_name = frames[i].m_name;
        const int slot_length = slot_name.length();
        if (slot_length == 0) {
            if (!ignore_barrier) return -1;
        } else if (slot_length == length) {
            // Names are short: compared in place rather than by a call.
            const char* text = slot_name.c_str();
            int k = 0;
            while (k < length && text[k] == name[k]) k++;
            if (k == length) return i;
        }
    }
    return -1;
}

void as_environment::renew_locals_version() {
    // Any thread's environment draws from the one count; a lookup
    // remembered in a shared record can then never match another
    // environment, nor an older state of its own.
    static std::atomic<uint64_t> s_last_version(0);
    // fetch_add returns the old count, so versions start at 1 and never equal the 0 of an unused
    // cache. Relaxed order is enough because only uniqueness matters; no other data is published
    // through the counter.
    m_locals_version = s_last_version.fetch_add(1, std::memory_order_relaxed) + 1;
    m_locals_changed = false;
}

void as_environment::add_local(const tu_string& varname, const as_value& val) {
    // An empty name would make the slot a barrier and hide the locals below it.
    if (varname.length() == 0) return;
    m_local_frames.push_back(frame_slot(varname, val));
    // The new slot may hide an older one of the same name, so a remembered index can no longer be
    // relied on.
    m_locals_changed = true;
}

void as_environment::set_local(const tu_string& varname, const as_value& val, bool force) {
    if (m_is_function || force) {
        // Stops at the barrier, so a caller's local of the same name is not overwritten; the
        // function gets its own slot instead.
        const int index = find_local(varname, false);
        if (index >= 0) {
            // Names and positions stay as they are, so the locals' version remains valid.
            m_local_frames[index].m_value = val;
        } else {
            add_local(varname, val);
        }
        return;
    }
    if (m_target.get() != nullptr) m_target->set_member(varname, val);
}

void as_environment::declare_local(const tu_string& varname) {
    // Declaring a name again within the same call keeps its value.
    if (find_local(varname, false) < 0) add_local(varname, as_value());
}

// Cuts the locals back to a size taken earlier from get_local_frame_top(), removing barriers above
// it as well. A size at or above the current one changes nothing.
void as_environment::set_local_frame_top(int t) {
    if (t < 0) t = 0;
    if (t < m_local_frames.size()) {
        m_local_frames.resize(t);
        m_locals_changed = true;
    }
}

void as_environment::add_local_registers(int register_count) {
    // The bound is inclusive: a count of 3 adds four registers, 0 to 3. Register 0 is the last one
    // pushed, as local_register_ptr counts from the end.
    for (int i = 0; i <= register_count; i++) m_local_register.push_back(as_value());
}

void as_environment::drop_local_registers(int register_count) {
    // Removes the same count plus one, so it must be given the number used when adding, or the
    // outer function's registers would shift.
    int new_size = m_local_register.size() - (register_count + 1);
    if (new_size < 0) new_size = 0;
    m_local_register.resize(new_size);
}

as_value as_environment::get_register(int reg) {
    as_value* slot = local_register_ptr(reg);
    if (slot == nullptr) return as_value();
    if (get_verbose_action()) {
        log_msg("-------------- get_register(%d): %s at %p\n", reg, slot->to_string(),
                static_cast<void*>(slot->to_object()));
    }
    return *slot;
}

void as_environment::set_register(int reg, const as_value& val) {
    as_value* slot = local_register_ptr(reg);
    if (slot == nullptr) return;
    *slot = val;
    if (get_verbose_action()) {
        log_msg("-------------- set_register(%d): %s at %p\n", reg, slot->to_string(),
                static_cast<void*>(slot->to_object()));
    }
}

void as_environment::clear_refs(tu_hash<as_object*, bool>* visited, as_object* target) {
    // A null target means letting go of everything, so the current target is then dropped
    // unconditionally.
    if (target == nullptr || m_target == target) m_target = nullptr;
    for (int i = 0; i < m_local_frames.size(); i++) clear_value_refs(m_local_frames[i].m_value, visited, target);
    m_stack.clear_refs(visited, target);
    m_scope.clear_refs(visited, target);
    for (int i = 0; i < 4; i++) clear_value_refs(m_global_register[i], visited, target);
    for (int i = 0; i < m_local_register.size(); i++) clear_value_refs(m_local_register[i], visited, target);
}

const char* next_slash_or_dot(const char* word) {
    for (const char* p = word; *p; p++) {
        // Both dots are stepped over, so "../a" stops at the slash, index 2. Reading p[1] stays
        // within the text, since at worst it is the terminator.
        if (*p == '.' && p[1] == '.') {
            p++;
        } else if (*p == '.' || *p == '/') {
            return p;
        }
    }
    return nullptr;
}

}  // namespace swfplayer
