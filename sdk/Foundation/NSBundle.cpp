/*
 * Finds resources, Info.plist values and localised strings below a bundle's folder. Lookups start
 * from bundlePath(), which is the folder bundleForClass gave the bundle, or sdk::bundleRoot(),
 * asked at each call, when it has none. Info.plist is read again at each request, while strings
 * tables are parsed on first use and shared by all bundles, by file path, until
 * resetLocalizedStrings().
 */
#include "Foundation/NSBundle.h"

#include "Foundation/PathPolicy.h"
#include "Foundation/SDKPaths.h"
#include "Foundation/NSLocale.h"
#include "Foundation/NSLog.h"
#include "Foundation/SDKPropertyList.h"

#include <cctype>
#include <fstream>
#include <sstream>

#include <dlfcn.h>
#include <map>
#include <memory>
#include <mutex>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

NSBundle* NSBundle::mainBundle() {
    // Never deleted, so the pointer stays good even while static objects are destroyed at exit.
    static NSBundle* bundle = new NSBundle();
    return bundle;
}

// Asks the dynamic linker which program or library holds codeAddress and gives the bundle of that
// file's folder. Two libraries in one folder share a bundle. The static map owns it and drops
// none, so callers may keep the pointer but must not delete it. An address that cannot be placed
// gives mainBundle().
NSBundle* NSBundle::bundleForClass(const void* codeAddress) {
    Dl_info info;
    if (!codeAddress || !dladdr(codeAddress, &info) || !info.dli_fname || !*info.dli_fname) return mainBundle();
    // The program's own code may come back under the name it was started
    // by; the resolved path does not depend on the working folder.
    char resolved[PATH_MAX];
    std::string file = info.dli_fname;
    // A name without a slash comes from a start through PATH, and realpath would look for it in
    // the working folder.
    if (file.find('/') == std::string::npos) {
        const ssize_t n = readlink("/proc/self/exe", resolved, sizeof resolved - 1);
        if (n <= 0) return mainBundle();
        // readlink writes no terminating zero; the size passed to it left a byte for this one.
        resolved[n] = 0;
        file = resolved;
    } else if (realpath(file.c_str(), resolved)) {
        file = resolved;
    }
    const std::string folder = sdk::parentDirectory(file);
    if (folder.empty()) return mainBundle();
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<NSBundle>> bundles;
    std::lock_guard<std::mutex> lock(mutex);
    std::unique_ptr<NSBundle>& b = bundles[folder];
    if (!b) {
        b.reset(new NSBundle());
        b->m_sPath = folder;
        b->m_sIdentifier = "";
    }
    return b.get();
}

std::string NSBundle::bundlePath() const { return m_sPath.empty() ? sdk::bundleRoot() : m_sPath; }
std::string NSBundle::bundleIdentifier() const { return m_sIdentifier; }
void NSBundle::setBundleIdentifier(const std::string& identifier) { m_sIdentifier = identifier; }

// "icon" with "png" looks for icon.png in the bundle's folder; an empty extension leaves the name
// as it is. A folder of that name is found too, since only its existence is checked.
std::string NSBundle::pathForResourceOfType(const std::string& name, const std::string& extension) const {
    std::string file = extension.empty() ? name : name + "." + extension;
    if (file.empty() || sdk::leavesFolder(file)) return "";
    std::string path = bundlePath() + "/" + file;
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? path : "";
}

// Empty when the file cannot be read or its top level is not a dictionary.
NSDictionary NSBundle::infoDictionary() const {
    NSValue v;
    if (!sdk::readPropertyListFile(bundlePath() + "/Info.plist", &v) || !v.dictionaryValue()) return NSDictionary();
    return *v.dictionaryValue();
}

NSValue NSBundle::objectForInfoDictionaryKey(const std::string& key) const {
    NSDictionary d = infoDictionary();
    auto it = d.find(key);
    return it == d.end() ? NSValue() : it->second;
}

// Localised strings -------------------------------------------------------

namespace {
// Guards s_tables, and is held while a table is read and parsed, so that two threads do not load
// the same one.
std::mutex s_stringsMutex;
std::map<std::string, std::map<std::string, std::string>> s_tables;  // by file path

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}
}  // namespace

