#ifndef ZUZAV_BASE_MEMBUF_H
#define ZUZAV_BASE_MEMBUF_H

// The player's growable byte buffer, or a read-only view of bytes it
// does not own. Storage grows and shrinks in whole 4096-byte blocks.

#include "base/utility.h"

class tu_string;

class membuf {
public:
    enum read_only_enum { READ_ONLY };

    membuf();
    membuf(const void* data, int size);
    membuf(const membuf& buf);
    explicit membuf(const tu_string& str);
    membuf(read_only_enum e, const void* data, int size);
    ~membuf();

    int size() const { return m_size; }
    int capacity() const { return m_capacity; }
    bool is_read_only() const { return m_read_only; }
    const void* data() const { return m_data; }
    void* data() {
        TU_ASSERT(!m_read_only);
        return m_data;
    }

    unsigned char& operator[](int index) {
        TU_ASSERT(index >= 0 && index < m_size);
        return static_cast<unsigned char*>(m_data)[index];
    }
    const unsigned char& operator[](int index) const {
        TU_ASSERT(index >= 0 && index < m_size);
        return static_cast<const unsigned char*>(m_data)[index];
    }

    // Bytes beyond the old size are not initialised.
    void resize(int new_size);
    void append(const void* data, int size);
    void append(const membuf& buf);
    void append(const tu_string& str);
    void append(unsigned char byte);

    // The target stays writable and gets storage of its own, also when
    // the source is a read-only view.
    void operator=(const membuf& buf);
    bool operator==(const membuf& buf) const;
    bool operator!=(const membuf& buf) const { return !(*this == buf); }

private:
    int m_size;
    int m_capacity;
    void* m_data;
    bool m_read_only;
};

#endif
