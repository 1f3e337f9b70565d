#ifndef ZUZAV_SWFPLAYER_SCRIPT_SWFPLAYER_OBJECT_H
#define ZUZAV_SWFPLAYER_SCRIPT_SWFPLAYER_OBJECT_H

// as_object: a table of case-insensitive members, a prototype link,
// watches and a link to the player. Everything scriptable derives from it.

#include "base/container.h"
#include "base/ref_counted.h"
#include "base/weak_ptr.h"
#include "script/swfplayer_value.h"

namespace swfplayer {

class player;
class root;
class character;
class as_environment;
struct event_id;

// Class identifiers answered by is().
enum as_classes {
    AS_OBJECT = 0,
    AS_CHARACTER = 1,
    AS_SPRITE = 2,
    AS_FUNCTION = 3,
    AS_C_FUNCTION = 4,
    AS_S_FUNCTION = 5,
    AS_3_FUNCTION = 6,
    AS_KEY = 14,
    AS_ARRAY = 15,
    AS_LISTENER = 28,
    AS_DATE = 29,
    AS_TIMER = 35,
};

extern const char* const k_constructor_name;  // "__constructor__"

// What an object bound to an ActionScript 3 class knows of its class's
// instance traits; the byte-code block's instance records answer it.
class as_instance_traits : public ref_counted {
public:
    enum { no_trait = -1 };
    ~as_instance_traits() override {}
    // The kind of the first trait of that name (case-insensitive), or
    // no_trait.
    virtual int find_trait_kind(const tu_stringi& name) const = 0;
};

struct as_watch {
    // Counted, so a watch can never call a function that has died.
    gc_ptr<as_function> m_func;
    as_value m_user_data;
};

class as_object : public as_object_interface {
public:
    enum { class_id = AS_OBJECT };

    explicit as_object(player* player);
    ~as_object() override;

    bool is(int class_id) const override { return class_id == AS_OBJECT; }

    virtual const char* to_string();
    virtual double to_number();
    virtual bool to_bool() { return true; }
    virtual const char* type_of() { return "object"; }
    virtual bool set_member(const tu_stringi& name, const as_value& val);
    virtual bool get_member(const tu_stringi& name, as_value* val);
    virtual bool find_property(const tu_stringi& name, as_value* val);
    virtual bool on_event(const event_id& id);
    virtual void enumerate(as_environment* env);
    virtual as_object* get_proto() const { return m_proto.get(); }
    virtual bool watch(const tu_string& name, as_function* func, const as_value& user_data);
    virtual bool unwatch(const tu_string& name);
    virtual void clear_refs(tu_hash<as_object*, bool>* visited, as_object* target);
    virtual void this_alive();
    virtual void alive() {}
    virtual void copy_to(as_object* target);
    virtual void dump(tu_string& indent);
    virtual void dump();
    virtual root* get_root() const;
    virtual as_environment* get_environment() { return nullptr; }
    virtual void advance(float delta_time);

    player* get_player() const { return m_player.get_ptr(); }
    as_object* get_global() const;
    void builtin_member(const tu_stringi& name, const as_value& val);
    void call_watcher(const tu_stringi& name, const as_value& old_value, as_value* new_value);
    as_object* find_target(const as_value& target);
    bool is_instance_of(const as_function* constructor) const;
    bool get_ctor(as_value* val) const;
    void set_ctor(const as_value& val);
    as_object* create_proto(const as_value& constructor);

    // The object script functions see as this when called on this object.
    void set_instance_link(as_object* obj) { m_this_ptr = obj; }
    as_object* get_instance_link() const { return m_this_ptr.get_ptr(); }
    void set_proto(as_object* proto) { m_proto = proto; }
    // The ActionScript 3 class whose instance this object is (held
    // weakly: the block that owns it may go first).
    void set_instance(as_instance_traits* traits) { m_instance = traits; }
    as_instance_traits* get_instance() const { return m_instance.get_ptr(); }

    // Direct access to the own member table (hasOwnProperty, arrays, the
    // host's converters).
    stringi_hash<as_value>& members() { return m_members; }
    const stringi_hash<as_value>& members() const { return m_members; }
    // What the object keeps on its player's heap: an estimate of the
    // object, its member table and the strings in it.
    long long heap_bytes() const;

protected:
    // clear_refs of a subclass: begin (false when the object was visited
    // already or the walk is too deep: do nothing then), cut its own
    // references and the members', end.
    bool begin_clear_refs(tu_hash<as_object*, bool>* visited);
    void clear_member_refs(tu_hash<as_object*, bool>* visited, as_object* target);
    void end_clear_refs();

    stringi_hash<as_value> m_members;
    stringi_hash<as_watch>* m_watch;
    tu_weak_ptr<as_object> m_this_ptr;
    gc_ptr<as_object> m_proto;
    tu_weak_ptr<player> m_player;
    tu_weak_ptr<as_instance_traits> m_instance;

private:
    as_object* find_target_depth(const tu_string& path, int depth);
    void dump_depth(tu_string& indent, int depth);
    friend class player;
};

// The collector's cut of one value: with no target every object reached
// is cleared and the value dropped; with a target only the references to
// it are dropped and other objects are walked.
void clear_value_refs(as_value& val, tu_hash<as_object*, bool>* visited, as_object* target);

// Keeps an object alive for a scope in which scripts may drop the last
// other reference. An object still being built (count 0) belongs to its
// maker and is left alone: holding and releasing it would free it.
class object_hold {
public:
    explicit object_hold(as_object* obj) {
        if (obj && obj->ref_count() > 0) m_hold = obj;
    }

private:
    gc_ptr<as_object> m_hold;
};

// The Object built-ins every object answers.
void as_object_addproperty(const fn_call& fn);
void as_object_registerclass(const fn_call& fn);
void as_object_hasownproperty(const fn_call& fn);
void as_object_watch(const fn_call& fn);
void as_object_unwatch(const fn_call& fn);
void as_object_add_event_listener(const fn_call& fn);
void as_global_object_ctor(const fn_call& fn);

}  // namespace swfplayer

#endif
