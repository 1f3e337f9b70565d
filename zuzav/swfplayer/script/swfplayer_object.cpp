/*
 * Implements the general script object: a member table with a prototype link, watches, event
 * handlers, reference clearing and path lookup. Reads try built-in methods, then the object's own
 * table, then the prototypes. Writes go to a property's setter if the name resolves to one, and
 * otherwise pass a watcher on the way into the table. Recursive walks and script calls are bounded
 * by counters in the player, where each successful enter needs its leave. Table growth is reported
 * to the player, which may refuse it. The free functions at the end offer some of this to scripts.
 */
#include "script/swfplayer_object.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/swfplayer_log.h"
#include "script/swfplayer_action.h"
#include "script/swfplayer_character.h"
#include "script/swfplayer_environment.h"
#include "script/swfplayer_function.h"
#include "script/swfplayer_player.h"
#include "script/swfplayer_root.h"

namespace swfplayer {

// The constructor is stored as an ordinary member under this name, so copy_to() carries it along
// with the rest.
const char* const k_constructor_name = "__constructor__";

as_object::as_object(player* p) : m_watch(nullptr), m_player(p) {
    // A constructor cannot refuse: an object over the account stops the
    // scripts before they make the next one.
    if (p) p->heap_changed(k_heap_object_bytes, "making an object");
}

// Uses the same sum per member that set_member() charges for a new one; change the two together.
long long as_object::heap_bytes() const {
    long long bytes = k_heap_object_bytes;
    for (stringi_hash<as_value>::const_iterator it = m_members.begin(); it != m_members.end(); ++it)
        bytes += k_heap_member_bytes + it->first.length() + value_heap_bytes(it->second);
    return bytes;
}

as_object::~as_object() { delete m_watch; }

const char* as_object::to_string() { return "[object Object]"; }

double as_object::to_number() {
    // Converts whatever to_string() gives, so the default text "[object Object]" yields 0 and a
    // class with its own text is read as a number.
    const char* text = to_string();
    return text ? std::atof(text) : 0;
}

bool as_object::get_member(const tu_stringi& name, as_value* val) {
    // Built-in methods come first, so a member stored under the same name does not hide them.
    if (get_builtin(BUILTIN_OBJECT_METHOD, name, val)) return true;
    stringi_hash<as_value>::iterator it = m_members.find(name);
    if (it == m_members.end()) {
        as_object* proto = m_proto.get();
        if (proto == nullptr) return false;
        // A prototype chain that loops back (extends on itself) must end.
        player* p = get_player();
        if (p && !p->enter_walk()) return false;
        const bool found = proto->get_member(name, val);
        if (p) p->leave_walk();
        if (!found) return false;
    } else {
        *val = it->second;
    }
    // A property found on a prototype is bound to the object that was asked. Each level of the
    // recursion rebinds it and the outermost comes last, so accessors work on the derived object.
    if (val->is_property()) val->set_property_target(this);
    return true;
}

// Returns false only when the player refuses the extra memory. Writing to a read-only member
// reports true and changes nothing.
bool as_object::set_member(const tu_stringi& name, const as_value& new_value) {
    // A setter or watcher runs script that may drop the last reference to this object.
    object_hold hold(this);
    as_value val(new_value);
    as_value old_val;
    // This lookup includes the prototypes, so an inherited property receives the value through its
    // setter and no own member is made. If the name is unknown, old_val stays as constructed for
    // the watcher.
    if (get_member(name, &old_val)) {
        if (old_val.is_property()) {
            old_val.set_property(val);
            return true;
        }
    }
    call_watcher(name, old_val, &val);
    player* p = get_player();
    // Looked up only after the watcher has run, since its script may change the table and make an
    // earlier iterator invalid.
    stringi_hash<as_value>::iterator it = m_members.find(name);
    if (it != m_members.end()) {
        if (it->second.is_readonly()) return true;
        // Only the difference is charged: a value of 40 bytes that replaces one of 100 reports
        // -60.
        if (p && !p->heap_changed(value_heap_bytes(val) - value_heap_bytes(it->second), "setting a member"))
            return false;
        it->second = val;
        it->second.set_flags(val.get_flags());
    } else {
        if (p && !p->heap_changed(k_heap_member_bytes + name.length() + value_heap_bytes(val), "setting a member"))
            return false;
        m_members.set(name, val);
    }
    return true;
}

// Delivers the object on which the name was found, not the member's value. get_member() already
// searches the prototypes, so an inherited member yields this object. The prototype step at the
// end serves slots that a prototype's class declares but nobody has set yet.
bool as_object::find_property(const tu_stringi& name, as_value* val) {
    as_value tmp;
    if (get_member(name, &tmp)) {
        val->set_as_object(this);
        return true;
    }
    // A slot of the object's ActionScript 3 class belongs to the object
    // before it is ever set; any other trait of that name hides the name.
    as_instance_traits* traits = m_instance.get_ptr();
    if (traits) {
        const int kind = traits->find_trait_kind(name);
        if (kind == 0) {
            val->set_as_object(this);
            return true;
        }
        if (kind != as_instance_traits::no_trait) return false;
    }
    if (m_proto.get() != nullptr) {
        player* p = get_player();
        if (p && !p->enter_walk()) return false;
        const bool found = m_proto->find_property(name, val);
        if (p) p->leave_walk();
        return found;
    }
    return false;
}

// new_value works both ways: it goes to the callback as the proposed value and comes back as the
// callback's result, which set_member() then stores. Without a usable watch it stays as it was.
void as_object::call_watcher(const tu_stringi& name, const as_value& old_value, as_value* new_value) {
    if (m_watch == nullptr) return;
    // The entry is copied out, so the callback may watch or unwatch the same name while it runs.
    as_watch w;
    if (!m_watch->get(name, &w)) return;
    if (w.m_func.get() == nullptr) {
        m_watch->erase(name);
        return;
    }
    player* p = get_player();
    if (p && !p->enter_call()) {
        log_error("watch '%s' nested too deeply, value kept\n", name.c_str());
        return;
    }
    object_hold hold(this);
    as_environment env(p);
    // Pushed last to first: the callback sees the name, the old value, the new value and the user
    // data, in that order.
    env.push(w.m_user_data);
    env.push(*new_value);
    env.push(old_value);
    env.push(as_value(name.c_str()));
    // Must come after the push above. A callback that returns nothing thus makes the stored value
    // undefined.
    new_value->set_undefined();
    (*w.m_func)(fn_call(new_value, as_value(this), &env, 4, env.get_top_index()));
    if (p) p->leave_call();
}

bool as_object::watch(const tu_string& name, as_function* func, const as_value& user_data) {
    if (func == nullptr) return false;
    // Created on first use, so m_watch is null for an object that was never watched and the other
    // methods test for that.
    if (m_watch == nullptr) m_watch = new stringi_hash<as_watch>;
    as_watch w;
    w.m_func = func;
    w.m_user_data = user_data;
    m_watch->set(name, w);
    return true;
}

bool as_object::unwatch(const tu_string& name) {
    if (m_watch == nullptr) return false;
    as_watch w;
    if (!m_watch->get(name, &w)) return false;
    m_watch->erase(name);
    return true;
}

void as_object::copy_to(as_object* target) {
    if (target == nullptr) return;
    // Snapshot first: the target's setters may change this table.
    array<tu_stringi> names;
    array<as_value> values;
    for (stringi_hash<as_value>::iterator it = m_members.begin(); it != m_members.end(); ++it) {
        names.push_back(it->first);
        values.push_back(it->second);
    }
    // Going through set_member() means that setters, watchers and read-only members of the target
    // have their say.
    for (int i = 0; i < names.size(); i++) target->set_member(names[i], values[i]);
}

// Walks the object's own table only; names that come from prototypes are not pushed.
void as_object::enumerate(as_environment* env) {
    for (stringi_hash<as_value>::iterator it = m_members.begin(); it != m_members.end(); ++it) {
        if (!it->second.is_enum()) continue;
        env->push(as_value(it->first.c_str()));
        if (get_verbose_action()) log_msg("-------------- enumerate - push: %s\n", it->first.c_str());
    }
}

// Returns true once a handler was found and called, whatever the handler returns. Handlers run on
// the environment of the root movie, so without a root movie nothing is called.
bool as_object::on_event(const event_id& id) {
    const tu_string& name = id.get_function_name();
    if (name.length() == 0) return false;
    as_value method;
    if (!get_member(name, &method)) return false;
    player* p = get_player();
    if (p == nullptr) return false;
    character* movie = p->get_root_movie();
    as_environment* env = movie ? movie->get_environment() : nullptr;
    if (env == nullptr) return false;
    object_hold hold(this);
    const int stack_size = env->get_stack_size();
    int nargs = 0;
    if (id.m_event_args) {
        nargs = id.m_event_args->size();
        // Pushed last to first, so for two arguments the second goes on first and the first ends
        // on top.
        for (int i = nargs - 1; i >= 0; i--) env->push((*id.m_event_args)[i]);
    }
    call_method(method, env, as_value(this), nargs, env->get_top_index());
    // Drops the arguments and anything the handler left, since this stack belongs to the root
    // movie and outlives the event.
    env->set_stack_size(stack_size);
    return true;
}

void as_object::this_alive() {
    player* p = get_player();
    if (p == nullptr) return;
    if (!p->is_garbage(this)) return;
    if (!p->enter_walk()) {
        // Too deep for the native stack: the player marks it from the top.
        p->defer_mark(this);
        return;
    }
    // Marked before its members are visited; otherwise two objects that refer to each other would
    // recurse without end.
    p->set_alive(this);
    // The member table may not change while we walk it: marking runs no script.
    for (stringi_hash<as_value>::iterator it = m_members.begin(); it != m_members.end(); ++it) {
        as_object* obj = it->second.is_object() ? it->second.to_object() : nullptr;
        if (obj) obj->this_alive();
    }
    p->leave_walk();
}

// Handles one reference in one of three ways. With a null target the object behind it is cleared
// and the reference dropped, with a matching target only the reference is dropped, and with
// another target the search continues inside the object.
void clear_value_refs(as_value& val, tu_hash<as_object*, bool>* visited, as_object* target) {
    as_object* obj = val.is_object() ? val.to_object() : nullptr;
    if (obj == nullptr) return;
    if (target == nullptr) {
        // Keeps the object in existence until its own clearing has finished, even if other
        // references to it go meanwhile.
        gc_ptr<as_object> keep(obj);
        obj->clear_refs(visited, nullptr);
        val.set_undefined();
    } else if (obj == target) {
        val.set_undefined();
    } else {
        obj->clear_refs(visited, target);
    }
}

// Returns true when the caller may go on, and only then is end_clear_refs() due. The object is
// entered in visited before the depth test, so one refused for depth is not tried again in the
// same pass.
bool as_object::begin_clear_refs(tu_hash<as_object*, bool>* visited) {
    bool seen = false;
    if (visited->get(this, &seen)) return false;
    visited->set(this, true);
    player* p = get_player();
    if (p && !p->enter_walk()) {
        log_error("clear_refs: object graph deeper than %d, rest left\n", get_script_limits().walk_depth_limit);
        return false;
    }
    return true;
}

void as_object::end_clear_refs() {
    player* p = get_player();
    if (p) p->leave_walk();
}

void as_object::clear_refs(tu_hash<as_object*, bool>* visited, as_object* target) {
    if (!begin_clear_refs(visited)) return;
    clear_member_refs(visited, target);
    end_clear_refs();
}

void as_object::clear_member_refs(tu_hash<as_object*, bool>* visited, as_object* target) {
    object_hold hold(this);
    for (stringi_hash<as_value>::iterator it = m_members.begin(); it != m_members.end(); ++it) {
        as_value& val = it->second;
        // A property also links to the object it is bound to. That link is cut on its own and the
        // property stays in the table.
        if (val.is_property() && val.get_property_target() == target) {
            val.set_property_target(nullptr);
        } else {
            clear_value_refs(val, visited, target);
        }
    }
    // The prototype link and the watches are references too; a chain
    // that loops back to this object is a cycle the members do not show.
    if (m_proto.get() != nullptr) {
        if (target == nullptr) {
            gc_ptr<as_object> keep(m_proto.get());
            m_proto->clear_refs(visited, nullptr);
            m_proto = nullptr;
        } else if (m_proto.get() == target) {
            m_proto = nullptr;
        } else {
            m_proto->clear_refs(visited, target);
        }
    }
    if (m_watch) {
        if (target == nullptr) {
            m_watch->clear();
        } else {
            // Names are gathered first, because erasing during the walk would disturb the
            // iterator.
            array<tu_stringi> dead;
            for (stringi_hash<as_watch>::iterator it = m_watch->begin(); it != m_watch->end(); ++it) {
                if (it->second.m_func.get() == target || it->second.m_user_data.to_object() == target) {
                    dead.push_back(it->first);
                }
            }
            for (int i = 0; i < dead.size(); i++) m_watch->erase(dead[i]);
        }
    }
}

void as_object::dump() {
    tu_string indent;
    dump(indent);
}

void as_object::dump(tu_string& indent) { dump_depth(indent, 0); }

// Follows the prototype chain, one indent step per level, and prints member objects by address
// only. The depth test comes before the indent is widened, so tabs is back to its former width on
// either way out.
void as_object::dump_depth(tu_string& tabs, int depth) {
    if (depth > get_script_limits().walk_depth_limit) {
        log_error("dump: object graph deeper than %d, rest left\n", get_script_limits().walk_depth_limit);
        return;
    }
    tabs += "  ";
    std::printf("%s*** object 0x%p ***\n", tabs.c_str(), static_cast<void*>(this));
    for (stringi_hash<as_value>::iterator it = m_members.begin(); it != m_members.end(); ++it) {
        const as_value& val = it->second;
        if (val.is_property()) {
            as_property* prop = val.to_property();
            std::printf("%s%s: <as_property 0x%p, target 0x%p, getter 0x%p, setter 0x%p>\n", tabs.c_str(),
                        it->first.c_str(), static_cast<void*>(prop), static_cast<void*>(val.get_property_target()),
                        static_cast<void*>(prop->getter()), static_cast<void*>(prop->setter()));
        } else if (val.is_function()) {
            as_object* f = val.to_object();
            if (f->is(AS_S_FUNCTION)) {
                std::printf("%s%s: <as_s_function 0x%p>\n", tabs.c_str(), it->first.c_str(), static_cast<void*>(f));
            } else if (f->is(AS_3_FUNCTION)) {
                std::printf("%s%s: <as_3_function 0x%p>\n", tabs.c_str(), it->first.c_str(), static_cast<void*>(f));
            } else {
                std::printf("%s%s: <as_c_function 0x%p>\n", tabs.c_str(), it->first.c_str(), static_cast<void*>(f));
            }
        } else if (val.is_object() && val.to_object()) {
            std::printf("%s%s: <as_object 0x%p>\n", tabs.c_str(), it->first.c_str(),
                        static_cast<void*>(val.to_object()));
        } else {
            std::printf("%s%s: %s\n", tabs.c_str(), it->first.c_str(), val.to_string());
        }
    }
    if (m_proto.get() != nullptr) m_proto->dump_depth(tabs, depth + 1);
    tabs.resize(tabs.size() - 2);
}

root* as_object::get_root() const {
    player* p = get_player();
    return p ? p->get_root() : nullptr;
}

as_object* as_object::get_global() const {
    player* p = get_player();
    return p ? p->get_global() : nullptr;
}

// Reached when an object without a time step of its own is driven, for example from
// listener::advance().
void as_object::advance(float) { log_error("advance() called on a plain object\n"); }

// Writes straight into the table, so no setter, watcher or read-only test applies. The flags of
// the value are kept and DONT_ENUM is added.
void as_object::builtin_member(const tu_stringi& name, const as_value& val) {
    as_value v(val);
    v.set_flags(v.get_flags() | as_value::DONT_ENUM);
    // Counted, never refused: the library's own members make the object
    // what its class says it is (every array carries its methods).
    if (player* p = get_player()) p->heap_changed(k_heap_member_bytes + name.length(), "making an object");
    m_members.set(name, v);
}

// Looks in the object's own table only; is_instance_of() relies on this to test one prototype
// level at a time.
bool as_object::get_ctor(as_value* val) const { return m_members.get(k_constructor_name, val); }

void as_object::set_ctor(const as_value& val) { builtin_member(k_constructor_name, val); }

// Gives this object a new prototype link and copies in the members of the constructor's prototype
// object. If class B extends A and B's prototype names A as its constructor, this object ends up
// with B and the new link with A, so is_instance_of() finds both. The result is a raw pointer kept
// alive by m_proto.
as_object* as_object::create_proto(const as_value& constructor) {
    gc_ptr<as_object> proto = TU_GC_NEW(as_object, (get_player()));
    m_proto = proto;
    proto->m_this_ptr = m_this_ptr;
    as_object* ctor = constructor.to_object();
    if (ctor) {
        as_value prototype;
        ctor->get_member("prototype", &prototype);
        as_object* prototype_obj = prototype.to_object();
        if (prototype_obj) {
            // copy_to() may run setters of this object, and their script could replace the
            // constructor's prototype member.
            gc_ptr<as_object> hold(prototype_obj);
            prototype_obj->copy_to(this);
            as_value base_ctor;
            if (prototype_obj->get_ctor(&base_ctor)) proto->set_ctor(base_ctor);
        } else {
            log_error("create_proto: constructor has no prototype object\n");
        }
    }
    // Has to follow copy_to(), which may have brought along the constructor stored in the
    // prototype object; this call replaces it with the real one.
    set_ctor(constructor);
    return proto.get();
}

bool as_object::is_instance_of(const as_function* constructor) const {
    const as_object* obj = this;
    // Walk the prototype chain iteratively; a looping chain is cut by the limit.
    for (int depth = 0; obj != nullptr && depth <= get_script_limits().walk_depth_limit; depth++) {
        as_value ctor;
        if (obj->get_ctor(&ctor)) {
            as_object* c = ctor.to_object();
            // Script functions are compared by identity, native ones below by callback, because
            // separate wrapper objects may share a callback.
            if (c == constructor && c && c->is(AS_S_FUNCTION)) return true;
            const as_c_function* a = cast_to<as_c_function>(c);
            const as_c_function* b = cast_to<as_c_function>(constructor);
            if (a && b && a->m_func == b->m_func) return true;
        } else {
            const as_c_function* b = cast_to<as_c_function>(constructor);
            // An object with no stored constructor counts as an instance of the native Object
            // constructor.
            if (b && b->m_func == as_global_object_ctor) return true;
        }
        obj = obj->get_proto();
    }
    return false;
}

// Anything but a string is taken as the object itself and may give null. A string is a path
// starting at this object.
as_object* as_object::find_target(const as_value& target) {
    if (!target.is_string()) return target.to_object();
    const tu_string& path = target.to_tu_string();
    if (path.length() > get_script_limits().target_path_limit) {
        log_error("can't find target: path of %d characters is longer than %d\n", path.length(),
                  get_script_limits().target_path_limit);
        return nullptr;
    }
    return find_target_depth(path, 0);
}

// Resolves one step and recurses on the rest. For "/a/b.c" the root movie takes over with "a/b.c",
// its member a gets "b.c", and member b of that gets "c". Each step consumes at least one
// character, so the path length bounds the recursion.
as_object* as_object::find_target_depth(const tu_string& path, int depth) {
    // The end of a path with a trailing separator: "a/" yields the same object as "a".
    if (path.length() == 0) return this;
    if (depth > get_script_limits().target_path_limit) {
        log_error("can't find target %s\n", path.c_str());
        return nullptr;
    }
    if (path[0] == '/') {
        player* p = get_player();
        character* movie = p ? p->get_root_movie() : nullptr;
        if (movie == nullptr) {
            log_error("can't find target %s\n", path.c_str());
            return nullptr;
        }
        return movie->find_target_depth(tu_string(path.c_str() + 1), depth + 1);
    }
    const char* text = path.c_str();
    const char* sep = std::strchr(text, '/');
    if (sep == nullptr) {
        const char* dot = std::strchr(text, '.');
        // A dot separates only when the text has no slash and no second dot follows, so ".." stays
        // whole and is looked up as a member name.
        if (dot && dot[1] != '.') sep = dot;
    }
    as_object* found = nullptr;
    if (sep) {
        tu_string head(text, static_cast<int>(sep - text));
        as_value val;
        if (get_member(head, &val)) {
            as_object* obj = val.to_object();
            if (obj) {
                gc_ptr<as_object> hold(obj);
                found = obj->find_target_depth(tu_string(sep + 1), depth + 1);
                if (found) return found;
                // The deeper call has already logged the failure, so no second message is written
                // here.
                return nullptr;
            }
        }
    } else {
        as_value val;
        if (get_member(path, &val)) found = val.to_object();
        if (found) return found;
    }
    log_error("can't find target %s\n", path.c_str());
    return nullptr;
}

// Object built-ins.

void as_object_addproperty(const fn_call& fn) {
    if (fn.this_ptr == nullptr || fn.nargs != 3) {
        if (fn.result) fn.result->set_bool(false);
        return;
    }
    // Takes name, getter and setter. Storing through builtin_member() replaces an existing
    // property instead of calling its setter, and keeps the name out of enumeration.
    fn.this_ptr->builtin_member(fn.arg(0).to_tu_string(), as_value(fn.arg(1), fn.arg(2)));
    if (fn.result) fn.result->set_bool(true);
}

void as_object_registerclass(const fn_call& fn) {
    if (fn.result) fn.result->set_bool(false);
    if (fn.nargs != 2 || fn.env == nullptr || fn.env->get_target() == nullptr) return;
    // Exported definitions belong to the movie reader; until a target can
    // answer for them, no class is registered.
    log_error("can't find exported resource '%s'\n", fn.arg(0).to_string());
}

void as_object_hasownproperty(const fn_call& fn) {
    bool has = false;
    if (fn.this_ptr && fn.nargs == 1) {
        as_value dummy;
        // Asks the table directly, since get_member() would also find built-in methods and
        // inherited names.
        has = fn.this_ptr->members().get(fn.arg(0).to_tu_string(), &dummy);
    }
    if (fn.result) fn.result->set_bool(has);
}

void as_object_watch(const fn_call& fn) {
    bool ok = false;
    if (fn.this_ptr && fn.nargs >= 2) {
        // The third argument is optional user data. An argument that is not a function reaches
        // watch() as null and makes the result false.
        ok = fn.this_ptr->watch(fn.arg(0).to_tu_string(), fn.arg(1).to_function(),
                                fn.nargs > 2 ? fn.arg(2) : as_value());
    }
    if (fn.result) fn.result->set_bool(ok);
}

void as_object_unwatch(const fn_call& fn) {
    bool ok = false;
    if (fn.this_ptr && fn.nargs == 1) ok = fn.this_ptr->unwatch(fn.arg(0).to_tu_string());
    if (fn.result) fn.result->set_bool(ok);
}

void as_object_add_event_listener(const fn_call&) {}

// is_instance_of() also compares against this function's address to recognise the Object
// constructor, so wrappers for Object must use this very callback.
void as_global_object_ctor(const fn_call& fn) {
    gc_ptr<as_object> obj = TU_GC_NEW(as_object, (fn.get_player()));
    if (fn.result) fn.result->set_as_object(obj.get());
}

}  // namespace swfplayer
