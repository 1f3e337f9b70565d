/*
 * Keeps the process's two byte limits in atomics, which start at built-in defaults and can be
 * replaced at run time. Settings text passes from the lookup through a strict parse into a plain
 * struct, and from there into the atomics. A reader gets both values as a copy, so a later change
 * does not reach a copy already taken.
 */
#include "base/base_limits.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "base/swfplayer_log.h"

namespace swfplayer {

const char* const k_inflate_size_limit_key = "swfplayer.inflate_size_limit";
const char* const k_image_byte_limit_key = "swfplayer.image_byte_limit";

namespace {

// 128 MiB of inflated movie, as the engine allows for its own inflation;
// 64 MiB for one image (4096 x 4096 RGBA).
const long long kDefaultInflateSizeLimit = 128LL << 20;
const long long kDefaultImageByteLimit = 64LL << 20;

std::atomic<long long> s_inflate_size_limit{kDefaultInflateSizeLimit};
std::atomic<long long> s_image_byte_limit{kDefaultImageByteLimit};

// Text after the number makes it invalid: for "64M" strtoll stops at the M, so the fallback
// stands. errno is cleared first because a successful strtoll leaves an old error in place.
long long parse_limit(const std::function<std::string(const char*)>& lookup, const char* key, long long fallback) {
    const std::string text = lookup(key);
    if (text.empty()) return fallback;
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end == text.c_str() || *end != '\0' || value <= 0) {
        log_error("swfplayer: setting %s is not a positive byte count (\"%s\"); using %lld\n", key, text.c_str(),
                  fallback);
        return fallback;
    }
    return value;
}

}  // namespace

base_limits default_base_limits() { return base_limits{kDefaultInflateSizeLimit, kDefaultImageByteLimit}; }

base_limits get_base_limits() { return base_limits{s_inflate_size_limit.load(), s_image_byte_limit.load()}; }

void set_base_limits(const base_limits& limits) {
    s_inflate_size_limit.store(limits.inflate_size_limit);
    s_image_byte_limit.store(limits.image_byte_limit);
}

void apply_base_settings(const std::function<std::string(const char* key)>& lookup) {
    // An empty or refused setting goes back to the built-in default, even if set_base_limits
    // stored something else before.
    const base_limits defaults = default_base_limits();
    base_limits limits;
    limits.inflate_size_limit = parse_limit(lookup, k_inflate_size_limit_key, defaults.inflate_size_limit);
    limits.image_byte_limit = parse_limit(lookup, k_image_byte_limit_key, defaults.image_byte_limit);
    set_base_limits(limits);
}

}  // namespace swfplayer
