/*
 * Hands out named script objects, each with a bounded "data" object, from a table held by one
 * registry object. getLocal on any of these objects goes to that registry, which first drops the
 * table if the player's working folder has changed, then finds or makes the entry. Limits on names
 * and members are enforced at the point of insertion.
 */
#include "script/builtins/as_sharedobject.h"

#include "base/swfplayer_log.h"
#include "script/swfplayer_environment.h"
#include "script/swfplayer_player.h"

namespace swfplayer {

namespace {

// The "data" of a named object: an ordinary object whose number of own
// members is bounded, since scripts fill it and it lives as long as the
// player does.
class as_shared_data : public as_object {
public:
    explicit as_shared_data(player* p) : as_object(p) {}
    bool set_member(const tu_stringi& name, const as_value& val) override {
        // A full object still accepts new values for names it already has; only a new name is
        // refused.
        if (m_members.size() >= as_sharedobject::max_data_members && m_members.find(name) == m_members.end()) {
            log_error("SharedObject data full (%d members): '%s' not stored\n",
                      static_cast<int>(as_sharedobject::max_data_members), name.c_str());
            return false;
        }
        return as_object::set_member(name, val);
    }
};

void sharedobject_get_local(const fn_call& fn) {
    // The class declares no class id of its own, so the receiver is recognised by its C++ type.
    as_sharedobject* so = dynamic_cast<as_sharedobject*>(fn.this_ptr);
    if (so == nullptr || fn.nargs < 1) return;
    as_object* obj = so->get_registry()->get_local(fn.arg(0).to_tu_string());
    if (obj && fn.result) fn.result->set_as_object(obj);
}

// Nothing to write out, since the objects live in memory; the call exists so that scripts can make
// it, and it sets no result.
void sharedobject_flush(const fn_call&) {}

}  // namespace

as_sharedobject::as_sharedobject(player* p, as_sharedobject* registry) : as_object(p), m_registry(registry) {
    builtin_member("getLocal", as_value(sharedobject_get_local));
    builtin_member("flush", as_value(sharedobject_flush));
}

void as_sharedobject::check_package() {
    player* p = get_player();
    const tu_string root = p ? p->get_workdir() : tu_string();
    // The folder is compared on each lookup, so any new method that uses m_objects must call this
    // first or it may see another package's entries.
    if (m_package_root == root) return;
    m_objects.clear();
    m_package_root = root;
}

as_object* as_sharedobject::get_local(const tu_string& name) {
    check_package();
    gc_ptr<as_object> obj;
    if (m_objects.get(name, &obj)) return obj.get();
    // Tested after the lookup, so names already present are still found when the table is full.
    if (m_objects.size() >= max_names) {
        log_error("SharedObject.getLocal: more than %d names; '%s' refused\n", static_cast<int>(max_names),
                  name.c_str());
        return nullptr;
    }
    obj = TU_GC_NEW(as_sharedobject, (get_player(), this));
    gc_ptr<as_object> data = TU_GC_NEW(as_shared_data, (get_player()));
    obj->set_member("data", as_value(data.get()));
    m_objects.set(name, obj);
    return obj.get();
}

int as_sharedobject::count() {
    check_package();
    return m_objects.size();
}

void as_sharedobject::clear_refs(tu_hash<as_object*, bool>* visited, as_object* target) {
    if (!begin_clear_refs(visited)) return;
    clear_member_refs(visited, target);
    // The named objects are references like members (a script may store
    // this very object in one of them).
    for (string_hash<gc_ptr<as_object> >::iterator it = m_objects.begin(); it != m_objects.end(); ++it) {
        as_object* obj = it->second.get();
        if (obj == nullptr) continue;
        // A null target means every reference goes; otherwise just those to target, and the other
        // objects are searched in turn.
        if (target == nullptr || obj == target) {
            it->second = nullptr;
        } else {
            obj->clear_refs(visited, target);
        }
    }
    end_clear_refs();
}

as_object* sharedobject_init(player* p) { return TU_GC_NEW(as_sharedobject, (p, nullptr)); }

}  // namespace swfplayer
