#ifndef TALVO2D_SUPPORT_USER_DEFAULT_CCUSERDEFAULT_H
#define TALVO2D_SUPPORT_USER_DEFAULT_CCUSERDEFAULT_H

#include "platform/CCPlatformMacros.h"

#include <string>

NS_CC_BEGIN

// The engine's persistent key-value settings for scripts and engine code.
//
// Values live in a store of the engine's own (a property-list file in the
// engine's writable folder, see UserDefaultStore), not in the host
// process's defaults: package scripts reach every operation here, and the
// application's defaults hold the catalogue login.
//
// An older store kept the same keys in "UserDefault.xml" in the caches
// folder, one file that every package shares. A read of a key the store
// does not hold yet looks there and copies what it finds into the store;
// that file is only ever read, never written nor removed.
class CC_DLL CCUserDefault {
public:
    ~CCUserDefault();

    bool getBoolForKey(const char* pKey);
    bool getBoolForKey(const char* pKey, bool defaultValue);
    int getIntegerForKey(const char* pKey);
    int getIntegerForKey(const char* pKey, int defaultValue);
    float getFloatForKey(const char* pKey);
    float getFloatForKey(const char* pKey, float defaultValue);
    double getDoubleForKey(const char* pKey);
    double getDoubleForKey(const char* pKey, double defaultValue);
    std::string getStringForKey(const char* pKey);
    std::string getStringForKey(const char* pKey, const std::string& defaultValue);

    void setBoolForKey(const char* pKey, bool value);
    void setIntegerForKey(const char* pKey, int value);
    void setFloatForKey(const char* pKey, float value);
    void setDoubleForKey(const char* pKey, double value);
    void setStringForKey(const char* pKey, const std::string& value);

    // Changes are on disk when their setter returns; this reads the
    // store again (other processes may have changed it).
    void flush();

    static CCUserDefault* sharedUserDefault();
    static void purgeSharedUserDefault();
    static const std::string& getXMLFilePath();
    static bool isXMLFileExist();
    static bool createXMLFile();

    // Where the engine's own store lives (in the writable folder).
    static std::string getStoreFilePath();

private:
    CCUserDefault();
    static void initXMLFilePath();

    static CCUserDefault* m_spUserDefault;
    static std::string m_sFilePath;
    static bool m_sbIsFilePathInitialized;
};

NS_CC_END

#endif
