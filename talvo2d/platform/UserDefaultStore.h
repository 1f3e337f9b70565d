#ifndef TALVO2D_PLATFORM_USERDEFAULTSTORE_H
#define TALVO2D_PLATFORM_USERDEFAULTSTORE_H

#include "platform/CCPlatformMacros.h"

#include "Foundation/PropertyList.h"

#include <string>

NS_CC_BEGIN

// The engine's own settings file: a property-list dictionary in the
// engine's writable folder. Scripts reach every key of it, so it is never
// the host process's defaults (those hold the catalogue login).
//
// Each change re-reads the file under an advisory lock and replaces it
// atomically, so two processes changing different keys lose nothing and
// a crash leaves the old file or the new one. Reads look at the file
// again whenever it changed on disk.
class CC_DLL UserDefaultStore {
public:
    explicit UserDefaultStore(const std::string& path);

    // The value stored under key, or null when there is none.
    const sdk::PlistValue* find(const std::string& key);
    // Stores value under key; false when the file could not be written
    // (logged).
    bool set(const std::string& key, const sdk::PlistValue& value);
    // Reads the file again.
    void reload();

    const std::string& path() const { return m_sPath; }

private:
    bool loadIfChanged();
    bool readFile(sdk::PlistValue& out);

    std::string m_sPath;
    sdk::PlistValue m_values;
    bool m_bHaveStamp;
    long long m_nStampMtimeNs;
    long long m_nStampSize;
    unsigned long long m_nStampInode;
};

NS_CC_END

#endif
