/*
 * Keeps one defaults domain as an in-memory copy of a property list file and writes each change
 * straight through to disk. Lookups pass through objectForKey, which calls refresh to compare the
 * file's stamp (device, inode, size, time) with the cached one and reads the file again only when
 * they differ. The setters end in change, which rewrites the whole file. The helpers refresh,
 * isCacheCurrent and rememberStamp use the cache without locking, so their callers must hold
 * m_mutex.
 */
#include "Foundation/NSUserDefaults.h"

#include "FileIO/StoreLock.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSLocale.h"
#include "Foundation/NSLog.h"
#include "Foundation/SDKPaths.h"
#include "Foundation/SDKPropertyList.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::mutex g_standardMutex;
// Holds the reference that resetStandardUserDefaults gives up; read and written only under
// g_standardMutex.
NSUserDefaults* g_standard = nullptr;

// Missing is the normal state before the first write; Corrupt makes change move the file aside
// before it writes.
enum class ReadResult { Ok, Missing, Corrupt };

// Leaves out empty unless the result is Ok, so a caller may use it without looking at the result.
// Every stat failure counts as Missing, and a readable property list whose root is not a
// dictionary, such as an array, counts as Corrupt.
ReadResult readDomainFile(const std::string& path, NSDictionary* out) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        out->clear();
        return ReadResult::Missing;
    }
    NSValue v;
    std::string error;
    if (!sdk::readPropertyListFile(path, &v, &error) || !v.dictionaryValue()) {
        out->clear();
        return ReadResult::Corrupt;
    }
    *out = *v.dictionaryValue();
    return ReadResult::Ok;
}
}  // namespace

NSUserDefaults* NSUserDefaults::standardUserDefaults() {
    std::lock_guard<std::mutex> lock(g_standardMutex);
    if (!g_standard) {
        g_standard = (new NSUserDefaults())->initWithSuiteName(NSBundle::mainBundle()->bundleIdentifier());
        // initWithSuiteName released the first object when it refused the name, so a second one
        // has to be made.
        if (!g_standard) g_standard = (new NSUserDefaults())->initWithSuiteName("com.talvo.TalvoPapers");
    }
    return g_standard;
}

void NSUserDefaults::resetStandardUserDefaults() {
    NSUserDefaults* old;
    {
        std::lock_guard<std::mutex> lock(g_standardMutex);
        old = g_standard;
        g_standard = nullptr;
    }
    // Released after the mutex is dropped, so a destructor started by the last release does not
    // run under it.
    if (old) old->release();
}

// The name becomes one path component, so separators and a leading dot (which also covers "..")
// are refused; "a..b" passes. With a domain of 200 characters the name built in change from
// ".plist", ".corrupt-" and ten digits has 225, within the usual file name limit of 255.
bool NSUserDefaults::isValidDomainName(const std::string& d) {
    if (d.empty() || d.size() > 200 || d[0] == '.') return false;
    for (char c : d)
        if (c == '/' || c == '\0' || c == '\\') return false;
    return true;
}

std::string NSUserDefaults::pathForDomain(const std::string& domain) {
    return sdk::deviceRoot() + "/Library/Preferences/" + domain + ".plist";
}

std::string NSUserDefaults::path() const { return pathForDomain(m_sDomain); }

// On refusal the object releases itself and null comes back, so the caller must go on with the
// returned pointer, not the one from new.
NSUserDefaults* NSUserDefaults::initWithSuiteName(const std::string& domain) {
    if (!isValidDomainName(domain)) {
        NSLog("NSUserDefaults: refusing the domain name \"%s\"", domain.c_str());
        release();
        return nullptr;
    }
    m_sDomain = domain;
    return this;
}

namespace {
// Identifies one state of a file. The inode is part of it because an atomic rename brings in a new
// one, so a rewrite shows even when size and time agree.
struct FileStamp {
    bool valid = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    long long mtimeNs = 0;
    // Two invalid stamps are unequal, so a missing file never counts as cached.
    bool operator==(const FileStamp& o) const {
        return valid && o.valid && dev == o.dev && ino == o.ino && size == o.size && mtimeNs == o.mtimeNs;
    }
};

FileStamp stampOf(const std::string& path) {
    FileStamp s;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return s;
    s.valid = true;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.size = st.st_size;
    // One number for both parts: 2 s and 5 ns become 2000000005.
    s.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return s;
}
}  // namespace

