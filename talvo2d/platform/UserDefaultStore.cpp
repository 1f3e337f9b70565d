#include "platform/UserDefaultStore.h"

#include "platform/CCCommon.h"

#include "FileIO/AtomicWrite.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

NS_CC_BEGIN

namespace {

// Settings files stay small; anything larger is not ours.
constexpr size_t kMaxStoreBytes = size_t(8) << 20;

// Holds the advisory lock beside the store for one read-modify-write.
class StoreLock {
public:
    explicit StoreLock(const std::string& path) : m_fd(::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        if (m_fd >= 0) ::flock(m_fd, LOCK_EX);
    }
    ~StoreLock() {
        if (m_fd >= 0) {
            ::flock(m_fd, LOCK_UN);
            ::close(m_fd);
        }
    }

private:
    int m_fd;
};

}  // namespace

UserDefaultStore::UserDefaultStore(const std::string& path)
    : m_sPath(path), m_values(sdk::PlistValue::makeDictionary()), m_bHaveStamp(false), m_nStampMtimeNs(0),
      m_nStampSize(0), m_nStampInode(0) {}

bool UserDefaultStore::readFile(sdk::PlistValue& out) {
    sdk::PlistValue value;
    if (!sdk::readPropertyListFile(m_sPath, value, kMaxStoreBytes) || value.kind != sdk::PlistValue::Kind::Dictionary) {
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
    StoreLock lock(m_sPath);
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
    if (!sdk::writePropertyListFile(m_sPath, m_values)) {
        CCLog("CCUserDefault: could not write the settings file %s", m_sPath.c_str());
        m_bHaveStamp = false;
        return false;
    }
    m_bHaveStamp = false;  // read our own write back on the next lookup
    return true;
}

NS_CC_END
