#ifndef TALVO_CATALOGUE_TALVOUTILS_H
#define TALVO_CATALOGUE_TALVOUTILS_H

#include "Foundation/NSValue.h"

#include <cstdint>
#include <string>

class NSUserDefaults;

namespace talvopapers {

// Digests, the request id seed, the first run, the packages root folders
// and the writes of the shared preferences.
class TalvoUtils {
public:
    static std::string getMd5_32Bit_String(const std::string& text);
    static std::string getMd5_16Bit_String(const std::string& text);
    // Lower-case hexadecimal SHA-256 (names of the image cache's files).
    static std::string sha256Hex(const std::string& text);
    static uint64_t makeIqID();

    // Unpacks the bundle's "local.zip" (shared scripts) and default package
    // archive on the first launch. The first run is recorded as done only
    // once both archives are in place, so an interrupted or failed first
    // run is tried again on the next launch.
    static void checkFirstRun();

    // Stores the account of a register reply ("userID", "passwd"). The
    // password goes to an owner-only file of its own; the preferences,
    // which other processes read, hold a placeholder for it.
    static bool setUidAndPasswd(const NSDictionary& account);
    // The account password: the owner-only file, else what the
    // preferences hold (the seeded "0" before any register reply).
    static std::string accountPassword();
    static std::string passwordFilePath();

    static std::string documentPath();
    static std::string pathForUnzipTo();
    static std::string pathForUnzipScriptTo();
    static std::string pathForZipFiles();

    // Refuses (false, with a log line) an id that is not all digits: the
    // id names the package's files for the plug-in.
    static bool setCurrentWallpaper(const std::string& wallpaperID);
    static bool wallpaperAfterFirstSet();

    // The shared preferences domain, owner-only on disk.
    static NSUserDefaults* sharedPreferences();
    static std::string preferencesPath();
    // Ids that end up in file names: "^[0-9]+$".
    static bool isWallpaperID(const std::string& id);
};

// The placeholder the preferences hold in place of the account password.
extern const char* const kPasswordPlaceholder;

}  // namespace talvopapers

#endif