namespace sdk {
// Reads entries of the form "key" = "value"; with comments allowed between any two parts. A key
// given twice keeps its last value. On false, out still holds the entries read before the error.
bool parseStringsTable(const std::string& text, std::map<std::string, std::string>* out) {
    size_t i = 0, n = text.size();
    // A UTF-8 byte-order mark is allowed.
    if (n >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) i = 3;
    auto skip = [&]() {
        for (;;) {
            while (i < n && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
            if (i + 1 < n && text[i] == '/' && text[i + 1] == '*') {
                size_t end = text.find("*/", i + 2);
                if (end == std::string::npos) return false;
                i = end + 2;
            } else if (i + 1 < n && text[i] == '/' && text[i + 1] == '/') {
                while (i < n && text[i] != '\n') ++i;
            } else {
                return true;
            }
        }
    };
    // Reads one quoted string and leaves i after its closing quote. \n and \t become a newline and
    // a tab, and any other escaped character stands for itself, so \" gives a quote that does not
    // end the string.
    auto quoted = [&](std::string* s) {
        if (i >= n || text[i] != '"') return false;
        ++i;
        s->clear();
        while (i < n && text[i] != '"') {
            char c = text[i++];
            if (c == '\\' && i < n) {
                char e = text[i++];
                c = e == 'n' ? '\n' : e == 't' ? '\t' : e;
            }
            s->push_back(c);
        }
        if (i >= n) return false;
        ++i;
        return true;
    };
    for (;;) {
        if (!skip()) return false;
        if (i >= n) return true;
        std::string key, value;
        // Each i >= n test must come before the text[i++] beside it, which reads a character and
        // steps past it.
        if (!quoted(&key) || !skip() || i >= n || text[i++] != '=' || !skip() || !quoted(&value) || !skip() ||
            i >= n || text[i++] != ';')
            return false;
        (*out)[key] = value;
    }
}
}  // namespace sdk

// Takes the first preferred language that has a folder, trying its full tag before its base:
// "fr-CA" looks for fr-CA.lproj, then fr.lproj, before the next language gets its turn. The
// closing en.lproj is returned without a check that it exists.
std::string NSBundle::localizationFolder() const {
    struct stat st;
    auto has = [&](const std::string& lang) {
        return !lang.empty() && !sdk::leavesFolder(lang) &&
               stat((bundlePath() + "/" + lang + ".lproj").c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    };
    NSArray langs = NSLocale::preferredLanguages();
    for (const NSValue& v : langs) {
        std::string lang = v.stringValue();
        if (has(lang)) return lang + ".lproj";
        // A tag without a hyphen is its own base, as substr then takes the whole string.
        std::string base = lang.substr(0, lang.find('-'));
        if (base == "zh" && has("zh-Hans")) return "zh-Hans.lproj";
        if (has(base)) return base + ".lproj";
    }
    return "en.lproj";
}

std::string NSBundle::localizedStringForKeyValueTable(const std::string& key, const std::string& value,
                                                      const char* table) const {
    std::string name = table && *table ? table : "Localizable";
    std::string path = bundlePath() + "/" + localizationFolder() + "/" + name + ".strings";
    std::lock_guard<std::mutex> lock(s_stringsMutex);
    auto it = s_tables.find(path);
    // A missing file is kept as an empty table, so the disk is not asked again for it. A malformed
    // one is logged once and keeps the entries before its error.
    if (it == s_tables.end()) {
        std::map<std::string, std::string> entries;
        struct stat st;
        if (stat(path.c_str(), &st) == 0 && !sdk::parseStringsTable(readWhole(path), &entries))
            NSLog("NSBundle: malformed strings table %s", path.c_str());
        it = s_tables.emplace(path, std::move(entries)).first;
    }
    auto found = it->second.find(key);
    if (found != it->second.end()) return found->second;
    // A key without a translation shows the caller's value, or the key itself when that is empty.
    return value.empty() ? key : value;
}

// Needed when a strings file changes on disk; another language has another path and so its own
// table.
void NSBundle::resetLocalizedStrings() {
    std::lock_guard<std::mutex> lock(s_stringsMutex);
    s_tables.clear();
}

std::string NSLocalizedString(const std::string& key, const char*) {
    return NSBundle::mainBundle()->localizedStringForKeyValueTable(key, "", nullptr);
}
