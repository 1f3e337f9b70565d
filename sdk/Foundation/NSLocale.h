#ifndef SDK_FOUNDATION_NSLOCALE_H
#define SDK_FOUNDATION_NSLOCALE_H

#include "Foundation/NSValue.h"

#include <string>

extern const char* const NSLocaleLanguageCode;
extern const char* const NSLocaleCountryCode;
extern const char* const NSLocaleScriptCode;

// The user's languages, from the process's locale settings: LANGUAGE
// (a colon-separated list), then LC_ALL, LC_MESSAGES and LANG. A value
// such as "pt_BR.UTF-8" gives "pt-BR"; the C and POSIX locales give "en".
class NSLocale {
public:
    static NSArray preferredLanguages();
    // Replaces what the environment says (tests, hosts); an empty array
    // returns to the environment.
    static void setPreferredLanguages(const NSArray& languages);
    // "zh-Hans-CN" → {language zh, script Hans, country CN}; "_" and "-"
    // both separate; encoding and modifier suffixes are ignored.
    static NSDictionary componentsFromLocaleIdentifier(const std::string& identifier);
    // "pt_BR" style identifier of the current locale.
    static std::string currentLocaleIdentifier();
};

#endif
