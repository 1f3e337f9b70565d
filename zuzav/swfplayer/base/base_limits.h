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

#include <cstddef>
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

// What a movie holds in large blocks (decoded bitmaps, tesselated meshes,
// its tags) is counted by the host against whoever made the movie: charge
// as a block is made, keyed by its address, and release as it goes. Both
// do nothing until the host sets them; the host sets them once and never
// takes them back, so that every release finds them.
typedef void (*memory_charge_function)(const void* block, size_t bytes);
typedef void (*memory_release_function)(const void* block);
void set_memory_hooks(memory_charge_function charge, memory_release_function release);
void charge_memory(const void* block, size_t bytes);
void release_memory(const void* block);

}  // namespace swfplayer

#endif