bool NSUserDefaults::isCacheCurrent(const std::string& path) const {
    FileStamp now = stampOf(path);
    FileStamp mine;
    mine.valid = m_bHaveStamp;
    mine.dev = m_dev;
    mine.ino = m_ino;
    mine.size = m_size;
    mine.mtimeNs = m_mtimeNs;
    return now == mine;
}

void NSUserDefaults::rememberStamp(const std::string& path) {
    FileStamp s = stampOf(path);
    m_bHaveStamp = s.valid;
    m_dev = s.dev;
    m_ino = s.ino;
    m_size = s.size;
    m_mtimeNs = s.mtimeNs;
}

// A missing or unreadable file makes an empty domain and still gives true, so lookups fall through
// to the registered defaults.
bool NSUserDefaults::refresh() {
    std::string p = path();
    struct stat st;
    if (stat(p.c_str(), &st) != 0) {
        m_values.clear();
        m_bHaveStamp = false;
        return true;
    }
    // Checked before locking, so an unchanged file costs only stat calls.
    if (isCacheCurrent(p)) return true;
    sdk::StoreLock lock(p, sdk::StoreLock::Kind::Shared);
    NSDictionary values;
    ReadResult r = readDomainFile(p, &values);
    m_values = std::move(values);
    // The file cannot change while the lock is held.
    rememberStamp(p);
    m_bCorrupt = r == ReadResult::Corrupt;
    if (m_bCorrupt)
        NSLog("NSUserDefaults: %s is not a property list with a dictionary; reading it as empty", p.c_str());
    return true;
}

// A stored value wins even when it is 0 or false; the two language keys are worked out only if
// neither the file nor the registered defaults hold them.
NSValue NSUserDefaults::objectForKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(m_mutex);
    refresh();
    auto it = m_values.find(key);
    if (it != m_values.end()) return it->second;
    it = m_registered.find(key);
    if (it != m_registered.end()) return it->second;
    if (key == "AppleLanguages") return NSValue(NSLocale::preferredLanguages());
    if (key == "AppleLocale") return NSValue(NSLocale::currentLocaleIdentifier());
    return NSValue();
}

std::string NSUserDefaults::stringForKey(const std::string& key) {
    NSValue v = objectForKey(key);
    return v.kind() == NSValue::Kind::String || v.isNumber() ? v.stringValue() : std::string();
}
int64_t NSUserDefaults::integerForKey(const std::string& key) { return objectForKey(key).integerValue(); }
bool NSUserDefaults::boolForKey(const std::string& key) { return objectForKey(key).boolValue(); }
double NSUserDefaults::doubleForKey(const std::string& key) { return objectForKey(key).doubleValue(); }
float NSUserDefaults::floatForKey(const std::string& key) { return objectForKey(key).floatValue(); }
NSArray NSUserDefaults::arrayForKey(const std::string& key) {
    NSValue v = objectForKey(key);
    return v.arrayValue() ? *v.arrayValue() : NSArray();
}
NSDictionary NSUserDefaults::dictionaryForKey(const std::string& key) {
    NSValue v = objectForKey(key);
    return v.dictionaryValue() ? *v.dictionaryValue() : NSDictionary();
}
std::vector<uint8_t> NSUserDefaults::dataForKey(const std::string& key) { return objectForKey(key).dataValue(); }

