#ifndef SDK_FOUNDATION_SDKSETTINGSLIMIT_H
#define SDK_FOUNDATION_SDKSETTINGSLIMIT_H

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace sdk {

// A budget (a byte count, a pixel count, a number of entries) that the
// settings file may lower or raise, read from Settings::shared() on first
// use and kept: its range and default are the key's row in the settings
// table (Settings::wholeNumberForKey).
// Declared as a function-local static where the budget is enforced, so
// every budget is one line to find.
class SettingsLimit {
public:
    explicit SettingsLimit(const char* key) : m_key(key) {}

    uint64_t value();
    const char* key() const { return m_key; }
    // In memory only (hosts, tests); reset() reads the settings again on
    // the next use.
    void set(uint64_t value);
    void reset();

private:
    const char* m_key;
    std::atomic<uint64_t> m_value{0};
    std::atomic<bool> m_known{false};
    std::mutex m_mutex;
};

}  // namespace sdk

#endif
