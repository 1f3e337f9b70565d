#ifndef TALVOSBTWEAK_TALVOSYSTEMINFO_H
#define TALVOSBTWEAK_TALVOSYSTEMINFO_H

namespace TalvoSBTweak {

// The library's own device facts (the application has a class of the
// same name in its own process). Also registered with the runtime under
// this name, so that other code of the home screen can reach them.
class TalvoSystemInfo {
public:
    // The main screen is at least 568 points tall.
    static bool isIphone5();
    // The system version, read as a single-precision number, is not below
    // the double-precision 7.1 (so "7.1" itself answers false).
    static bool sysVersion7_1();
    // "wallpaperCouldUnlock" of the shared preferences; false when the
    // file cannot be read or holds no such key.
    static bool currentWallpaperCouldUnlock();

    static void registerWithRuntime();
};

}  // namespace TalvoSBTweak

#endif
