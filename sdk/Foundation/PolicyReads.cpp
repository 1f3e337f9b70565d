#include "Foundation/PolicyReads.h"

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
    errno = file.folder ? EISDIR : file.error != 0 ? file.error : EACCES;
    return -1;
}

}  // namespace

bool readReadableFile(const std::string& path, std::vector<uint8_t>& out, size_t maxBytes, int* errorNumber) {
    out.clear();
    auto fail = [&](int err) {
        if (errorNumber) *errorNumber = err;
        out.clear();
        return false;
    };
    const int fd = openForReading(path);
    if (fd < 0) return fail(errno);
    struct stat st;
    int err = 0;
    if (::fstat(fd, &st) != 0) err = errno;
    else if (size_t(st.st_size) > maxBytes) err = EFBIG;
    if (err) {
        ::close(fd);
        return fail(err);
    }
    out.resize(size_t(st.st_size));
    size_t done = 0;
    while (done < out.size()) {
        const ssize_t r = ::read(fd, out.data() + done, out.size() - done);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            err = errno;
            break;
        }
        if (r == 0) break;
        done += size_t(r);
    }
    ::close(fd);
    // A read error is a failure, not a shorter file.
    if (err) return fail(err);
    out.resize(done);
    return true;
}

FILE* openReadableStream(const std::string& path) {
    const int fd = openForReading(path);
    if (fd < 0) return nullptr;
    FILE* stream = ::fdopen(fd, "rb");
    if (stream == nullptr) {
        const int err = errno;
        ::close(fd);
        errno = err;
    }
    return stream;
}

}  // namespace sdk
