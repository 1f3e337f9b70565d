#include "Foundation/SDKSettingsLimit.h"

#include "Foundation/NSLog.h"
#include "Foundation/SDKSettings.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

namespace sdk {

namespace {

bool parseCount(const std::string& text, uint64_t* out) {
    if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v == 0) return false;
    *out = v;
    return true;
}

}  // namespace

uint64_t SettingsLimit::value() {
    if (m_known.load(std::memory_order_acquire)) return m_value.load(std::memory_order_relaxed);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_known.load(std::memory_order_relaxed)) {
        uint64_t v = m_fallback;
        const std::string text = Settings::shared().stringForKey(m_key);
        if (!text.empty() && !parseCount(text, &v)) {
            // The upper bound is named: a value past it is a whole number.
            NSLog("settings: %s is not a whole number from 1 to %llu; using %llu", m_key,
                  std::numeric_limits<unsigned long long>::max(), static_cast<unsigned long long>(m_fallback));
            v = m_fallback;
        }
        m_value.store(v, std::memory_order_relaxed);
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
