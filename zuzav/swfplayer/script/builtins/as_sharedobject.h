#ifndef ZUZAV_SWFPLAYER_SCRIPT_BUILTINS_AS_SHAREDOBJECT_H
#define ZUZAV_SWFPLAYER_SCRIPT_BUILTINS_AS_SHAREDOBJECT_H

// SharedObject: named objects kept in memory, never in storage. Movies
// come from downloaded packages, so the named objects belong to one
// player and its package (the player's working folder): a package never
// sees what another stored, a change of package starts empty, and both
// the names and the members of each object's "data" are bounded.

#include "script/swfplayer_object.h"

namespace swfplayer {

class as_sharedobject : public as_object {
public:
    // Named objects per player and package, and members per "data".
    enum { max_names = 64, max_data_members = 256 };

    // registry: the player's global SharedObject, which holds the named
    // objects; null for the global one itself.
    as_sharedobject(player* player, as_sharedobject* registry);
    ~as_sharedobject() override {}

    // The named object, made on first use; null (logged) when the
    // package has as many names as it may.
    as_object* get_local(const tu_string& name);
    int count();
    void clear_refs(tu_hash<as_object*, bool>* visited, as_object* target) override;
    as_sharedobject* get_registry() { return m_registry.get_ptr() ? m_registry.get_ptr() : this; }

private:
    // A package change (the player's working folder) starts empty.
    void check_package();

    tu_weak_ptr<as_sharedobject> m_registry;
    tu_string m_package_root;
    string_hash<gc_ptr<as_object> > m_objects;
};

// The player's global SharedObject.
as_object* sharedobject_init(player* p);

}  // namespace swfplayer

#endif
