#ifndef ZUZAV_BASE_WEAK_PTR_H
#define ZUZAV_BASE_WEAK_PTR_H

// Weak pointers: a tu_weak_ptr names an object without holding a
// reference and reads null once the object has died. It learns of the
// death through a small shared record, the weak_proxy, that the object
// creates when the first weak pointer asks for it.

#include <cstddef>

#include "base/smart_ptr.h"
#include "base/utility.h"

class weak_proxy {
public:
    weak_proxy() : m_ref_count(0), m_alive(true) {}

    void add_ref() {
        TU_ASSERT(m_ref_count >= 0);
        m_ref_count++;
    }
    void drop_ref() {
        TU_ASSERT(m_ref_count > 0);
        if (--m_ref_count == 0) delete this;
    }
    bool is_alive() const { return m_alive; }
    void notify_object_died() { m_alive = false; }
    int debug_ref_count() const { return m_ref_count; }

private:
    int m_ref_count;
    bool m_alive;
};

class weak_pointee_mixin {
public:
    weak_pointee_mixin() : m_proxy(nullptr) {}
    virtual ~weak_pointee_mixin() {
        if (m_proxy) {
            m_proxy->notify_object_died();
            m_proxy->drop_ref();
            m_proxy = nullptr;
        }
    }
    weak_pointee_mixin(const weak_pointee_mixin&) = delete;
    weak_pointee_mixin& operator=(const weak_pointee_mixin&) = delete;

    // The proxy keeps one reference for the object itself; the caller's
    // smart pointer adds its own.
    weak_proxy* get_weak_proxy() const {
        if (m_proxy == nullptr) {
            m_proxy = new weak_proxy;
            m_proxy->add_ref();
        }
        return m_proxy;
    }

    bool debug_has_weak_proxy() const { return m_proxy != nullptr; }

private:
    mutable weak_proxy* m_proxy;
};

template <class T>
class tu_weak_ptr {
public:
    tu_weak_ptr() : m_ptr(nullptr) {}
    tu_weak_ptr(T* p) : m_ptr(nullptr) { operator=(p); }
    tu_weak_ptr(const tu_weak_ptr& other) : m_ptr(nullptr) { operator=(other); }
    ~tu_weak_ptr() {}

    void operator=(T* p) {
        m_ptr = p;
        if (m_ptr) {
            m_proxy = static_cast<const weak_pointee_mixin*>(m_ptr)->get_weak_proxy();
            TU_ASSERT(m_proxy != NULL);
            TU_ASSERT(m_proxy->is_alive());
        } else {
            m_proxy = nullptr;
        }
    }

    void operator=(const tu_weak_ptr& other) {
        m_proxy = other.m_proxy;
        m_ptr = other.m_ptr;
    }

    T* get_ptr() const {
        check_proxy();
        return m_ptr;
    }
    T* operator->() const {
        check_proxy();
        TU_ASSERT(m_ptr);
        return m_ptr;
    }
    bool operator==(T* p) {
        check_proxy();
        return m_ptr == p;
    }
    bool operator==(T* p) const {
        check_proxy();
        return m_ptr == p;
    }
    bool operator!=(T* p) const {
        check_proxy();
        return m_ptr != p;
    }

    // Clears the pointer once its object has died.
    void check_proxy() const {
        if (m_ptr == nullptr) return;
        TU_ASSERT(m_proxy != NULL);
        if (!m_proxy->is_alive()) {
            m_proxy = nullptr;
            m_ptr = nullptr;
        }
    }

private:
    mutable smart_ptr<weak_proxy> m_proxy;
    mutable T* m_ptr;
};

#endif
