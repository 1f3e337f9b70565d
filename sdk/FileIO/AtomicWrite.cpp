#include "FileIO/AtomicWrite.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sdk {

namespace {

// The mode a replaced file keeps, or the one a new file gets under the
// process's file-creation mask (read without changing it, which calling
// umask() would do for every thread at once).
mode_t modeForWrite(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 07777;
    mode_t mask = 022;
    if (FILE* f = std::fopen("/proc/self/status", "re")) {
        char line[128];
        unsigned value = 0;
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "Umask: %o", &value) == 1) {
                mask = mode_t(value);
                break;
            }
        std::fclose(f);
    }
    return 0666 & ~mask;
}

// The folder part of path ("." for a bare name).
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Flushes the folder's entries, so a rename into it is on disk.
int syncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int err = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return err;
}

}  // namespace

bool writeFileAtomically(const std::string& path, const uint8_t* data, size_t length,
                         const AtomicWriteOptions& options, std::string* error, bool* inPlace) {
    if (inPlace) *inPlace = false;
    auto fail = [&](const std::string& what, int err) {
        if (error) *error = what + ": " + std::strerror(err);
        return false;
    };
    if (path.empty() || (data == nullptr && length > 0)) return fail("cannot write " + path, EINVAL);
    // A unique name per write, so two writers of the same file (threads of
    // one process included) never share a temporary file.
    std::string tmp = path + ".tmp-XXXXXX";
    std::vector<char> name(tmp.begin(), tmp.end());
    name.push_back('\0');
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return fail("cannot create " + tmp, errno);
    size_t done = 0;
    int err = 0;
    while (done < length) {
        ssize_t w = ::write(fd, data + done, length - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            err = w < 0 ? errno : EIO;
            break;
        }
        done += size_t(w);
    }
    if (!err && options.durable && ::fsync(fd) != 0) err = errno;
    // mkstemp makes the file owner-only: a replaced file keeps its mode (an
    // owner-only file stays so), a new one gets the usual mode.
    if (!err && !options.ownerOnly && ::fchmod(fd, modeForWrite(path)) != 0) err = errno;
    if (::close(fd) != 0 && !err) err = errno;
    if (!err && std::rename(name.data(), path.c_str()) != 0) err = errno;
    if (err) {
        ::unlink(name.data());
        return fail("cannot write " + path, err);
    }
    if (inPlace) *inPlace = true;
    // The rename is on disk only once the folder is.
    if (options.durable && (err = syncFolder(folderOf(path))) != 0)
        return fail("cannot flush the folder of " + path, err);
    return true;
}

bool writeFileAtomically(const std::string& path, const uint8_t* data, size_t length) {
    return writeFileAtomically(path, data, length, AtomicWriteOptions{}, nullptr);
}

bool writeFileAtomically(const std::string& path, const uint8_t* data, size_t length, bool durable,
                         std::string* error) {
    AtomicWriteOptions options;
    options.durable = durable;
    return writeFileAtomically(path, data, length, options, error);
}

bool writeFileAtomically(const std::string& path, const std::string& bytes, std::string* error, bool durable) {
    return writeFileAtomically(path, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), durable, error);
}

bool readWholeFile(const std::string& path, std::vector<uint8_t>& out, size_t maxBytes) {
    return readWholeFile(path, out, maxBytes, nullptr);
}

bool readWholeFile(const std::string& path, std::vector<uint8_t>& out, size_t maxBytes, int* errorNumber) {
    // Opened without waiting: a FIFO put where a file was expected would
    // otherwise hold the open (and the program's start) until a writer
    // comes. Its kind is then checked on the descriptor; for an ordinary
    // file the flag changes nothing.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        out.clear();
        if (errorNumber) *errorNumber = errno;
        return false;
    }
    return readWholeDescriptor(fd, out, maxBytes, errorNumber);
}

bool readWholeDescriptor(int fd, std::vector<uint8_t>& out, size_t maxBytes, int* errorNumber) {
    out.clear();
    auto fail = [&](int err) {
        if (errorNumber) *errorNumber = err;
        out.clear();
        return false;
    };
    struct stat st;
    int err = 0;
    if (::fstat(fd, &st) != 0) err = errno;
    // Devices and pipes can be endless; only ordinary files are read.
    else if (!S_ISREG(st.st_mode)) err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    else if (size_t(st.st_size) > maxBytes) err = EFBIG;
    if (err) {
        ::close(fd);
        return fail(err);
    }
    out.resize(size_t(st.st_size));
    size_t done = 0;
    while (done < out.size()) {
        ssize_t r = ::read(fd, out.data() + done, out.size() - done);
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

}  // namespace sdk
