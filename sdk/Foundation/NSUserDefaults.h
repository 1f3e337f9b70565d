#ifndef SDK_FOUNDATION_NSUSERDEFAULTS_H
#define SDK_FOUNDATION_NSUSERDEFAULTS_H

#include "Foundation/NSObject.h"
#include "Foundation/NSValue.h"

#include <mutex>
#include <string>
#include <sys/types.h>

// A defaults domain stored as a property list at
// <device root>/Library/Preferences/<domain>.plist, read as XML or binary
// and written as XML. Every change is a read-modify-write of the whole
// file under an advisory lock (flock on "<domain>.plist.lock") ending in
// an atomic rename, so processes that change different keys of one
// domain lose nothing. Reads look at the file again whenever it changed.
//
// Lookups go: the domain's file, then registered defaults, then the
// global keys "AppleLanguages" (NSLocale::preferredLanguages) and
// "AppleLocale".
class NSUserDefaults : public NSObject {
public:
    // The domain named by the main bundle's identifier.
    static NSUserDefaults* standardUserDefaults();
    static void resetStandardUserDefaults();

    // Made the platform way: (new NSUserDefaults())->initWithSuiteName(d).
    // A name that could leave the preferences folder is refused (null).
    NSUserDefaults* initWithSuiteName(const std::string& domain);

    NSValue objectForKey(const std::string& key);
    std::string stringForKey(const std::string& key);
    int64_t integerForKey(const std::string& key);
    bool boolForKey(const std::string& key);
    double doubleForKey(const std::string& key);
    float floatForKey(const std::string& key);
    NSArray arrayForKey(const std::string& key);
    NSDictionary dictionaryForKey(const std::string& key);
    std::vector<uint8_t> dataForKey(const std::string& key);

    // A nil value removes the key. Values with no property-list form are
    // refused with a log line. Returns whether the change is on disk.
    bool setObjectForKey(const NSValue& value, const std::string& key);
    bool setIntegerForKey(int64_t value, const std::string& key);
    bool setBoolForKey(bool value, const std::string& key);
    bool setDoubleForKey(double value, const std::string& key);
    bool setFloatForKey(float value, const std::string& key);
    bool removeObjectForKey(const std::string& key);

    void registerDefaults(const NSDictionary& defaults);
    // Changes are written at once; this re-reads the file.
    bool synchronize();
    // The domain's keys merged over the registered defaults.
    NSDictionary dictionaryRepresentation();

    const std::string& domain() const { return m_sDomain; }
    std::string path() const;
    static std::string pathForDomain(const std::string& domain);
    static bool isValidDomainName(const std::string& domain);

    const char* className() const override { return "NSUserDefaults"; }

private:
    bool refresh();
    bool isCacheCurrent(const std::string& path) const;
    void rememberStamp(const std::string& path);
    bool change(const std::string& key, const NSValue* value);

    mutable std::mutex m_mutex;
    std::string m_sDomain;
    NSDictionary m_values;
    NSDictionary m_registered;
    // What the cached values were read from.
    bool m_bHaveStamp = false;
    bool m_bCorrupt = false;  // the file read last was not a dictionary plist
    dev_t m_dev = 0;
    ino_t m_ino = 0;
    off_t m_size = 0;
    long long m_mtimeNs = 0;
};

#endif
