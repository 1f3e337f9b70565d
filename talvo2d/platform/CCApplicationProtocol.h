/*
 * Defines the language and platform codes and the interface through which a host is told of
 * launch, background and foreground. The six operations are pure virtual, so a concrete host must
 * implement each one.
 */
#ifndef TALVO2D_PLATFORM_CCAPPLICATIONPROTOCOL_H
#define TALVO2D_PLATFORM_CCAPPLICATIONPROTOCOL_H

#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

enum ccLanguageType {
    // Values count up from 0 to kLanguageArabic at 11, so an entry put in the middle renumbers
    // those after it.
    kLanguageEnglish = 0,
    kLanguageChinese,
    kLanguageFrench,
    kLanguageItalian,
    kLanguageGerman,
    kLanguageSpanish,
    kLanguageRussian,
    kLanguageKorean,
    kLanguageJapanese,
    kLanguageHungarian,
    kLanguagePortuguese,
    kLanguageArabic,
};

enum TargetPlatform {
    kTargetWindows,
    kTargetLinux,
    kTargetMacOS,
    kTargetAndroid,
    kTargetIphone,
    kTargetIpad,
    kTargetBlackBerry,
};

// What the host's application delegate implements to start and stop the
// engine.
class CCApplicationProtocol
{
public:
    virtual ~CCApplicationProtocol() {}
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    virtual void setAnimationInterval(double interval) = 0;
    virtual ccLanguageType getCurrentLanguage() = 0;
    virtual TargetPlatform getTargetPlatform() = 0;
};

NS_CC_END

#endif
