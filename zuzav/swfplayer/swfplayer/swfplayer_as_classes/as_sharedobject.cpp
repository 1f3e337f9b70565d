/*
 * Backs the script calls getLocal and flush with a process-wide list of stores, one per player.
 * getLocal finds or creates the player's store through store_of, then looks the name up there,
 * building an object with a bounded "data" member on first use. store_of also does the
 * housekeeping, so dead or outdated stores are cleaned up only when some player next asks for one.
 */
#include "swfplayer/swfplayer_as_classes/as_sharedobject.h"

#include "swfplayer/swfplayer_environment.h"
#include "swfplayer/swfplayer_log.h"
#include "swfplayer/swfplayer_player.h"

namespace swfplayer {

namespace {

// The "data" of a named object: an ordinary object whose number of own
// members is bounded, since scripts fill it and it lives as long as the
// player does.
class as_shared_data : public as_object {
public:
    explicit as_shared_data(player* p) : as_object(p) {}
    bool set_member(const tu_stringi& name, const as_value& val) override {
        // Only a new name is refused when full: with 256 members a 257th is dropped, while
        // assigning to an existing one still goes through.
        if (m_members.size() >= as_sharedobject::max_data_members && m_members.find(name) == m_members.end()) {
            log_error("SharedObject data full (%d members): '%s' not stored\n",
                      static_cast<int>(as_sharedobject::max_data_members), name.c_str());
            return false;
        }
        return as_object::set_member(name, val);
    }
};

struct shared_store {
    // Weak, so a store does not keep its player alive; a null here is how store_of recognises a
    // dead owner.
    tu_weak_ptr<player> m_owner;
    tu_string m_package_root;
    string_hash<gc_ptr<as_object> > m_objects;
};

array<shared_store*>& stores() {
    static array<shared_store*> s_stores;
    return s_stores;
}

// The store of the player's current package: stores of players that are
// gone are dropped, and a store whose player moved to another package
// starts again empty.
shared_store* store_of(player* p, bool create) {
    array<shared_store*>& all = stores();
    shared_store* found = nullptr;
    // Runs from the end so that remove(i) cannot shift an entry still to be visited.
    for (int i = all.size() - 1; i >= 0; i--) {
        if (all[i]->m_owner.get_ptr() == nullptr) {
            delete all[i];
            all.remove(i);
        } else if (all[i]->m_owner.get_ptr() == p) {
            found = all[i];
        }
    }
    if (found == nullptr && create) {
        found = new shared_store;
        found->m_owner = p;
        found->m_package_root = p->get_workdir();
        all.push_back(found);
    }
    // Also runs for lookups with create false, so even a count empties a store left from the
    // previous package.
    if (found && !(found->m_package_root == p->get_workdir())) {
        found->m_objects.clear();
        found->m_package_root = p->get_workdir();
    }
    return found;
}

void sharedobject_get_local(const fn_call& fn) {
    player* p = fn.get_player();
    if (p == nullptr || fn.this_ptr == nullptr || fn.nargs < 1) return;
    const tu_string name = fn.arg(0).to_tu_string();
    shared_store* store = store_of(p, true);
    gc_ptr<as_object> obj;
    if (!store->m_objects.get(name, &obj)) {
        // Checked only for unknown names: with 64 stored, those remain reachable, and a 65th
        // leaves fn.result untouched.
        if (store->m_objects.size() >= as_sharedobject::max_names) {
            log_error("SharedObject.getLocal: more than %d names; '%s' refused\n",
                      static_cast<int>(as_sharedobject::max_names), name.c_str());
            return;
        }
        obj = TU_GC_NEW(as_sharedobject, (p));
        gc_ptr<as_object> data = TU_GC_NEW(as_shared_data, (p));
        obj->set_member("data", as_value(data.get()));
        store->m_objects.set(name, obj);
    }
    if (fn.result) fn.result->set_as_object(obj.get());
}

void sharedobject_flush(const fn_call&) {}

}  // namespace

as_sharedobject::as_sharedobject(player* p) : as_object(p) {
    builtin_member("getLocal", as_value(sharedobject_get_local));
    builtin_member("flush", as_value(sharedobject_flush));
}

as_object* sharedobject_init(player* p) { return TU_GC_NEW(as_sharedobject, (p)); }

int sharedobject_count(player* p) {
    // Passing false keeps counting from creating a store.
    shared_store* store = store_of(p, false);
    return store ? store->m_objects.size() : 0;
}

}  // namespace swfplayer
