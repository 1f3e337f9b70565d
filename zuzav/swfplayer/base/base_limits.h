#ifndef ZUZAV_BASE_BASE_LIMITS_H
#define ZUZAV_BASE_BASE_LIMITS_H

// What downloaded content may cost the base library: the bytes one
// inflating stream delivers and the bytes of one image. Movies are
// input; a few hundred bytes of deflated data or an image header must
// not be able to ask for gigabytes.
//
// The host reads the settings file and applies it here at start; the
// library itself depends on nothing above it:
//   swfplayer::apply_base_settings([](const char* key) {
//       return sdk::Settings::shared().stringForKey(key);
//   });

#include <functional>
#include <string>

namespace swfplayer {

struct base_limits {
    long long inflate_size_limit;  // bytes one inflating stream delivers at most
    long long image_byte_limit;    // width x height x bytes per pixel of one image
};

extern const char* const k_inflate_size_limit_key;  // "swfplayer.inflate_size_limit"
extern const char* const k_image_byte_limit_key;    // "swfplayer.image_byte_limit"

base_limits default_base_limits();
base_limits get_base_limits();
void set_base_limits(const base_limits& limits);

// Reads the two keys through lookup (an empty answer keeps the default).
// A value that is not a positive byte count keeps the default and is
// logged; values are byte counts, never secrets, so they are logged.
void apply_base_settings(const std::function<std::string(const char* key)>& lookup);

}  // namespace swfplayer

#endif
