#ifndef TALVO_CATALOGUE_TALVOSYSTEMINFO_H
#define TALVO_CATALOGUE_TALVOSYSTEMINFO_H

#include <string>

namespace talvopapers {

// Device and OS facts the catalogue protocol and the pages send or read;
// each is computed afresh on every call.
class TalvoSystemInfo {
public:
    static bool isIOS6();
    static std::string systemVersion();
    // The hardware model identifier: uname's machine field.
    static std::string deviceModel();
    static bool isIphone5();
    static bool isLanguageCN() { return true; }
    static std::string language() { return "zh_CN"; }
    // The name of the local time zone ("Europe/Berlin"; "UTC" when the
    // machine names none).
    static std::string timeZone();
    // Screen size in pixels of a scale-2 screen: points rounded down, x 2.
    static std::string screenWidth();
    static std::string screenHeight();
};

}  // namespace talvopapers

#endif
