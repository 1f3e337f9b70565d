#include "Foundation/SDKSettings.h"

#include "Foundation/NSLog.h"
#include "Foundation/SDKPaths.h"
#include "FileIO/AtomicWrite.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace sdk {
namespace {
bool validKey(const std::string& k) {
    if (k.empty() || k.size() > 256) return false;
    for (char c : k)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-')) return false;
    return true;
}

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}
}  // namespace

namespace {
void loadDefaultFiles(Settings& s) {
    for (const std::string& file : Settings::sourceFiles()) s.loadFile(file);
}


Settings* sharedInstance() {
    static Settings* s = new Settings();
    return s;
}
std::once_flag g_loadOnce;

}  // namespace

std::vector<std::string> Settings::sourceFiles() {
    std::vector<std::string> files{bundleRoot() + "/TalvoSettings.conf", devicePath()};
    const char* env = std::getenv("TALVO_SETTINGS");
    if (env && *env) files.push_back(env);
    return files;
}

Settings& Settings::shared() {
    std::call_once(g_loadOnce, [] { loadDefaultFiles(*sharedInstance()); });
    return *sharedInstance();
}

void Settings::reloadShared() {
    Settings fresh;
    loadDefaultFiles(fresh);
    std::call_once(g_loadOnce, [] {});
    Settings* s = sharedInstance();
    std::lock_guard<std::mutex> guard(s->m_mutex);
    s->m_values = fresh.m_values;
}

std::string Settings::devicePath() { return deviceRoot() + "/Library/Talvo/settings.conf"; }

std::string Settings::stringForKey(const std::string& key, const std::string& fallback) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_values.find(key);
    return it == m_values.end() ? fallback : it->second;
}

bool Settings::hasKey(const std::string& key) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_values.count(key) != 0;
}

void Settings::setStringForKey(const std::string& value, const std::string& key) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_values[key] = value;
}

void Settings::removeKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_values.erase(key);
}

void Settings::clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_values.clear();
}

bool Settings::loadFile(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return errno == ENOENT;
    if (!S_ISREG(st.st_mode)) {
        NSLog("Settings: %s is not a file", path.c_str());
        return false;
    }
    if (st.st_mode & (S_IRGRP | S_IROTH)) NSLog("Settings: %s can be read by other users; it should be 0600", path.c_str());
    std::ifstream in(path);
    if (!in) {
        NSLog("Settings: cannot read %s", path.c_str());
        return false;
    }
    std::map<std::string, std::string> read;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::string t = trim(line);
        if (t.empty() || t[0] == '#') continue;
        size_t eq = t.find('=');
        std::string key = eq == std::string::npos ? "" : trim(t.substr(0, eq));
        if (!validKey(key)) {
            NSLog("Settings: %s:%d is not a \"key = value\" line; skipped", path.c_str(), number);
            continue;
        }
        read[key] = trim(t.substr(eq + 1));
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& kv : read) m_values[kv.first] = kv.second;
    return true;
}

bool Settings::saveFile(const std::string& path) const {
    std::string text = "# Settings of TalvoPapers: key = value\n";
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& kv : m_values) {
            if (!validKey(kv.first) || kv.second.find('\n') != std::string::npos) {
                NSLog("Settings: key \"%s\" cannot be written to a settings file", kv.first.c_str());
                return false;
            }
            text += kv.first + " = " + kv.second + "\n";
        }
    }
    createDirectories(parentDirectory(path), 0700);
    // The settings hold keys: the file stays owner-only, and a change
    // survives a power cut.
    AtomicWriteOptions options;
    options.ownerOnly = true;
    if (!writeFileAtomically(path, reinterpret_cast<const uint8_t*>(text.data()), text.size(), options)) {
        NSLog("Settings: cannot write %s", path.c_str());
        return false;
    }
    return true;
}

}  // namespace sdk
