#ifndef ZUZAV_BASE_CONTAINER_H
#define ZUZAV_BASE_CONTAINER_H

// The player's containers: the byte string tu_string (UTF-8 by habit)
// and its case-folding twin tu_stringi, the growable array, and the
// hash table tu_hash with its hash functions and string-keyed forms.
//
// Storage comes from the C allocator and elements move bitwise
// (realloc, memmove): element types must be relocatable that way.
// Misuse (an index out of range, a negative size) is a TU_ASSERT that
// stops the program in every build.

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/utility.h"

class tu_stringi;

class tu_string {
public:
    // Copying, growing, comparing, hashing or walking a string this long
    // costs more than a script's action is counted as: each calls the
    // hook with its bytes (a script player's "look at the budgets soon",
    // charged by that work), when one is set.
    static const int kLargeLength = 64 * 1024;
    static std::atomic<void (*)(int)> s_large_work;
    // For work over length bytes of a string (a copy, a walk, a hash).
    static void note_work(int length) {
        if (length < kLargeLength) return;
        if (void (*hook)(int) = s_large_work.load(std::memory_order_relaxed)) hook(length);
    }

    tu_string() {
        m_union.m_local.m_buffer[0] = 0;
        set_marker(kLocalCapacity);
    }
    tu_string(const char* str);
    tu_string(const char* buf, int buflen);
    tu_string(int val);
    tu_string(const tu_string& str);
    ~tu_string();

    void operator=(const char* str);
    void operator=(const tu_string& str);

    int length() const {
        return using_heap() ? m_union.m_heap.m_size : kLocalCapacity - marker();
    }
    int size() const { return length(); }

    const char* c_str() const { return get_buffer(); }
    operator const char*() const { return get_buffer(); }
    const char* get_buffer() const { return using_heap() ? m_union.m_heap.m_buffer : m_union.m_local.m_buffer; }
    char* get_buffer() { return using_heap() ? m_union.m_heap.m_buffer : m_union.m_local.m_buffer; }

    char& operator[](int index) {
        TU_ASSERT(index >= 0 && index <= size());
        return get_buffer()[index];
    }
    const char& operator[](int index) const {
        TU_ASSERT(index >= 0 && index <= size());
        return get_buffer()[index];
    }

    const tu_stringi& to_tu_stringi() const;

    // Every change of length goes through resize; bytes added in the
    // object keep what they held, bytes added on moving to the heap read 0.
    void resize(int new_size);

    void operator+=(char ch);
    void operator+=(const char* str);
    void operator+=(const tu_string& str);
    tu_string operator+(const tu_string& str) const;
    void insert(int index, char ch);
    void erase(int index, int count);
    void append_wide_char(unsigned short ch);
    void append_wide_char(unsigned int ch);

    bool operator==(const tu_string& str) const;
    bool operator!=(const tu_string& str) const { return !(*this == str); }
    bool operator==(const char* str) const;
    bool operator!=(const char* str) const { return !(*this == str); }
    bool operator<(const tu_string& str) const;
    bool operator>(const tu_string& str) const { return str < *this; }
    static int stricmp(const char* a, const char* b);

    static int utf8_char_count(const char* buf, int buflen);
    int utf8_length() const { return utf8_char_count(c_str(), length()); }
    unsigned int utf8_char_at(int index) const;
    // Characters from start up to, not including, end. An end past the
    // last character ends at the text's end, and start > end gives the
    // empty string: both can come from a script's indexes.
    tu_string utf8_substring(int start, int end) const;
    tu_string utf8_to_upper() const;
    tu_string utf8_to_lower() const;
    static void encode_utf8_from_wchar(tu_string* result, const unsigned int* wstr);
    static void encode_utf8_from_wchar(tu_string* result, const unsigned short* wstr);

    bool using_heap() const { return marker() == static_cast<signed char>(~0); }

    // Bytes the heap buffer can hold (0 in the object). More than
    // length() + 1 once a heap string has grown: appends grow it by half
    // again, so building a long text byte by byte stays linear.
    int heap_capacity() const { return using_heap() ? m_union.m_heap.m_buffer_size : 0; }

private:
    static const int kLocalCapacity = 23;

