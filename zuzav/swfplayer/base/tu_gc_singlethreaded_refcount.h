/*
 * Keeps objects alive by counting the pointers to them, with the counting rules held in a policy
 * class that the object base and both pointer templates take as a parameter. A pointer starts null
 * and sends each change of target through the policy's write barrier, which ends in repoint(), the
 * place where counts go up and down together. Creation goes through a locker object that selects
 * the class's own operator new. The swfplayer names at the end bind the templates to the
 * single-threaded policy.
 */
#ifndef ZUZAV_BASE_TU_GC_SINGLETHREADED_REFCOUNT_H
#define ZUZAV_BASE_TU_GC_SINGLETHREADED_REFCOUNT_H

// Collected objects and counted pointers. A collected object carries its
// own reference count (0 after construction) and is deleted inside the
// release that brings it back to 0. Nothing here traces or sweeps: the
// player's own garbage pass breaks cycles and reads the counts through
// the two debug operations.
//
// The counts are plain ints: collected objects and their pointers are
// used from one thread at a time (the player's).

#include <cstddef>
#include <new>

#include "base/container.h"
#include "base/utility.h"

namespace tu_gc {

class block_construction_locker_base {
public:
    block_construction_locker_base() : m_block(nullptr) {}
    // Lets TU_GC_NEW pass the address of a temporary locker, which the & operator may not take.
    block_construction_locker_base* get_this() { return this; }
    void* m_block;
};

class gc_object_generic_base {
public:
    // Must stay virtual: decrement_ref() deletes through a base pointer, and the derived
    // destructor has to run.
    virtual ~gc_object_generic_base() {}
};

template <class T, class policy>
class gc_ptr;
template <class T, class policy>
class contained_gc_ptr;

class singlethreaded_refcount {
public:
    class gc_object_collector_base : public gc_object_generic_base {
    public:
        // A new object belongs to nobody until the first counted pointer takes it to 1. A counted
        // pointer made from this inside a constructor would go 0, 1, 0 and delete the object while
        // it is being built.
        gc_object_collector_base() : m_ref_count(0) {}
        ~gc_object_collector_base() override {}
        int ref_count() const { return m_ref_count; }

    private:
        friend class singlethreaded_refcount;
        int m_ref_count;
    };

    template <class C>
    class gc_container : public C {};

    static void increment_ref(gc_object_collector_base* obj) {
        TU_ASSERT(obj);
        TU_ASSERT(obj->ref_count() >= 0);
        obj->m_ref_count++;
    }

    // The delete runs the destructor at once, which may release further objects in nested calls.
    // Callers must not touch obj afterwards unless they hold a reference of their own.
    static void decrement_ref(gc_object_collector_base* obj) {
        TU_ASSERT(obj);
        TU_ASSERT(obj->ref_count() > 0);
        if (--obj->m_ref_count == 0) delete obj;
    }

    template <class T>
    static void write_barrier(gc_ptr<T, singlethreaded_refcount>* gc_ptr_p, T* new_target) {
        TU_ASSERT(gc_ptr_p);
        repoint(gc_ptr_p, new_target);
    }

    template <class T>
    static void contained_pointer_write_barrier(contained_gc_ptr<T, singlethreaded_refcount>* gc_ptr_p,
                                                T* new_target) {
        TU_ASSERT(gc_ptr_p);
        repoint(gc_ptr_p, new_target);
    }

    // The hooks are empty because this policy keeps no list of pointers: a pointer's null start
    // and the reset(nullptr) in its destructor do all the counting.
    template <class T>
    static void construct_pointer(gc_ptr<T, singlethreaded_refcount>*) {}
    template <class T>
    static void destruct_pointer(gc_ptr<T, singlethreaded_refcount>*) {}
    template <class T>
    static void construct_contained_pointer(contained_gc_ptr<T, singlethreaded_refcount>*) {}
    template <class T>
    static void destruct_contained_pointer(contained_gc_ptr<T, singlethreaded_refcount>*) {}
    static void constructing_gc_object_base(gc_object_generic_base*) {}

    static int debug_get_ref_count(gc_object_collector_base* obj) {
        TU_ASSERT(obj);
        return obj->ref_count();
    }
    // A real release despite its name: it deletes the object at 0. A counted pointer still aimed
    // at the object will release it again, so the caller must keep the count balanced.
    static void debug_decrement_ref_count(gc_object_collector_base* obj) { decrement_ref(obj); }

    static void* allocate(size_t size, block_construction_locker_base*) { return ::operator new(size); }
    static void deallocate(void* p) { ::operator delete(p); }
    static void block_construction_finished(void*) {}

private:
    // T must be a complete type here, since the conversion to the counted base needs its
    // definition. Example: this pointer alone holds A, and A alone holds B. Repointing to B takes
    // B to 2 and A to 0; A's destructor brings B back to 1, and the pointer ends on a live B.
    template <class P, class T>
    static void repoint(P* pointer, T* new_target) {
        T* current = pointer->get();
        if (new_target == current) return;
        // Reference the new target before releasing the old one: the old
        // may be all that keeps the new alive.
        if (new_target) increment_ref(new_target);
        if (current) decrement_ref(current);
        pointer->raw_set_ptr_gc_access_only(new_target);
    }
};

template <class policy>
class gc_object_base : public policy::gc_object_collector_base {
public:
    gc_object_base() { policy::constructing_gc_object_base(this); }
    ~gc_object_base() override {}

