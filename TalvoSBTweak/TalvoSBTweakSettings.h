#ifndef TALVOSBTWEAK_TALVOSBTWEAKSETTINGS_H
#define TALVOSBTWEAK_TALVOSBTWEAKSETTINGS_H

#include <string>

namespace TalvoSBTweak {

// The application's shared preferences, whose domain the library updates
// one key at a time.
extern const char* const dSettingsDomain;
extern const char* const dSettingsKeyIsWallpaperRunning;
extern const char* const dSettingsKeyIsWallpaperFirstSet;
extern const char* const dRespringURL;

// "/var/mobile/Library/Preferences/<domain>.plist" under the device root.
std::string preferencesPath();

}  // namespace TalvoSBTweak

#endif