    // The object's last byte tells the forms apart: 23 minus the length
    // in the object (so at length 23 it is the terminator), -1 on the heap.
    signed char marker() const { return static_cast<signed char>(m_union.m_local.m_buffer[kLocalCapacity]); }
    void set_marker(int value) { m_union.m_local.m_buffer[kLocalCapacity] = static_cast<char>(value); }

    union {
        struct {
            char m_buffer[kLocalCapacity + 1];
        } m_local;
        struct {
            int m_size;
            int m_buffer_size;
            char* m_buffer;
        } m_heap;
    } m_union;
};

class tu_stringi {
public:
    tu_stringi() {}
    tu_stringi(const char* str) : m_string(str) {}
    tu_stringi(const tu_string& str) : m_string(str) {}
    // Copies through the C string, that is up to the first NUL.
    tu_stringi(const tu_stringi& str) : m_string(str.c_str()) {}
    ~tu_stringi() {}

    void operator=(const tu_stringi& str) { m_string = str.m_string; }

    const char* c_str() const { return m_string.c_str(); }
    operator const char*() const { return c_str(); }
    int length() const { return m_string.length(); }
    int size() const { return m_string.length(); }

    bool operator==(const tu_stringi& str) const { return tu_string::stricmp(c_str(), str.c_str()) == 0; }
    bool operator==(const char* str) const { return tu_string::stricmp(c_str(), str) == 0; }
    bool operator!=(const tu_stringi& str) const { return !(*this == str); }
    bool operator>(const tu_stringi& str) const { return tu_string::stricmp(c_str(), str.c_str()) > 0; }
    bool operator>(const char* str) const { return tu_string::stricmp(c_str(), str) > 0; }

private:
    tu_string m_string;
};

inline const tu_stringi& tu_string::to_tu_stringi() const { return *reinterpret_cast<const tu_stringi*>(this); }

// printf into a 500-byte buffer: longer output is cut to 499 bytes.
tu_string string_printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// ---------------------------------------------------------------------------
// array<T>: the player's growable sequence.

template <class T>
class array {
public:
    array() : m_buffer(nullptr), m_size(0), m_buffer_capacity(0) {}
    explicit array(int size_hint) : m_buffer(nullptr), m_size(0), m_buffer_capacity(0) { resize(size_hint); }
    // Default-constructs, then assigns: an element is never copy-constructed.
    array(const array<T>& a) : m_buffer(nullptr), m_size(0), m_buffer_capacity(0) { operator=(a); }
    ~array() { clear(); }

    void operator=(const array<T>& a) {
        resize(a.size());
        for (int i = 0; i < m_size; i++) (*this)[i] = a[i];
    }

    int size() const { return m_size; }
    int capacity() const { return m_buffer_capacity; }
    const T* data() const { return m_buffer; }

    T& operator[](int index) {
        TU_ASSERT(index >= 0 && index < m_size);
        return m_buffer[index];
    }
    const T& operator[](int index) const {
        TU_ASSERT(index >= 0 && index < m_size);
        return m_buffer[index];
    }
    T& back() { return (*this)[m_size - 1]; }
    const T& back() const { return (*this)[m_size - 1]; }

    void push_back(const T& val) {
        // The value is read after the storage may have moved.
        TU_ASSERT(!inside(&val));
        int new_size = m_size + 1;
        resize(new_size);
        (*this)[new_size - 1] = val;
    }

    void pop_back() {
        TU_ASSERT(m_size > 0);
        resize(m_size - 1);
    }

    void remove(int index) {
        TU_ASSERT(index >= 0 && index < m_size);
        if (m_size == 1) {
            clear();
            return;
        }
        m_buffer[index].~T();
        std::memmove(static_cast<void*>(m_buffer + index), static_cast<const void*>(m_buffer + index + 1),
                     sizeof(T) * (m_size - 1 - index));
        m_size--;
    }

    void insert(int index, const T& val) {
        TU_ASSERT(index >= 0 && index <= m_size);
        TU_ASSERT(!inside(&val));
        resize(m_size + 1);
        if (index < m_size - 1) {
            // The element resize made in the last slot is overwritten
            // bitwise: element types inserted own nothing by default.
            std::memmove(static_cast<void*>(m_buffer + index + 1), static_cast<const void*>(m_buffer + index),
                         sizeof(T) * (m_size - 1 - index));
        }
        new (m_buffer + index) T(val);
    }

