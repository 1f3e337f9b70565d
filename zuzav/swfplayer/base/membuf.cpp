/*
 * A growable byte buffer that either owns heap memory or borrows the caller's read-only bytes.
 * Appends and assignment go through resize, which alone allocates and sets size and capacity, and
 * then copy into the space it made. Owned capacity moves in whole blocks, so small appends seldom
 * reach the allocator.
 */
#include "base/membuf.h"

#include <cstdlib>
#include <cstring>

#include "base/container.h"

namespace {

const int kBlockSize = 4096;

int capacity_for(int size) {
    if (size == 0) return kBlockSize;
    // Rounds up to whole blocks: 4096 stays 4096 and 4097 becomes 8192. The sum is widened because
    // size + 4095 could exceed an int.
    const long long blocks = (static_cast<long long>(size) + kBlockSize - 1) / kBlockSize;
    const long long cap = blocks * kBlockSize;
    // The last block below the int range still holds any int size but
    // the largest few; those would be a caller's overflow.
    TU_ASSERT(cap <= 0x7FFFFFFF);
    return static_cast<int>(cap);
}

}  // namespace

membuf::membuf() : m_size(0), m_capacity(0), m_data(nullptr), m_read_only(false) {}

membuf::membuf(const void* data, int size) : membuf() { append(data, size); }

membuf::membuf(const membuf& buf) : membuf() { append(buf.data(), buf.size()); }

membuf::membuf(const tu_string& str) : membuf() { append(str.c_str(), str.length()); }

// Borrows the memory, so the caller must keep it alive. The flag and the zero capacity keep the
// destructor from freeing it.
membuf::membuf(read_only_enum, const void* data, int size)
    : m_size(size), m_capacity(0), m_data(const_cast<void*>(data)), m_read_only(true) {
    TU_ASSERT(size >= 0);
}

membuf::~membuf() {
    if (!m_read_only && m_capacity != 0 && m_data != nullptr) std::free(m_data);
    m_data = nullptr;
}

void membuf::resize(int new_size) {
    TU_ASSERT(!m_read_only);
    TU_ASSERT(new_size >= 0);
    // An unchanged size returns early, so resize(0) on a new buffer leaves m_data null. Bytes
    // gained by growing are not initialized.
    if (new_size == m_size) return;
    const int cap = capacity_for(new_size);
    void* moved = m_data;
    if (m_data == nullptr) {
        moved = std::malloc(cap);
    } else if (cap != m_capacity) {
        moved = std::realloc(m_data, cap);
    }
    // The buffer keeps its bytes where the allocator refused.
    if (!moved) tu_out_of_memory("membuf");
    m_data = moved;
    m_capacity = cap;
    TU_ASSERT(m_capacity >= new_size);
    m_size = new_size;
}

void membuf::append(const void* data, int size) {
    TU_ASSERT(m_read_only == false);
    TU_ASSERT(size >= 0);
    if (size == 0) return;
    TU_ASSERT(size <= 0x7FFFFFFF - m_size);
    const int old_size = m_size;
    resize(old_size + size);
    std::memcpy(static_cast<char*>(m_data) + old_size, data, size);
}

void membuf::append(const membuf& buf) { append(buf.data(), buf.size()); }

void membuf::append(const tu_string& str) { append(str.c_str(), str.length()); }

void membuf::append(unsigned char byte) {
    TU_ASSERT(m_read_only == false);
    const int old_size = m_size;
    resize(old_size + 1);
    static_cast<unsigned char*>(m_data)[old_size] = byte;
}

void membuf::operator=(const membuf& buf) {
    if (this == &buf) return;
    TU_ASSERT(!m_read_only);
    resize(buf.size());
    if (buf.size() > 0) std::memcpy(m_data, buf.data(), buf.size());
}

bool membuf::operator==(const membuf& buf) const {
    if (m_size != buf.m_size) return false;
    // Empty buffers may have a null m_data, so memcmp is skipped for them.
    return m_size == 0 || std::memcmp(m_data, buf.m_data, m_size) == 0;
}
