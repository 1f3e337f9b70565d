#ifndef SDK_FOUNDATION_SDKSETTINGSLIMIT_H
#define SDK_FOUNDATION_SDKSETTINGSLIMIT_H

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace sdk {

// A budget (a byte count, a pixel count, a number of entries) that the
// settings file may lower or raise. Read from Settings::shared() on first
// use; a value that is not a whole number from 1 to 2^64 - 1 keeps the
// fallback, with a log line naming the key (never the value's meaning
// elsewhere).
// Declared as a function-local static where the budget is enforced, so
// every budget is one line to find.
class SettingsLimit {
public:
    SettingsLimit(const char* key, uint64_t fallback) : m_key(key), m_fallback(fallback) {}

    uint64_t value();
    const char* key() const { return m_key; }
    uint64_t fallback() const { return m_fallback; }
    // In memory only (hosts, tests); reset() reads the settings again on
    // the next use.
    void set(uint64_t value);
    void reset();

private:
    const char* m_key;
    uint64_t m_fallback;
    std::atomic<uint64_t> m_value{0};
    std::atomic<bool> m_known{false};
    std::mutex m_mutex;
};

}  // namespace sdk

#endif