    void append(const T* items, int count) {
        if (count <= 0) return;
        TU_ASSERT(items != nullptr && !inside(items));
        int old_size = m_size;
        resize(old_size + count);
        for (int i = 0; i < count; i++) m_buffer[old_size + i] = items[i];
    }
    void append(const array<T>& other) { append(other.m_buffer, other.m_size); }

    void clear() { resize(0); }

    void resize(int new_size) {
        TU_ASSERT(new_size >= 0);
        int old_size = m_size;
        for (int i = new_size; i < old_size; i++) m_buffer[i].~T();
        if (new_size == 0) {
            set_storage(0);
        } else if (new_size > m_buffer_capacity || new_size <= (m_buffer_capacity >> 1)) {
            // Grow by half again. Near the top of the int range the
            // capacity stops at the largest int rather than wrapping.
            long long grown = static_cast<long long>(new_size) + (new_size >> 1);
            set_storage(grown > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(grown));
        } else {
            TU_ASSERT(m_buffer != 0);
        }
        for (int i = old_size; i < new_size; i++) new (m_buffer + i) T();
        m_size = new_size;
    }

    // Sets the capacity to exactly rsize. A capacity below the live
    // elements would cut them off.
    void reserve(int rsize) {
        TU_ASSERT(rsize >= m_size);
        set_storage(rsize);
    }

private:
    // The capacity change itself; resize calls it before it destroys or
    // constructs the elements beyond the new size.
    void set_storage(int rsize) {
        TU_ASSERT(m_size >= 0);
        if (rsize == 0) {
            if (m_buffer) std::free(static_cast<void*>(m_buffer));
            m_buffer = nullptr;
            m_buffer_capacity = 0;
            return;
        }
        const size_t bytes = sizeof(T) * static_cast<size_t>(rsize);
        T* moved = nullptr;
        if (m_buffer) {
            moved = static_cast<T*>(std::realloc(static_cast<void*>(m_buffer), bytes));
        } else {
            moved = static_cast<T*>(std::malloc(bytes));
            if (moved) std::memset(static_cast<void*>(moved), 0, bytes);
        }
        // The array keeps its elements where the allocator refused.
        if (!moved) tu_out_of_memory("array");
        m_buffer = moved;
        m_buffer_capacity = rsize;
    }

    bool inside(const void* p) const {
        const char* c = static_cast<const char*>(p);
        const char* begin = reinterpret_cast<const char*>(m_buffer);
        return m_buffer != nullptr && c >= begin && c < begin + sizeof(T) * static_cast<size_t>(m_buffer_capacity);
    }

    T* m_buffer;
    int m_size;
    int m_buffer_capacity;
};

// ---------------------------------------------------------------------------
// Hash functions. Each walks the bytes from the last to the first into a
// 32-bit accumulator that wraps; a count of 0 or less returns the seed.

size_t bernstein_hash(const void* data_in, int size, unsigned int seed = 5381);
size_t bernstein_hash_case_insensitive(const void* data_in, int size, unsigned int seed = 5381);
size_t sdbm_hash(const void* data_in, int size, unsigned int seed = 5381);

// Hashes the key object's own bytes.
template <class T>
class fixed_size_hash {
public:
    size_t operator()(const T& data) const { return sdbm_hash(&data, sizeof(T)); }
};

template <class T>
class string_hash_functor {
public:
    size_t operator()(const T& data) const {
        return bernstein_hash(static_cast<const char*>(data), data.length());
    }
};

template <class T>
class stringi_hash_functor {
public:
    size_t operator()(const T& data) const {
        return bernstein_hash_case_insensitive(static_cast<const char*>(data), data.length());
    }
};

// ---------------------------------------------------------------------------
// tu_hash: unique keys to values in one power-of-two block of slots.
// Collisions chain through links kept in the slots; a chain always
// starts in its home slot, and removal never moves entries (a removed
// chain head becomes a tombstone that later insertions reclaim).

template <class T, class U, class hash_functor = fixed_size_hash<T> >
class tu_hash {
public:
    static const size_t kTombstoneHash = ~static_cast<size_t>(0);

    struct entry {
        int m_next_index;  // -2 empty, -1 end of chain, else next slot
        size_t m_hash_value;
        T first;
        U second;

