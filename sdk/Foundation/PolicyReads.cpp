/*
 * Gives package code its file reads, as a whole buffer or as a stdio stream. Both go through
 * openForReading, which turns the policy's answer into a descriptor or an errno value.
 */
#include "Foundation/PolicyReads.h"

#include "FileIO/AtomicWrite.h"
#include "Foundation/PathPolicy.h"

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace sdk {

bool isReadOnlyMode(const char* mode) {
    if (mode == nullptr || mode[0] != 'r') return false;
    for (const char* c = mode + 1; *c; ++c)
        if (*c != 'b' && *c != 't') return false;
    return true;
}

namespace {

// The descriptor of the file the policy lets be read, or -1 with errno.
int openForReading(const std::string& path) {
    const ReadableFile file = openReadable(path);
    if (file.fd >= 0) return file.fd;
    // EACCES is the last choice: neither a folder nor a system error explains the missing
    // descriptor, so the policy refused the path.
    errno = file.folder ? EISDIR : file.error != 0 ? file.error : EACCES;
    return -1;
}

}  // namespace

bool readReadableFile(const std::string& path, std::vector<uint8_t>& out, size_t maxBytes, int* errorNumber) {
    const int fd = openForReading(path);
    if (fd < 0) {
        out.clear();
        if (errorNumber) *errorNumber = errno;
        return false;
    }
    return readWholeDescriptor(fd, out, maxBytes, errorNumber);
}

FILE* openReadableStream(const std::string& path) {
    const int fd = openForReading(path);
    if (fd < 0) return nullptr;
    FILE* stream = ::fdopen(fd, "rb");
    if (stream == nullptr) {
        // A failed fdopen leaves the descriptor with us, and close may overwrite errno.
        const int err = errno;
        ::close(fd);
        errno = err;
    }
    return stream;
}

}  // namespace sdk
