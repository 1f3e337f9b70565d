#ifndef ZUZAV_SWFPLAYER_READER_SWFPLAYER_READER_LIMITS_H
#define ZUZAV_SWFPLAYER_READER_SWFPLAYER_READER_LIMITS_H

// What the movie reader takes from the settings file: the 20-letter key
// that scrambled movies were written with, and how deep movies may
// import one another. The host applies them at start:
//   swfplayer::apply_reader_settings([](const char* key) {
//       return sdk::Settings::shared().stringForKey(key);
//   });
// The key is never logged.

#include <functional>
#include <string>

namespace swfplayer {

struct reader_limits {
    std::string scramble_key;   // 20 uppercase letters, or empty: scrambled movies are refused
    int import_depth_limit;     // movies importing movies importing ...
};

extern const char* const k_scramble_key_key;        // "swfplayer.scramble_key"
extern const char* const k_import_depth_limit_key;  // "swfplayer.import_depth_limit"

reader_limits default_reader_limits();
const reader_limits& get_reader_limits();
void set_reader_limits(const reader_limits& limits);
// An empty answer keeps the default; a key that is not 20 uppercase
// letters, or a depth that is not a positive count, keeps the default
// and is logged (the key's value is not).
void apply_reader_settings(const std::function<std::string(const char* key)>& lookup);

}  // namespace swfplayer

#endif