        entry(const entry& e)
            : m_next_index(e.m_next_index), m_hash_value(e.m_hash_value), first(e.first), second(e.second) {}
        entry(const T& key, const U& value, int next_in_chain, size_t hash_value)
            : m_next_index(next_in_chain), m_hash_value(hash_value), first(key), second(value) {}

        bool is_empty() const { return m_next_index == -2; }
        bool is_end_of_chain() const { return m_next_index == -1; }
        bool is_tombstone() const { return m_hash_value == kTombstoneHash; }

        void clear() {
            first.~T();
            second.~U();
            m_next_index = -2;
            m_hash_value = 0;
        }
        void make_tombstone() {
            first.~T();
            second.~U();
            m_hash_value = kTombstoneHash;
        }
    };

    tu_hash() : m_table(nullptr) {}
    tu_hash(const tu_hash& src) : m_table(nullptr) { *this = src; }
    ~tu_hash() { clear(); }

    void operator=(const tu_hash& src) {
        clear();
        if (src.is_empty()) return;
        set_capacity(src.size());
        for (const_iterator it = src.begin(); it != src.end(); ++it) add(it->first, it->second);
    }

    U& operator[](const T& key) {
        int index = find_index(key);
        if (index >= 0) return E(index).second;
        add(key, U());
        index = find_index(key);
        TU_ASSERT(index >= 0);
        return E(index).second;
    }

    void set(const T& key, const U& value) {
        int index = find_index(key);
        if (index >= 0) {
            E(index).second = value;
        } else {
            add(key, value);
        }
    }

    void add(const T& key, const U& value) {
        TU_ASSERT(find_index(key) == -1);
        check_expand();
        TU_ASSERT(m_table);
        m_table->m_live_count++;

        const size_t hash_value = compute_hash(key);
        const int index = static_cast<int>(hash_value & m_table->m_size_mask);
        entry* natural = &E(index);
        if (place_in_free_home(natural, key, value, hash_value)) return;

        // The home slot is taken: find a blank slot by linear probing.
        int blank_index = index;
        bool found = false;
        for (int probes = 0; probes <= m_table->m_size_mask; probes++) {
            blank_index = (blank_index + 1) & m_table->m_size_mask;
            entry* e = &E(blank_index);
            if (e->is_empty()) {
                found = true;
                break;
            }
            if (e->is_tombstone()) {
                if (e->is_end_of_chain()) {
                    // A chain with no member left: its key and value were
                    // destroyed when it became a tombstone.
                    e->m_next_index = -2;
                    e->m_hash_value = 0;
                } else {
                    // Pull the chain's next member into its home slot.
                    const int moved = e->m_next_index;
                    TU_ASSERT(moved >= 0 && moved <= m_table->m_size_mask);
                    entry* member = &E(moved);
                    new (e) entry(*member);
                    member->clear();
                    blank_index = moved;
                }
                found = true;
                break;
            }
        }
        TU_ASSERT(found);
        entry* blank = &E(blank_index);

        // The search may have emptied the home slot (its member moved up).
        natural = &E(index);
        if (place_in_free_home(natural, key, value, hash_value)) return;
        const int collided_home = static_cast<int>(natural->m_hash_value & m_table->m_size_mask);
        if (collided_home == index) {
            // Same chain: the new key heads it, the former head follows.
            new (blank) entry(*natural);
            natural->first = key;
            natural->second = value;
            natural->m_next_index = blank_index;
            natural->m_hash_value = hash_value;
        } else {
            // A member of another chain sits in our home: move it out and
            // relink its chain.
            int collided_index = collided_home;
            for (;;) {
                entry* c = &E(collided_index);
                if (c->m_next_index == index) {
                    new (blank) entry(*natural);
                    c->m_next_index = blank_index;
                    break;
                }
                collided_index = c->m_next_index;
                TU_ASSERT(collided_index >= 0 && collided_index <= m_table->m_size_mask);
            }
            natural->first = key;
            natural->second = value;
            natural->m_hash_value = hash_value;
            natural->m_next_index = -1;
        }
    }

    void erase(const T& key) {
        iterator it = find(key);
        if (it != end()) erase(it);
    }

