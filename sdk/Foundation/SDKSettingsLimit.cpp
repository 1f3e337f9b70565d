/*
 * Keeps one number setting in memory: value() reads it once under a lock and afterwards answers
 * from atomics, until set() replaces it or reset() has it read again.
 */
#include "Foundation/SDKSettingsLimit.h"

#include "Foundation/SDKSettings.h"

namespace sdk {

uint64_t SettingsLimit::value() {
    if (m_known.load(std::memory_order_acquire)) return m_value.load(std::memory_order_relaxed);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_known.load(std::memory_order_relaxed)) {
        const uint64_t v = Settings::shared().wholeNumberForKey(m_key);
        m_value.store(v, std::memory_order_relaxed);
        // Stored last, with release order, so that a caller who sees the flag also sees the
        // number.
        m_known.store(true, std::memory_order_release);
    }
    return m_value.load(std::memory_order_relaxed);
}

void SettingsLimit::set(uint64_t value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_value.store(value, std::memory_order_relaxed);
    m_known.store(true, std::memory_order_release);
}

void SettingsLimit::reset() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_known.store(false, std::memory_order_release);
}

}  // namespace sdk
