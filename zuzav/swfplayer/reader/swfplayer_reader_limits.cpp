/*
 * Turns two text settings into one reader_limits value shared by the whole process.
 * apply_reader_settings starts from the defaults, overwrites a field when its text passes the
 * check, and installs the result with set_reader_limits; get_reader_limits then hands out that
 * value by reference. A rejected setting costs its own field and leaves the other one alone.
 */
#include "reader/swfplayer_reader_limits.h"

#include <cerrno>
#include <cstdlib>

#include "base/swfplayer_log.h"

namespace swfplayer {

const char* const k_scramble_key_key = "swfplayer.scramble_key";
const char* const k_import_depth_limit_key = "swfplayer.import_depth_limit";

namespace {

// Starts at the defaults, so a process that applies no settings still has a depth limit of 8 and
// an empty key.
reader_limits s_limits = default_reader_limits();

bool is_scramble_key(const std::string& key) {
    if (key.size() != 20) return false;
    for (char c : key)
        if (c < 'A' || c > 'Z') return false;
    return true;
}

}  // namespace

reader_limits default_reader_limits() {
    reader_limits limits;
    limits.import_depth_limit = 8;
    return limits;
}

const reader_limits& get_reader_limits() { return s_limits; }

void set_reader_limits(const reader_limits& limits) { s_limits = limits; }

void apply_reader_settings(const std::function<std::string(const char* key)>& lookup) {
    reader_limits limits = default_reader_limits();
    const std::string key = lookup(k_scramble_key_key);
    if (!key.empty()) {
        if (is_scramble_key(key)) limits.scramble_key = key;
        else log_error("swfplayer: setting %s is not 20 uppercase letters; scrambled movies will be refused\n",
                       k_scramble_key_key);
    }
    const std::string depth = lookup(k_import_depth_limit_key);
    if (!depth.empty()) {
        // strtol sets errno on overflow but does not clear it on success, so a stale value would
        // reject a good number.
        errno = 0;
        char* end = nullptr;
        const long value = std::strtol(depth.c_str(), &end, 10);
        // "12x" stops at the x and "abc" leaves end at the start. Values from 1 to 1000 pass, so
        // the cast to int below cannot overflow.
        if (errno != 0 || end == depth.c_str() || *end != '\0' || value <= 0 || value > 1000) {
            log_error("swfplayer: setting %s is not a positive count (\"%s\"); using %d\n", k_import_depth_limit_key,
                      depth.c_str(), limits.import_depth_limit);
        } else {
            limits.import_depth_limit = static_cast<int>(value);
        }
    }
    set_reader_limits(limits);
}

}  // namespace swfplayer