    class iterator;
    void erase(const iterator& it) {
        if (it.is_end() || it.m_hash != this) return;
        TU_ASSERT(m_table);
        const int natural_index = static_cast<int>(E(it.m_index).m_hash_value & m_table->m_size_mask);
        if (it.m_index == natural_index) {
            entry& e = E(it.m_index);
            if (e.is_end_of_chain()) {
                e.clear();
            } else {
                // Other members follow: keep the link so they stay reachable.
                e.make_tombstone();
            }
        } else {
            int prev = natural_index;
            for (;;) {
                int next = E(prev).m_next_index;
                TU_ASSERT(next != -1);
                if (next == it.m_index) break;
                prev = next;
            }
            E(prev).m_next_index = E(it.m_index).m_next_index;
            E(it.m_index).clear();
        }
        m_table->m_live_count--;
    }

    void clear() {
        if (m_table == nullptr) return;
        for (int i = 0, n = m_table->m_size_mask; i <= n; i++) {
            entry& e = E(i);
            if (!e.is_empty() && !e.is_tombstone()) e.clear();
        }
        std::free(m_table);
        m_table = nullptr;
    }

    bool is_empty() const { return m_table == nullptr || m_table->m_live_count == 0; }
    int size() const { return m_table == nullptr ? 0 : m_table->m_live_count; }

    bool get(const T& key, U* value) const {
        int index = find_index(key);
        if (index < 0) return false;
        if (value) *value = E(index).second;
        return true;
    }

    // Slot count, 0 without a block.
    int slot_count() const { return m_table == nullptr ? 0 : m_table->m_size_mask + 1; }

    void check_expand() {
        if (m_table == nullptr) {
            set_raw_capacity(8);
        } else if (m_table->m_live_count * 3 > (m_table->m_size_mask + 1) * 2) {
            set_raw_capacity((m_table->m_size_mask + 1) * 2);
        }
    }

    void set_capacity(int new_size) {
        if (new_size < size()) new_size = size();
        set_raw_capacity(new_size * 3 / 2);
    }

    void set_raw_capacity(int new_size) {
        if (new_size <= 0) {
            clear();
            return;
        }
        // log2(0) is minus infinity, which fchop saturates: one slot.
        int bits = fchop(swfplayer::log2(static_cast<float>(new_size - 1)) + 1);
        if (bits < 0) bits = 0;
        TU_ASSERT(bits <= 30);
        const int slots = 1 << bits;
        TU_ASSERT(slots >= new_size);
        if (m_table != nullptr && m_table->m_size_mask + 1 == slots) return;

        tu_hash fresh;
        fresh.m_table = static_cast<table*>(std::malloc(block_bytes(slots)));
        if (!fresh.m_table) tu_out_of_memory("hash");
        fresh.m_table->m_live_count = 0;
        fresh.m_table->m_size_mask = slots - 1;
        for (int i = 0; i < slots; i++) fresh.E(i).m_next_index = -2;

        if (m_table != nullptr) {
            for (int i = 0, n = m_table->m_size_mask; i <= n; i++) {
                entry& e = E(i);
                if (e.is_empty() || e.is_tombstone()) continue;
                fresh.add(e.first, e.second);
                e.clear();
            }
            std::free(m_table);
        }
        m_table = fresh.m_table;
        fresh.m_table = nullptr;
    }

    class const_iterator {
    public:
        const_iterator(const tu_hash* h, int index) : m_hash(h), m_index(index) {}

        const entry& operator*() const {
            TU_ASSERT(!is_end() && !m_hash->E(m_index).is_empty() && !m_hash->E(m_index).is_tombstone());
            return m_hash->E(m_index);
        }
        const entry* operator->() const { return &(operator*()); }

        void operator++() {
            TU_ASSERT(m_hash);
            if (m_hash->m_table == nullptr) return;
            if (m_index <= m_hash->m_table->m_size_mask) {
                m_index++;
                while (m_index <= m_hash->m_table->m_size_mask &&
                       (m_hash->E(m_index).is_empty() || m_hash->E(m_index).is_tombstone())) {
                    m_index++;
                }
            }
        }

        bool operator==(const const_iterator& it) const {
            if (is_end() && it.is_end()) return true;
            return m_hash == it.m_hash && m_index == it.m_index;
        }
        bool operator!=(const const_iterator& it) const { return !(*this == it); }

