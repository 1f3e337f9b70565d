#ifndef ZUZAV_BASE_REF_COUNTED_H
#define ZUZAV_BASE_REF_COUNTED_H

// The base of nearly every collected class of the player: a counted
// object (destroyed when its last counted pointer lets go) that weak
// pointers can name. as_object_interface adds the class-id test behind
// the checked downcast cast_to.

#include "base/tu_gc_singlethreaded_refcount.h"
#include "base/weak_ptr.h"

namespace swfplayer {

class ref_counted : public tu_gc::gc_object_base<tu_gc::singlethreaded_refcount>, public weak_pointee_mixin {
public:
    ref_counted() {}
    ~ref_counted() override {}
};

class as_object_interface : public ref_counted {
public:
    as_object_interface() {}
    ~as_object_interface() override {}
    // True when the object is of the class that class_id names or derives
    // from it.
    virtual bool is(int class_id) const = 0;
};

// Checked downcast: the same pointer when the object answers is() for
// T's class id (T::class_id), null otherwise and for null.
template <class T>
T* cast_to(as_object_interface* object) {
    if (object == nullptr) return nullptr;
    return object->is(T::class_id) ? static_cast<T*>(object) : nullptr;
}

template <class T>
const T* cast_to(const as_object_interface* object) {
    if (object == nullptr) return nullptr;
    return object->is(T::class_id) ? static_cast<const T*>(object) : nullptr;
}

}  // namespace swfplayer

#endif
