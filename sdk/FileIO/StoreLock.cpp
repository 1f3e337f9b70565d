/*
 * Locks a separate file beside the store, so replacing the store by a rename leaves the lock's own
 * file in place.
 */
#include "FileIO/StoreLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace sdk {

std::string storeLockPath(const std::string& storePath) { return storePath + ".lock"; }

StoreLock::StoreLock(const std::string& storePath, Kind kind) {
    m_fd = ::open(storeLockPath(storePath).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd < 0) return;
    int r;
    do {
        r = ::flock(m_fd, kind == Kind::Shared ? LOCK_SH : LOCK_EX);
    } while (r != 0 && errno == EINTR);
    if (r != 0) {
        ::close(m_fd);
        // After a failed flock, held() is false and the destructor has nothing to release.
        m_fd = -1;
    }
}

StoreLock::~StoreLock() {
    if (m_fd < 0) return;
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
}

}  // namespace sdk
