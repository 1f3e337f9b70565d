/*
 * Keeps the process's one application object and answers the engine's questions about frame
 * pacing, language and device kind. The object registers itself as it is constructed, so one must
 * exist before the shared accessor is used. run() lets the derived class's launch method decide
 * whether frames begin; the loop and its interval belong to CCDirectorCaller. Language lookup goes
 * from the user's preference list through a locale split to a fixed table, and falls back to
 * English when a step finds nothing.
 */
#include "platform/ios/CCApplication.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "Foundation/NSLocale.h"
#include "Foundation/NSUserDefaults.h"
#include "UIKit/UIDevice.h"
#include "platform/ios/CCDirectorCaller.h"

NS_CC_BEGIN

CCApplication* CCApplication::sm_pSharedApplication = nullptr;

// These checks guard the one-application rule in every flavour.
static void applicationCheck(bool condition, const char* text)
{
    if (!condition) {
        CCLog("Assert failed: %s", text);
        abort();
    }
}

CCApplication::CCApplication()
{
    applicationCheck(!sm_pSharedApplication, "! sm_pSharedApplication");
    sm_pSharedApplication = this;
}

CCApplication::~CCApplication()
{
    applicationCheck(this == sm_pSharedApplication, "this == sm_pSharedApplication");
    sm_pSharedApplication = nullptr;
}

int CCApplication::run()
{
    // Starting the loop only adds a display link to the current run loop, so run() returns at once
    // and the frames come as that loop turns. The result is 0 even when the launch is refused.
    if (applicationDidFinishLaunching()) {
        CCDirectorCaller::sharedDirectorCaller()->startMainLoop();
    }
    return 0;
}

void CCApplication::setAnimationInterval(double interval)
{
    // The caller builds a new display link for the interval, so this also starts frames when run()
    // has not been called. An interval of 0.5 seconds becomes 60 * 0.5 = 30 refreshes per frame.
    CCDirectorCaller::sharedDirectorCaller()->setAnimationInterval(interval);
}

CCApplication* CCApplication::sharedApplication()
{
    applicationCheck(sm_pSharedApplication != nullptr, "sm_pSharedApplication");
    return sm_pSharedApplication;
}

ccLanguageType CCApplication::languageForIdentifier(const char* identifier)
{
    if (!identifier) {
        return kLanguageEnglish;
    }
    // Only the language code counts: "pt-BR" and "pt_BR" are Portuguese.
    std::string code(identifier);
    size_t cut = code.find_first_of("-_@");
    if (cut != std::string::npos) {
        code = code.substr(0, cut);
    }
    static const struct {
        const char* code;
        ccLanguageType language;
    } kLanguages[] = {
        {"zh", kLanguageChinese},  {"en", kLanguageEnglish},   {"fr", kLanguageFrench},
        {"it", kLanguageItalian},  {"de", kLanguageGerman},    {"es", kLanguageSpanish},
        {"ru", kLanguageRussian},  {"ko", kLanguageKorean},    {"ja", kLanguageJapanese},
        {"hu", kLanguageHungarian}, {"pt", kLanguagePortuguese}, {"ar", kLanguageArabic},
    };
    for (const auto& entry : kLanguages) {
        // The match is exact and case-sensitive: "zh-Hans" is cut to "zh" and found, while "FR"
        // ends as English.
        if (code == entry.code) {
            return entry.language;
        }
    }
    return kLanguageEnglish;
}

ccLanguageType CCApplication::getCurrentLanguage()
{
    // The first of the user's preferred languages decides.
    NSArray languages = NSUserDefaults::standardUserDefaults()->arrayForKey("AppleLanguages");
    if (languages.empty()) {
        return kLanguageEnglish;
    }
    NSDictionary components = NSLocale::componentsFromLocaleIdentifier(languages[0].stringValue());
    auto code = components.find(NSLocaleLanguageCode);
    if (code == components.end()) {
        return kLanguageEnglish;
    }
    return languageForIdentifier(code->second.stringValue().c_str());
}

TargetPlatform CCApplication::getTargetPlatform()
{
    UIDevice* device = UIDevice::currentDevice();
    // A missing device counts as an iPhone.
    if (device && device->userInterfaceIdiom() == UIUserInterfaceIdiomPad) {
        return kTargetIpad;
    }
    return kTargetIphone;
}

NS_CC_END