// A null value removes the key. The mutex is taken before the file lock, and the file lock stays
// held from the read to the new stamp, so no other process that honours it can write in between.
bool NSUserDefaults::change(const std::string& key, const NSValue* value) {
    if (value && !sdk::isPropertyListValue(*value)) {
        NSLog("NSUserDefaults: the value for \"%s\" has no property-list form; not stored", key.c_str());
        return false;
    }
    std::lock_guard<std::mutex> guard(m_mutex);
    std::string p = path();
    // The lock file lives beside the property list, so the folder must exist before the lock is
    // taken.
    if (!sdk::createDirectories(sdk::parentDirectory(p))) {
        NSLog("NSUserDefaults: cannot create the folder of %s", p.c_str());
        return false;
    }
    sdk::StoreLock lock(p);
    if (!lock.held()) {
        NSLog("NSUserDefaults: cannot lock %s", p.c_str());
        return false;
    }
    // Another process may have changed the file since it was last read;
    // when it has not, what is cached is what is on disk.
    NSDictionary values;
    // A bad file is never taken from the cache: it is to be kept aside.
    if (isCacheCurrent(p) && !m_bCorrupt) {
        // Moving leaves the cache without usable contents for a while; every path from here on
        // sets m_values again before it returns.
        values = std::move(m_values);
    } else if (readDomainFile(p, &values) == ReadResult::Corrupt) {
        // Keep the unreadable bytes for a person to look at rather than
        // writing over them.
        std::string aside = p + ".corrupt-" + std::to_string(static_cast<long long>(time(nullptr)));
        NSLog("NSUserDefaults: %s is not a property list with a dictionary; moved to %s", p.c_str(), aside.c_str());
        // Without the move the write below would replace the bytes, so a failed move ends the
        // change with nothing stored.
        if (rename(p.c_str(), aside.c_str()) != 0) return false;
    }
    if (value) {
        values[key] = *value;
    } else if (!values.erase(key)) {
        // Removing an absent key writes nothing. The stamp is left alone: it still fits values
        // taken from the cache, while values read from disk are read once more on the next lookup.
        m_values = std::move(values);
        return true;
    }
    std::string error;
    bool ok = sdk::writePropertyListFileAtomically(p, values, &error);
    if (!ok) NSLog("NSUserDefaults: %s", error.c_str());
    // Cache what is on disk now: the new dictionary, or on failure the
    // old file, read again on the next lookup.
    if (ok)
        m_values = std::move(values);
    else
        m_values.clear();
    m_bCorrupt = false;
    // The write put a new file in place, so its stamp is taken now, under the lock; a cleared
    // stamp forces a read.
    if (ok)
        rememberStamp(p);
    else
        m_bHaveStamp = false;
    return ok;
}

// Only a nil value removes the key; false and 0 arrive boxed from the typed setters and are
// stored.
bool NSUserDefaults::setObjectForKey(const NSValue& value, const std::string& key) {
    return change(key, value.isNil() ? nullptr : &value);
}
bool NSUserDefaults::setIntegerForKey(int64_t v, const std::string& key) {
    return setObjectForKey(NSValue::numberWithInteger(v), key);
}
bool NSUserDefaults::setBoolForKey(bool v, const std::string& key) { return setObjectForKey(NSValue::numberWithBool(v), key); }
bool NSUserDefaults::setDoubleForKey(double v, const std::string& key) {
    return setObjectForKey(NSValue::numberWithDouble(v), key);
}
bool NSUserDefaults::setFloatForKey(float v, const std::string& key) { return setObjectForKey(NSValue::numberWithFloat(v), key); }
bool NSUserDefaults::removeObjectForKey(const std::string& key) { return change(key, nullptr); }

// Kept in memory and never written to the file; a later call replaces earlier values key by key.
void NSUserDefaults::registerDefaults(const NSDictionary& defaults) {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& kv : defaults) m_registered[kv.first] = kv.second;
}

bool NSUserDefaults::synchronize() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Dropping the stamp forces a read even when the file looks unchanged.
    m_bHaveStamp = false;
    return refresh();
}

NSDictionary NSUserDefaults::dictionaryRepresentation() {
    std::lock_guard<std::mutex> lock(m_mutex);
    refresh();
    // Starts from the registered values so that stored ones overwrite them.
    NSDictionary out = m_registered;
    for (const auto& kv : m_values) out[kv.first] = kv.second;
    return out;
}