    // Declaring this form hides the global operator new, so a plain new of a collected class does
    // not compile and creation has to name a locker.
    static void* operator new(size_t size, block_construction_locker_base* locker) {
        return policy::allocate(size, locker);
    }
    static void operator delete(void* p) { policy::deallocate(p); }
    // Called by the language when a constructor throws after the matching operator new, so that
    // the memory is returned.
    static void operator delete(void* p, block_construction_locker_base*) { policy::deallocate(p); }
};

template <class policy>
class block_construction_locker : public block_construction_locker_base {
public:
    // The temporary in TU_GC_NEW lives to the end of the full expression, so this runs after the
    // object's constructor.
    ~block_construction_locker() { policy::block_construction_finished(m_block); }
};

template <class T, class policy>
class gc_ptr {
public:
    gc_ptr() : m_ptr(nullptr) { policy::construct_pointer(this); }
    // m_ptr must be null before reset(), because the barrier reads the old target and would
    // release a garbage address. The conversion is implicit: passing a raw pointer with count 0 to
    // a gc_ptr parameter deletes the object when the parameter dies, unless another counted
    // pointer took it.
    gc_ptr(T* p) : m_ptr(nullptr) {
        policy::construct_pointer(this);
        reset(p);
    }
    gc_ptr(const gc_ptr& other) : m_ptr(nullptr) {
        policy::construct_pointer(this);
        reset(other.get());
    }
    ~gc_ptr() {
        reset(nullptr);
        policy::destruct_pointer(this);
    }

    // Assigning a raw pointer also arrives here, through a temporary: an object with count 0 goes
    // to 1, then 2, and back to 1 when the temporary dies.
    gc_ptr& operator=(const gc_ptr& other) {
        reset(other.get());
        return *this;
    }

    void reset(T* p) { policy::write_barrier(this, p); }

    T* get() const { return m_ptr; }
    T* get_ptr() const { return get(); }
    // The raw pointer handed out holds no reference and is valid only while some counted pointer
    // keeps the object.
    operator T*() const { return m_ptr; }
    T* operator->() const { return m_ptr; }

    bool operator==(const gc_ptr& other) const { return m_ptr == other.m_ptr; }
    bool operator==(const T* p) const { return m_ptr == p; }
    // Needed beside the const form: with a plain T*, that one would be ambiguous with the built-in
    // comparison reached through operator T*.
    bool operator==(T* p) const { return m_ptr == p; }
    bool operator!=(const gc_ptr& other) const { return m_ptr != other.m_ptr; }
    bool operator!=(const T* p) const { return m_ptr != p; }
    bool operator!=(T* p) const { return m_ptr != p; }

    // Changes the target without counting; it is meant for the policy, which has already adjusted
    // both counts.
    void raw_set_ptr_gc_access_only(T* p) { m_ptr = p; }

private:
    T* m_ptr;
};

// The counted pointer for slots inside a container. It counts like gc_ptr but has no copy
// constructor and no implicit conversion to T*, so slots are default-built and then assigned, and
// read through get().
template <class T, class policy>
class contained_gc_ptr {
public:
    contained_gc_ptr() : m_ptr(nullptr) { policy::construct_contained_pointer(this); }
    ~contained_gc_ptr() {
        reset(nullptr);
        policy::destruct_contained_pointer(this);
    }
    contained_gc_ptr(const contained_gc_ptr&) = delete;

    void operator=(T* p) { reset(p); }
    void operator=(const contained_gc_ptr& other) { reset(other.get()); }
    void reset(T* p) { policy::contained_pointer_write_barrier(this, p); }
    T* get() const { return m_ptr; }
    T* operator->() const { return m_ptr; }
    void raw_set_ptr_gc_access_only(T* p) { m_ptr = p; }

private:
    T* m_ptr;
};

}  // namespace tu_gc

namespace swfplayer {

typedef tu_gc::gc_object_base<tu_gc::singlethreaded_refcount> gc_object_base;

template <class T>
class gc_ptr : public tu_gc::gc_ptr<T, tu_gc::singlethreaded_refcount> {
    typedef tu_gc::gc_ptr<T, tu_gc::singlethreaded_refcount> base;

public:
    gc_ptr() {}
    gc_ptr(T* p) : base(p) {}
    gc_ptr(const gc_ptr& other) : base(other) {}
    gc_ptr& operator=(const gc_ptr& other) {
        base::operator=(other);
        return *this;
    }
    ~gc_ptr() {}
};

template <class C>
class gc_container : public tu_gc::singlethreaded_refcount::gc_container<C> {};

// The collected array of counted pointers that an object owns: under
// this policy it is the plain array of contained pointers.
template <class P>
class gc_array;

// Only gc_ptr element types match; the primary template has no definition, so an array of anything
// else fails to compile. The slots hold contained pointers, not gc_ptr objects.
template <class T>
class gc_array<gc_ptr<T> >
    : public gc_container<array<tu_gc::contained_gc_ptr<T, tu_gc::singlethreaded_refcount> > > {};

}  // namespace swfplayer

// Creates a collected object inside a construction block:
//   swfplayer::gc_ptr<thing> p = TU_GC_NEW(thing, (args));
#define TU_GC_NEW(type, args) \
    (new (tu_gc::block_construction_locker<tu_gc::singlethreaded_refcount>().get_this()) type args)

#endif
