#ifndef ZUZAV_SWFPLAYER_SCRIPT_AS_CLASS_H
#define ZUZAV_SWFPLAYER_SCRIPT_AS_CLASS_H

// The object that stands for an ActionScript 3 class at run time: made
// unbound by the new-class instruction, then bound to the class's
// description; it answers lookups of its static members, making an
// object for a static slot the first time the slot is looked up.

#include "script/swfplayer_object.h"

namespace swfplayer {

struct class_info;

class as_class : public as_object {
public:
    explicit as_class(player* player);
    ~as_class() override;

    // The object holding the name (the class itself for its members and
    // its static slots, whose object is made on first lookup).
    bool find_property(const tu_stringi& name, as_value* val) override;

    void set_class(class_info* info);
    class_info* get_class() const { return m_class.get(); }

private:
    gc_ptr<class_info> m_class;
};

}  // namespace swfplayer

#endif
