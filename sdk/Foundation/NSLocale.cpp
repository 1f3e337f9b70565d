/*
 * Works out the user's languages and locale from environment variables, and splits locale
 * identifiers into parts. languageFromPosix cleans up each environment value for both
 * preferredLanguages and currentLocaleIdentifier. The override set by setPreferredLanguages is
 * shared under a mutex and affects preferredLanguages only.
 */
#include "Foundation/NSLocale.h"

#include <cctype>
#include <cstdlib>
#include <mutex>

const char* const NSLocaleLanguageCode = "kCFLocaleLanguageCodeKey";
const char* const NSLocaleCountryCode = "kCFLocaleCountryCodeKey";
const char* const NSLocaleScriptCode = "kCFLocaleScriptCodeKey";

namespace {
std::mutex g_localeMutex;
NSArray g_override;

std::string envValue(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// "pt_BR.UTF-8@euro" → "pt-BR"; "" for the C locale or nonsense.
std::string languageFromPosix(std::string s) {
    size_t cut = s.find_first_of(".@");
    if (cut != std::string::npos) s.resize(cut);
    if (s.empty() || s == "C" || s == "POSIX") return "";
    for (char& c : s) {
        if (c == '_') c = '-';
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return "";
    }
    return s;
}
}  // namespace

NSArray NSLocale::preferredLanguages() {
    {
        std::lock_guard<std::mutex> lock(g_localeMutex);
        // A non-empty override wins outright; the environment is not consulted. The copy is made
        // while the lock is still held.
        if (!g_override.empty()) return g_override;
    }
    NSArray out;
    std::string list = envValue("LANGUAGE");
    size_t start = 0;
    // start may equal the size, as after the trailing colon of "de:", where substr gives an empty
    // part that is skipped. "de:en_GB" yields de, then en-GB.
    while (!list.empty() && start <= list.size()) {
        size_t colon = list.find(':', start);
        std::string part = list.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        std::string lang = languageFromPosix(part);
        if (!lang.empty()) out.push_back(NSValue(lang));
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    if (out.empty()) {
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            std::string v = envValue(name);
            if (v.empty()) continue;
            std::string lang = languageFromPosix(v);
            if (!lang.empty()) out.push_back(NSValue(lang));
            // The first variable that is set decides, even if it names no language: LC_ALL=C with
            // LANG=de_DE gives "en", not "de-DE".
            break;
        }
    }
    if (out.empty()) out.push_back(NSValue("en"));
    return out;
}

void NSLocale::setPreferredLanguages(const NSArray& languages) {
    std::lock_guard<std::mutex> lock(g_localeMutex);
    g_override = languages;
}

NSDictionary NSLocale::componentsFromLocaleIdentifier(const std::string& identifier) {
    std::string id = identifier;
    size_t cut = id.find_first_of(".@");
    if (cut != std::string::npos) id.resize(cut);
    NSDictionary out;
    size_t start = 0;
    int index = 0;
    // Parts are judged by position and shape. For "zh-Hans-CN", part 0 is the language, the four
    // letters of Hans make a script and the two of CN a country. An empty identifier makes one
    // empty part and so an empty dictionary.
    while (start <= id.size()) {
        size_t sep = id.find_first_of("-_", start);
        std::string part = id.substr(start, sep == std::string::npos ? std::string::npos : sep - start);
        bool alpha = !part.empty();
        bool digits = !part.empty();
        for (char c : part) {
            alpha = alpha && std::isalpha(static_cast<unsigned char>(c));
            digits = digits && std::isdigit(static_cast<unsigned char>(c));
        }
        if (index == 0) {
            if (alpha) {
                for (char& c : part) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                out[NSLocaleLanguageCode] = NSValue(part);
            }
        } else if (alpha && part.size() == 4 && !out.count(NSLocaleScriptCode) && !out.count(NSLocaleCountryCode)) {
            part[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(part[0])));
            // Three digits also make a country, so "es-419" gives language es and country 419. The
            // first match is kept.
            out[NSLocaleScriptCode] = NSValue(part);
        } else if (((alpha && part.size() == 2) || (digits && part.size() == 3)) && !out.count(NSLocaleCountryCode)) {
            for (char& c : part) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            out[NSLocaleCountryCode] = NSValue(part);
        }
        ++index;
        if (sep == std::string::npos) break;
        start = sep + 1;
    }
    return out;
}

std::string NSLocale::currentLocaleIdentifier() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        std::string v = languageFromPosix(envValue(name));
        // Unlike preferredLanguages, a value that yields nothing, such as "C", is passed over and
        // the next variable is tried.
        if (v.empty()) continue;
        for (char& c : v)
            if (c == '-') c = '_';
        return v;
    }
    return "en_US";
}
