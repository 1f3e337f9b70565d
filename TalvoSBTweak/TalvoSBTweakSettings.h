#ifndef TALVOSBTWEAK_TALVOSBTWEAKSETTINGS_H
#define TALVOSBTWEAK_TALVOSBTWEAKSETTINGS_H

#include "Foundation/PackageContract.h"

#include <string>

namespace TalvoSBTweak {

// The application's shared preferences, whose domain the library updates
// one key at a time.
inline constexpr const char* dSettingsDomain = sdk::package::kPreferencesDomain;
inline constexpr const char* dSettingsKeyIsWallpaperRunning = sdk::package::kPrefKeyIsWallpaperRunning;
inline constexpr const char* dSettingsKeyIsWallpaperFirstSet = sdk::package::kPrefKeyIsWallpaperFirstSet;
extern const char* const dRespringURL;

// "/var/mobile/Library/Preferences/<domain>.plist" under the device root.
std::string preferencesPath();

}  // namespace TalvoSBTweak

#endif
