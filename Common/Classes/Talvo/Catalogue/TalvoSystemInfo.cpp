/*
 * Answers questions about the device and its settings, asking the system again on each call: the
 * OS version and screen size through UIKit, the model through uname, and the time zone from the
 * environment or the system's zone link.
 */
#include "TalvoSystemInfo.h"

#include "UIKit/UIDevice.h"
#include "UIKit/UIScreen.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sys/utsname.h>
#include <unistd.h>

namespace talvopapers {

bool TalvoSystemInfo::isIOS6() {
    // Read the way the platform reads "7.1.2" as a float: leading digits
    // and one decimal point, in the C locale.
    return std::strtod(systemVersion().c_str(), nullptr) < 7.0;
}

std::string TalvoSystemInfo::systemVersion() { return UIDevice::currentDevice()->systemVersion(); }

std::string TalvoSystemInfo::deviceModel() {
    struct utsname u;
    if (uname(&u) != 0) return "";
    return u.machine;
}

bool TalvoSystemInfo::isIphone5() { return UIScreen::mainScreen()->bounds().size.height >= 568; }

std::string TalvoSystemInfo::timeZone() {
    // A leading colon is dropped, so ":Europe/Berlin" gives "Europe/Berlin". An empty value or an
    // absolute path names no zone and falls through to the link below.
    if (const char* tz = std::getenv("TZ")) {
        std::string name = tz;
        if (!name.empty() && name[0] == ':') name.erase(0, 1);
        if (!name.empty() && name[0] != '/') return name;
    }
    // /etc/localtime links into the zone database: its path names the zone.
    char buf[512];
    // readlink writes no terminating zero, so the string is built from the returned length.
    ssize_t n = readlink("/etc/localtime", buf, sizeof(buf) - 1);
    if (n > 0) {
        std::string link(buf, static_cast<size_t>(n));
        size_t at = link.find("zoneinfo/");
        if (at != std::string::npos) return link.substr(at + 9);
    }
    return "UTC";
}

static std::string doubledPoints(double points) {
    char text[32];
    // Rounding down comes before doubling: 320.5 points give "640", not "641".
    std::snprintf(text, sizeof(text), "%d", static_cast<int>(std::floor(points)) * 2);
    return text;
}

std::string TalvoSystemInfo::screenWidth() { return doubledPoints(UIScreen::mainScreen()->bounds().size.width); }

std::string TalvoSystemInfo::screenHeight() { return doubledPoints(UIScreen::mainScreen()->bounds().size.height); }

}  // namespace talvopapers
