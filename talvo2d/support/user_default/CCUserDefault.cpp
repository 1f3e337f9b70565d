#include "support/user_default/CCUserDefault.h"

#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"
#include "support/InputCheck.h"
#include "support/Saturate.h"
#include "platform/PlatformServices.h"
#include "platform/UserDefaultStore.h"

#include <tinyxml2.h>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

NS_CC_BEGIN

CCUserDefault* CCUserDefault::m_spUserDefault = nullptr;
std::string CCUserDefault::m_sFilePath;
bool CCUserDefault::m_sbIsFilePathInitialized = false;

namespace {

// The old file is the engine's own, so a large one is not ours to read.
constexpr size_t kMaxXMLBytes = size_t(16) << 20;

using sdk::PlistValue;

// The old file as it was last parsed: the text of each key's first entry
// (absent when that entry has none), with the file it was read from. The
// file is never written now, so a get of a key in neither store (asked
// again and again by a package) looks at the file's identity only.
struct OldFile {
    bool read = false;  // entries hold the file below
    dev_t dev = 0;
    ino_t ino = 0;
    long long mtimeNs = 0;
    off_t size = 0;
    bool parsed = false;  // false: the file is no XML document with a root
    std::unordered_map<std::string, std::pair<bool, std::string>> entries;
};

std::mutex g_oldFileMutex;
OldFile g_oldFile;

long long mtimeNs(const struct stat& st) {
    return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

// Reads and parses the old file open at fd (the path policy's descriptor,
// st its status) into g_oldFile; false when it cannot be read (logged).
// A file too large or no XML document with a root is kept as such, with
// no entries.
bool parseOldFile(int fd, const struct stat& st) {
    OldFile file;
    file.read = true;
    file.dev = st.st_dev;
    file.ino = st.st_ino;
    file.mtimeNs = mtimeNs(st);
    file.size = st.st_size;
    if (size_t(st.st_size) > kMaxXMLBytes) {
        // Said once for each version of the file, not at every get.
        platform::logLine("can not read xml file");
        g_oldFile = std::move(file);
        return true;
    }
    std::vector<uint8_t> bytes(size_t(st.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            platform::logLine("can not read xml file");
            return false;
        }
        done += size_t(n);
    }
    tinyxml2::XMLDocument doc;
    doc.Parse(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (tinyxml2::XMLElement* root = doc.RootElement()) {
        file.parsed = true;
        for (tinyxml2::XMLElement* node = root->FirstChildElement(); node; node = node->NextSiblingElement()) {
            const bool hasText = node->FirstChild() && node->FirstChild()->Value();
            file.entries.emplace(node->Value(), std::make_pair(hasText, hasText ? node->FirstChild()->Value() : ""));
        }
    } else {
        // Said once for each version of the file, not at every get.
        platform::logLine("read root node error");
    }
    g_oldFile = std::move(file);
    return true;
}

// The text of the old file's first entry named key, when it has one with
// text. Every package reads that one file and none writes it: what a
// package takes from it is a copy. The file is parsed again only when it
// is another file or was changed (device, inode, time and size).
bool oldEntryText(const char* pKey, std::string& text) {
    const std::string& path = CCUserDefault::getXMLFilePath();
    if (path.empty()) return false;
    const platform::ReadableFile file = platform::openEngineFile(path);
    if (file.fd < 0) {
        if (!file.path.empty() && file.error != ENOENT) platform::logLine("can not read xml file");
        return false;
    }
    std::lock_guard<std::mutex> lock(g_oldFileMutex);
    struct stat st;
    bool ok = ::fstat(file.fd, &st) == 0;
    if (ok && !(g_oldFile.read && g_oldFile.dev == st.st_dev && g_oldFile.ino == st.st_ino &&
                g_oldFile.mtimeNs == mtimeNs(st) && g_oldFile.size == st.st_size))
        ok = parseOldFile(file.fd, st);
    else if (!ok)
        platform::logLine("can not read xml file");
    ::close(file.fd);
    if (!ok) return false;
    if (!g_oldFile.parsed) return false;
    const auto found = g_oldFile.entries.find(pKey);
    if (found == g_oldFile.entries.end() || !found->second.first) return false;
    text = found->second.second;
    return true;
}

UserDefaultStore& store() {
    static std::unique_ptr<UserDefaultStore> s_store;
    std::string path = CCUserDefault::getStoreFilePath();
    if (!s_store || s_store->path() != path) s_store.reset(new UserDefaultStore(path));
    return *s_store;
}

PlistValue makeBool(bool b) {
    PlistValue v;
    v.kind = PlistValue::Kind::Boolean;
    v.boolean = b;
    return v;
}
PlistValue makeInteger(int64_t n) {
    PlistValue v;
    v.kind = PlistValue::Kind::Integer;
    v.integer = n;
    return v;
}
PlistValue makeReal(double d) {
    PlistValue v;
    v.kind = PlistValue::Kind::Real;
    v.real = d;
    return v;
}

// A stored value read as a number, the way the platform's numbers and
// strings answer (text is read as a decimal number).
double numberOf(const PlistValue& v) {
    switch (v.kind) {
        case PlistValue::Kind::Boolean: return v.boolean ? 1 : 0;
        case PlistValue::Kind::Integer: return static_cast<double>(v.integer);
        case PlistValue::Kind::Real: return v.real;
        case PlistValue::Kind::String: return std::atof(v.string.c_str());
        default: return 0;
    }
}

bool boolOf(const PlistValue& v) {
    if (v.kind == PlistValue::Kind::String) {
        // Text answers true when it starts with Y, y, T, t or a non-zero digit.
        const char* s = v.string.c_str();
        while (*s == ' ' || *s == '\t' || *s == '\n') ++s;
        if (*s == '+' || *s == '-') ++s;
        while (*s == '0') ++s;
        return *s == 'Y' || *s == 'y' || *s == 'T' || *s == 't' || (*s >= '1' && *s <= '9');
    }
    return numberOf(v) != 0;
}

bool refuseNullKey(const char* pKey) {
    if (pKey) return false;
    refuseInput("CCUserDefault: the key must not be null");
    return true;
}

}  // namespace

CCUserDefault::CCUserDefault() {}

CCUserDefault::~CCUserDefault() {}

void CCUserDefault::purgeSharedUserDefault() {
    // The instance holds no state: forgetting it loses nothing.
    delete m_spUserDefault;
    m_spUserDefault = nullptr;
}

CCUserDefault* CCUserDefault::sharedUserDefault() {
    initXMLFilePath();
    if (!m_spUserDefault) m_spUserDefault = new CCUserDefault();
    return m_spUserDefault;
}

void CCUserDefault::initXMLFilePath() {
    if (m_sbIsFilePathInitialized) return;
    m_sFilePath = platform::cachesDirectory() + "/" + "UserDefault.xml";
    m_sbIsFilePathInitialized = true;
}

const std::string& CCUserDefault::getXMLFilePath() { return m_sFilePath; }

bool CCUserDefault::isXMLFileExist() {
    if (m_sFilePath.empty()) return false;
    const platform::ReadableFile file = platform::openEngineFile(m_sFilePath);
    if (file.fd < 0) return false;
    ::close(file.fd);
    return true;
}

bool CCUserDefault::createXMLFile() { return false; }

std::string CCUserDefault::getStoreFilePath() {
    return CCFileUtils::sharedFileUtils()->getWritablePath() + "UserDefault.plist";
}

// ---- getters ----
// The package's own store answers; a key it does not hold yet is looked up
// in the old shared file and, when there, copied into the store.

bool CCUserDefault::getBoolForKey(const char* pKey) { return getBoolForKey(pKey, false); }

bool CCUserDefault::getBoolForKey(const char* pKey, bool defaultValue) {
    if (refuseNullKey(pKey)) return defaultValue;
    if (const PlistValue* v = store().find(pKey)) return boolOf(*v);
    std::string text;
    if (!oldEntryText(pKey, text)) return defaultValue;
    const bool ret = text == "true";
    store().set(pKey, makeBool(ret));
    return ret;
}

int CCUserDefault::getIntegerForKey(const char* pKey) { return getIntegerForKey(pKey, 0); }

int CCUserDefault::getIntegerForKey(const char* pKey, int defaultValue) {
    if (refuseNullKey(pKey)) return defaultValue;
    if (const PlistValue* v = store().find(pKey)) {
        if (v->kind == PlistValue::Kind::String) return std::atoi(v->string.c_str());
        return saturateToInt32(numberOf(*v));
    }
    std::string text;
    if (!oldEntryText(pKey, text)) return defaultValue;
    const int ret = std::atoi(text.c_str());
    store().set(pKey, makeInteger(ret));
    return ret;
}

float CCUserDefault::getFloatForKey(const char* pKey) { return getFloatForKey(pKey, 0.0f); }

float CCUserDefault::getFloatForKey(const char* pKey, float defaultValue) {
    if (refuseNullKey(pKey)) return defaultValue;
    if (const PlistValue* v = store().find(pKey)) return static_cast<float>(numberOf(*v));
    std::string text;
    if (!oldEntryText(pKey, text)) return defaultValue;
    const float ret = static_cast<float>(std::atof(text.c_str()));
    store().set(pKey, makeReal(static_cast<double>(ret)));
    return ret;
}

double CCUserDefault::getDoubleForKey(const char* pKey) { return getDoubleForKey(pKey, 0.0); }

double CCUserDefault::getDoubleForKey(const char* pKey, double defaultValue) {
    if (refuseNullKey(pKey)) return defaultValue;
    if (const PlistValue* v = store().find(pKey)) return numberOf(*v);
    std::string text;
    if (!oldEntryText(pKey, text)) return defaultValue;
    const double ret = std::atof(text.c_str());
    store().set(pKey, makeReal(ret));
    return ret;
}

std::string CCUserDefault::getStringForKey(const char* pKey) { return getStringForKey(pKey, ""); }

std::string CCUserDefault::getStringForKey(const char* pKey, const std::string& defaultValue) {
    if (refuseNullKey(pKey)) return defaultValue;
    if (const PlistValue* v = store().find(pKey)) {
        if (v->kind == PlistValue::Kind::String) return v->string;
        if (v->isNumber()) return v->numberText();
        return defaultValue;
    }
    std::string text;
    if (!oldEntryText(pKey, text)) return defaultValue;
    store().set(pKey, PlistValue::makeString(text));
    return text;
}

// ---- setters ----

void CCUserDefault::setBoolForKey(const char* pKey, bool value) {
    if (refuseNullKey(pKey)) return;
    store().set(pKey, makeBool(value));
}

void CCUserDefault::setIntegerForKey(const char* pKey, int value) {
    if (refuseNullKey(pKey)) return;
    store().set(pKey, makeInteger(value));
}

void CCUserDefault::setFloatForKey(const char* pKey, float value) {
    if (refuseNullKey(pKey)) return;
    store().set(pKey, makeReal(static_cast<double>(value)));
}

void CCUserDefault::setDoubleForKey(const char* pKey, double value) {
    if (refuseNullKey(pKey)) return;
    store().set(pKey, makeReal(value));
}

void CCUserDefault::setStringForKey(const char* pKey, const std::string& value) {
    if (refuseNullKey(pKey)) return;
    store().set(pKey, PlistValue::makeString(value));
}

void CCUserDefault::flush() { store().reload(); }

NS_CC_END