        bool is_end() const {
            return m_hash == nullptr || m_hash->m_table == nullptr || m_index > m_hash->m_table->m_size_mask;
        }

        T get_key() const { return m_hash->E(m_index).first; }
        U get_value() const { return m_hash->E(m_index).second; }

    protected:
        friend class tu_hash;
        const tu_hash* m_hash;
        int m_index;
    };
    friend class const_iterator;

    class iterator : public const_iterator {
    public:
        iterator(tu_hash* h, int i) : const_iterator(h, i) {}

        entry& operator*() const {
            TU_ASSERT(!this->is_end());
            return const_cast<tu_hash*>(this->m_hash)->E(this->m_index);
        }
        entry* operator->() const { return &(operator*()); }
    };
    friend class iterator;

    iterator begin() {
        if (m_table == nullptr) return iterator(nullptr, 0);
        iterator it(this, 0);
        while (it.m_index <= m_table->m_size_mask &&
               (E(it.m_index).is_empty() || E(it.m_index).is_tombstone())) {
            it.m_index++;
        }
        return it;
    }
    iterator end() { return iterator(nullptr, 0); }
    const_iterator begin() const { return const_cast<tu_hash*>(this)->begin(); }
    const_iterator end() const { return const_iterator(nullptr, 0); }

    iterator find(const T& key) {
        int index = find_index(key);
        if (index >= 0) return iterator(this, index);
        return end();
    }
    const_iterator find(const T& key) const { return const_cast<tu_hash*>(this)->find(key); }

    int find_index(const T& key) const {
        if (m_table == nullptr) return -1;
        const size_t hash_value = compute_hash(key);
        const int mask = m_table->m_size_mask;
        const int home = static_cast<int>(hash_value & mask);
        int index = home;
        const entry* e = &E(index);
        if (e->is_empty()) return -1;
        if (!e->is_tombstone() && static_cast<int>(e->m_hash_value & mask) != home) return -1;
        for (;;) {
            TU_ASSERT(e->is_tombstone() || static_cast<int>(e->m_hash_value & mask) == home);
            if (e->m_hash_value == hash_value && e->first == key) return index;
            TU_ASSERT(e->is_tombstone() || !(e->first == key));
            index = e->m_next_index;
            if (index == -1) break;
            TU_ASSERT(index >= 0 && index <= mask);
            e = &E(index);
            TU_ASSERT(!e->is_empty());
        }
        return -1;
    }

    size_t compute_hash(const T& key) const {
        size_t h = hash_functor()(key);
        if (h == kTombstoneHash) h ^= 0x8000;
        return h;
    }

    entry& E(int index) {
        TU_ASSERT(m_table);
        TU_ASSERT(index >= 0 && index <= m_table->m_size_mask);
        return entries()[index];
    }
    const entry& E(int index) const {
        TU_ASSERT(m_table);
        TU_ASSERT(index >= 0 && index <= m_table->m_size_mask);
        return entries()[index];
    }

private:
    // An empty home slot takes the entry as a chain of one; a tombstone
    // takes it as its chain's new head, keeping the link.
    static bool place_in_free_home(entry* home, const T& key, const U& value, size_t hash_value) {
        if (home->is_empty()) {
            new (home) entry(key, value, -1, hash_value);
            return true;
        }
        if (home->is_tombstone()) {
            const int next = home->m_next_index;
            new (home) entry(key, value, next, hash_value);
            return true;
        }
        return false;
    }

    struct table {
        int m_live_count;
        int m_size_mask;
    };
    static size_t header_bytes() {
        return (sizeof(table) + alignof(entry) - 1) / alignof(entry) * alignof(entry);
    }
    static size_t block_bytes(int slots) { return header_bytes() + sizeof(entry) * static_cast<size_t>(slots); }
    entry* entries() const { return reinterpret_cast<entry*>(reinterpret_cast<char*>(m_table) + header_bytes()); }

    table* m_table;
};

template <class U>
class string_hash : public tu_hash<tu_string, U, string_hash_functor<tu_string> > {};

template <class U>
class stringi_hash : public tu_hash<tu_stringi, U, stringi_hash_functor<tu_stringi> > {};

#endif
