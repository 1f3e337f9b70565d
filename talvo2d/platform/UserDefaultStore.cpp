#include "platform/UserDefaultStore.h"

#include "platform/CCCommon.h"

#include "FileIO/AtomicWrite.h"
#include "FileIO/StoreLock.h"
#include "Foundation/DataQuota.h"
#include "Foundation/PathPolicy.h"
#include "Foundation/PolicyReads.h"
#include "Foundation/SDKPaths.h"
#include "Foundation/SDKSettingsLimit.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

NS_CC_BEGIN

namespace {

// Settings files stay small; anything larger is not ours.
constexpr size_t kMaxStoreBytes = size_t(8) << 20;

// Scripts choose what they store. A value or a file past these is
// refused at the write, so the file always reads back and no stored key
// is lost to one oversized value.
sdk::SettingsLimit& valueLimit() {
    static sdk::SettingsLimit limit("talvo2d.user_default_value_limit");
    return limit;
}

sdk::SettingsLimit& storeLimit() {
    static sdk::SettingsLimit limit("talvo2d.user_default_store_limit");
    return limit;
}

// What the value costs in the file, near enough: its text and data
// bytes plus a little for each element.
uint64_t storedBytes(const sdk::PlistValue& v) {
    uint64_t bytes = 32 + v.string.size();
    for (const auto& entry : v.entries) bytes += entry.first.size() + storedBytes(entry.second);
    for (const auto& item : v.items) bytes += storedBytes(item);
    return bytes;
}

// The read limit never falls below what a write may leave behind.
size_t readLimit() {
    const uint64_t store = storeLimit().value();
    return store > kMaxStoreBytes ? size_t(store) : kMaxStoreBytes;
}

// A store kept in the writable folder (a package's data folder: the
// store of CCUserDefault) counts against its quota, lock file included.
bool inWritableFolder(const std::string& path) {
    return sdk::isInsideFolder(sdk::normalisePath(path), sdk::normalisePath(sdk::writableRoot()));
}

// Whether the store may be read and written where it lies: a store in
// the writable folder only while the path policy gives that folder to
// the package (a data folder that is a link is no folder of its own).
bool usable(const std::string& path) { return !inWritableFolder(path) || !sdk::writablePath(path).empty(); }

bool roomForLock(const std::string& path) {
    struct stat st;
    const std::string lock = sdk::storeLockPath(path);
    return !inWritableFolder(path) || ::lstat(lock.c_str(), &st) == 0 || sdk::writableRoomFor(lock, 0);
}

}  // namespace

UserDefaultStore::UserDefaultStore(const std::string& path)
    : m_sPath(path), m_values(sdk::PlistValue::makeDictionary()), m_bHaveStamp(false), m_nStampMtimeNs(0),
      m_nStampSize(0), m_nStampInode(0) {}

bool UserDefaultStore::readFile(sdk::PlistValue& out) {
    sdk::PlistValue value;
    // The store is read as the package's other files are, through the path
    // policy (the writable folder is one of its roots).
    std::vector<uint8_t> bytes;
    if (!sdk::readReadableFile(m_sPath, bytes, readLimit()) ||
        !sdk::parsePropertyList(bytes.data(), bytes.size(), value) || value.kind != sdk::PlistValue::Kind::Dictionary) {
        return false;
    }
    out = std::move(value);
    return true;
}

