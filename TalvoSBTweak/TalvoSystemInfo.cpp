/*
 * Works out yes-or-no facts from the screen height, the system version and the shared preferences
 * file, afresh on each call, and offers them as class methods of a runtime class through thin
 * forwarding functions.
 */
#include "TalvoSystemInfo.h"

#include "TalvoSBTweakSettings.h"

#include "Foundation/SDKPropertyList.h"
#include "ObjCRuntime/ObjCRuntime.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIScreen.h"

#include <cstdlib>

namespace TalvoSBTweak {

bool TalvoSystemInfo::isIphone5() { return UIScreen::mainScreen()->bounds().size.height >= 568; }

bool TalvoSystemInfo::sysVersion7_1() {
    // strtof stops at a second dot, so "7.1.2" also reads as 7.1f, about 7.0999999, and answers
    // false.
    const float version = std::strtof(UIDevice::currentDevice()->systemVersion().c_str(), nullptr);
    return static_cast<double>(version) >= 7.1;
}

bool TalvoSystemInfo::currentWallpaperCouldUnlock() {
    NSValue prefs;
    if (!sdk::readPropertyListFile(preferencesPath(), &prefs) || !prefs.dictionaryValue()) return false;
    auto it = prefs.dictionaryValue()->find("wallpaperCouldUnlock");
    return it != prefs.dictionaryValue()->end() && it->second.boolValue();
}

namespace {
bool isIphone5Method(Class, SEL) { return TalvoSystemInfo::isIphone5(); }
bool sysVersion7_1Method(Class, SEL) { return TalvoSystemInfo::sysVersion7_1(); }
bool couldUnlockMethod(Class, SEL) { return TalvoSystemInfo::currentWallpaperCouldUnlock(); }
}  // namespace

void TalvoSystemInfo::registerWithRuntime() {
    Class cls = objc_allocateClassPair(objc_getClass("NSObject"), "TalvoSystemInfo", 0);
    // The runtime gives null when the name is already taken; that class is then left untouched.
    if (!cls) return;
    objc_registerClassPair(cls);
    // Class methods live on the metaclass, found by name only once the pair is registered.
    Class meta = objc_getMetaClass("TalvoSystemInfo");
    objc::addMethod(meta, "isIphone5", &isIphone5Method);
    objc::addMethod(meta, "sysVersion7_1", &sysVersion7_1Method);
    objc::addMethod(meta, "currentWallpaperCouldUnlock", &couldUnlockMethod);
}

}  // namespace TalvoSBTweak
