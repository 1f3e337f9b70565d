#ifndef SDK_FILEIO_STORELOCK_H
#define SDK_FILEIO_STORELOCK_H

#include <string>

namespace sdk {

// The advisory lock file beside a store file (a defaults domain, the
// engine's user defaults): readers and writers of one store, in any
// process, take it around each read and each read-modify-write, so that
// no change is lost between two writers.
std::string storeLockPath(const std::string& storePath);

// Holds an flock on storeLockPath(storePath) for its life: shared for a
// read, exclusive for a read-modify-write. The lock file is made
// owner-only (0600) when missing. held() is false when the file could
// not be opened or locked (a signal does not count: the wait goes on).
class StoreLock {
public:
    enum class Kind { Shared, Exclusive };
    explicit StoreLock(const std::string& storePath, Kind kind = Kind::Exclusive);
    ~StoreLock();
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;
    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

}  // namespace sdk

#endif