bool UserDefaultStore::loadIfChanged() {
    struct stat st;
    if (::stat(m_sPath.c_str(), &st) != 0) {
        // No file yet: nothing stored.
        m_values = sdk::PlistValue::makeDictionary();
        m_bHaveStamp = false;
        return true;
    }
    long long mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    if (m_bHaveStamp && mtimeNs == m_nStampMtimeNs && static_cast<long long>(st.st_size) == m_nStampSize &&
        static_cast<unsigned long long>(st.st_ino) == m_nStampInode) {
        return true;
    }
    // The file changed: read only from a folder the package may use.
    if (!usable(m_sPath)) {
        m_values = sdk::PlistValue::makeDictionary();
        m_bHaveStamp = false;
        return true;
    }
    sdk::PlistValue value;
    if (!readFile(value)) {
        CCLog("CCUserDefault: the settings file %s is not a property-list dictionary; ignoring it", m_sPath.c_str());
        m_values = sdk::PlistValue::makeDictionary();
        m_bHaveStamp = false;
        return false;
    }
    m_values = std::move(value);
    m_bHaveStamp = true;
    m_nStampMtimeNs = mtimeNs;
    m_nStampSize = static_cast<long long>(st.st_size);
    m_nStampInode = static_cast<unsigned long long>(st.st_ino);
    return true;
}

void UserDefaultStore::reload() {
    m_bHaveStamp = false;
    loadIfChanged();
}

const sdk::PlistValue* UserDefaultStore::find(const std::string& key) {
    loadIfChanged();
    return m_values.find(key);
}

bool UserDefaultStore::set(const std::string& key, const sdk::PlistValue& value) {
    const uint64_t valueBytes = storedBytes(value) + key.size();
    if (valueBytes > valueLimit().value()) {
        CCLog("CCUserDefault: refused to store %s: the value is %llu bytes, over the limit of %llu", key.c_str(),
              static_cast<unsigned long long>(valueBytes), static_cast<unsigned long long>(valueLimit().value()));
        return false;
    }
    if (!usable(m_sPath)) {
        CCLog("CCUserDefault: refused to store %s: the data folder is not the package's own", key.c_str());
        return false;
    }
    if (!roomForLock(m_sPath)) {
        CCLog("CCUserDefault: refused to store %s: the data folder is at its quota", key.c_str());
        return false;
    }
    sdk::StoreLock lock(m_sPath);
    m_bHaveStamp = false;
    if (!loadIfChanged()) {
        // An unreadable file is kept aside rather than overwritten with
        // what little this change knows.
        std::string aside = m_sPath + ".unreadable";
        ::rename(m_sPath.c_str(), aside.c_str());
        CCLog("CCUserDefault: kept the unreadable settings file as %s", aside.c_str());
    }
    bool replaced = false;
    for (auto& entry : m_values.entries) {
        if (entry.first == key) {
            entry.second = value;
            replaced = true;
            break;
        }
    }
    if (!replaced) m_values.entries.emplace_back(key, value);
    std::string xml;
    if (!sdk::serializePropertyListXML(m_values, xml)) {
        CCLog("CCUserDefault: could not write the settings file %s", m_sPath.c_str());
        m_bHaveStamp = false;  // the file still holds what was stored
        return false;
    }
    if (xml.size() > storeLimit().value()) {
        CCLog("CCUserDefault: refused to store %s: the settings file would be %zu bytes, over the limit of %llu",
              key.c_str(), xml.size(), static_cast<unsigned long long>(storeLimit().value()));
        m_bHaveStamp = false;
        return false;
    }
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(xml.data());
    sdk::WritableWrite written = sdk::WritableWrite::Failed;
    if (inWritableFolder(m_sPath)) {
        // In the data folder the write keeps its quota's count.
        written = sdk::writeWritableFile(m_sPath, bytes, xml.size(), sdk::AtomicWriteOptions{});
    } else if (sdk::writeFileAtomically(m_sPath, bytes, xml.size())) {
        written = sdk::WritableWrite::Written;
    }
    if (written == sdk::WritableWrite::OverQuota) {
        CCLog("CCUserDefault: refused to store %s: the data folder's quota leaves no room for it", key.c_str());
        m_bHaveStamp = false;
        return false;
    }
    if (written == sdk::WritableWrite::Failed) {
        CCLog("CCUserDefault: could not write the settings file %s", m_sPath.c_str());
        m_bHaveStamp = false;
        return false;
    }
    m_bHaveStamp = false;  // read our own write back on the next lookup
    return true;
}

NS_CC_END
