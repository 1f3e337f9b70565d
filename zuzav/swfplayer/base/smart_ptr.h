#ifndef ZUZAV_BASE_SMART_PTR_H
#define ZUZAV_BASE_SMART_PTR_H

// A minimal counted pointer over anything with add_ref()/drop_ref();
// the weak pointers hold their shared proxy through it.

#include "base/utility.h"

template <class T>
class smart_ptr {
public:
    smart_ptr() : m_ptr(nullptr) {}
    smart_ptr(const smart_ptr& other) : m_ptr(nullptr) { set_ref(other.m_ptr); }
    ~smart_ptr() {
        if (m_ptr) m_ptr->drop_ref();
    }

    void operator=(T* p) { set_ref(p); }
    void operator=(const smart_ptr& other) { set_ref(other.m_ptr); }

    bool operator==(const T* p) const { return m_ptr == p; }
    bool operator!=(const T* p) const { return m_ptr != p; }

    T* operator->() const {
        TU_ASSERT(m_ptr);
        return m_ptr;
    }
    T* get_ptr() const { return m_ptr; }

    // Releases before it references; the early return keeps a pointer
    // re-set to its own target from dropping the last reference first.
    void set_ref(T* p) {
        if (p == m_ptr) return;
        if (m_ptr) m_ptr->drop_ref();
        m_ptr = p;
        if (m_ptr) m_ptr->add_ref();
    }

private:
    T* m_ptr;
};

#endif
