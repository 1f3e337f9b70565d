#include "script/as_class.h"

#include "script/swfplayer_abc.h"

namespace swfplayer {

as_class::as_class(player* p) : as_object(p) {}

as_class::~as_class() {}

void as_class::set_class(class_info* info) { m_class = info; }

bool as_class::find_property(const tu_stringi& name, as_value* val) {
    // Like every object's lookup, this answers the object that holds the
    // name: the interpreter stores through what it finds, so a static
    // slot's value set by a script must land on the class.
    as_value member;
    if (get_member(name, &member)) {
        val->set_as_object(this);
        return true;
    }
    class_info* info = m_class.get();
    abc_def* abc = info ? info->m_abc.get_ptr() : nullptr;
    if (abc != nullptr) {
        for (int i = 0; i < info->m_trait.size(); i++) {
            const traits_info* trait = info->m_trait[i].get();
            if (trait == nullptr || !(tu_stringi(abc->get_multiname(trait->m_name)) == name)) continue;
            // Only a slot is made on demand; a method or other static
            // is found once the static initialiser has stored it.
            if (trait->m_kind != 0) return false;
            gc_ptr<as_object> slot = TU_GC_NEW(as_object, (get_player()));
            set_member(name, as_value(slot.get()));
            val->set_as_object(this);
            return true;
        }
    }
    return as_object::find_property(name, val);
}

}  // namespace swfplayer
