#ifndef ZUZAV_SWFPLAYER_SCRIPT_BUILTINS_AS_ARRAY_H
#define ZUZAV_SWFPLAYER_SCRIPT_BUILTINS_AS_ARRAY_H

// The ActionScript Array: an ordinary object whose elements are the
// members "0", "1", ...; its length is the number of enumerable members.

#include "script/swfplayer_function.h"
#include "script/swfplayer_object.h"

namespace swfplayer {

void as_global_array_ctor(const fn_call& fn);

class as_global_array : public as_c_function {
public:
    explicit as_global_array(player* player);
};

class as_array : public as_object {
public:
    enum { class_id = AS_ARRAY };
    enum sort_flags { CASEINSENSITIVE = 1, DESCENDING = 2, UNIQUESORT = 4, RETURNINDEXEDARRAY = 8, NUMERIC = 16 };

    explicit as_array(player* player);
    ~as_array() override {}

    bool is(int class_id) const override { return class_id == AS_ARRAY || as_object::is(class_id); }
    const char* to_string() override;
    void copy_to(as_object* target) override;

    int size() const;
    void push(const as_value& val);
    void pop(as_value* val);
    void remove(int index, as_value* val);
    void insert(int index, const as_value& val);
    void sort(int flags, as_function* compare);
    void erase(const tu_stringi& name) { m_members.erase(name); }
    void clear();

private:
    // Names of enumerable members that are whole base-10 integers, by value.
    array<int> element_indices() const;
    tu_string m_string_value;
};

}  // namespace swfplayer

#endif
