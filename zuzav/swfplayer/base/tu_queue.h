/*
 * Keeps values in heap nodes linked from front to back, so push at m_back and pop at m_front take
 * constant time. An empty queue has both pointers null and a size of 0. Calling front or pop on an
 * empty queue stops the program, so callers test size first.
 */
#ifndef ZUZAV_BASE_TU_QUEUE_H
#define ZUZAV_BASE_TU_QUEUE_H

// First-in first-out queue of singly linked nodes.

#include <cstddef>

#include "base/utility.h"

template <class T>
class tu_queue {
public:
    struct elem {
        T m_value;
        elem* m_next;
        explicit elem(const T& value) : m_value(value), m_next(nullptr) {}
    };

    tu_queue() : m_back(nullptr), m_front(nullptr), m_size(0) {}
    ~tu_queue() { clear(); }
    tu_queue(const tu_queue&) = delete;
    tu_queue& operator=(const tu_queue&) = delete;

    void push(const T& value) {
        elem* node = new elem(value);
        if (m_back == nullptr) {
            TU_ASSERT(!m_front);
            TU_ASSERT(m_size == 0);
            m_front = node;
            m_back = node;
        } else {
            TU_ASSERT(m_back->m_next == NULL);
            m_back->m_next = node;
            m_back = node;
        }
        m_size++;
    }

    T& front() {
        TU_ASSERT(m_front);
        // The reference is good only until this element is popped.
        return m_front->m_value;
    }

    void pop() {
        TU_ASSERT(m_front);
        elem* node = m_front;
        m_front = node->m_next;
        m_size--;
        if (node == m_back) {
            // Without this, the push after the queue empties would link its node onto freed
            // memory.
            m_back = nullptr;
            TU_ASSERT(m_front == NULL);
            TU_ASSERT(m_size == 0);
        }
        delete node;
    }

    int size() const { return m_size; }

    void clear() {
        while (size() != 0) pop();
    }

private:
    elem* m_back;
    elem* m_front;
    int m_size;
};

#endif
