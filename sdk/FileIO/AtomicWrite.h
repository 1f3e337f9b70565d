#ifndef SDK_FILEIO_ATOMICWRITE_H
#define SDK_FILEIO_ATOMICWRITE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sdk {

// The one way the tree writes a file. The bytes go to a temporary file
// of a unique name beside path, which is then renamed over path, so a
// reader sees the old file or the new one, never a part, and two writers
// (threads of one process included) never share a temporary. A replaced
// file keeps its mode; a new one gets the usual mode under the process's
// file-creation mask.
struct AtomicWriteOptions {
    // Flushes the data to disk before the rename and the folder's entry
    // after it, so the new file survives a power cut (slow: for files
    // that must, not for every frame or defaults change).
    bool durable = true;
    // The file ends up readable and writable by its owner only, whatever
    // mode a replaced file had (keys, logins).
    bool ownerOnly = false;
};

// Returns whether the new file is in place (and, when durable, flushed);
// on failure error (when given) says what went wrong. inPlace (when
// given) says whether the new file replaced the old one, which a durable
// write that fails after the rename has done: for whoever keeps count of
// what the folder holds.
bool writeFileAtomically(const std::string& path, const uint8_t* data, size_t length,
                         const AtomicWriteOptions& options, std::string* error = nullptr, bool* inPlace = nullptr);

// Durable.
bool writeFileAtomically(const std::string& path, const uint8_t* data, size_t length);

// durable says whether the data and the folder are flushed to disk.
bool writeFileAtomically(const std::string& path, const uint8_t* data, size_t length, bool durable,
                         std::string* error);

// Any bytes held in a string; not durable unless asked.
bool writeFileAtomically(const std::string& path, const std::string& bytes, std::string* error = nullptr,
                         bool durable = false);

// The whole file, or false when it cannot be read or is larger than
// maxBytes.
bool readWholeFile(const std::string& path, std::vector<uint8_t>& out, size_t maxBytes = size_t(1) << 30);

// The same; on failure errorNumber (when given) holds the system error:
// EFBIG for a file larger than maxBytes, EISDIR or EINVAL for something
// that is not an ordinary file. The open never waits (a FIFO without a
// writer is refused at once, as EINVAL), and only an ordinary file is
// read.
bool readWholeFile(const std::string& path, std::vector<uint8_t>& out, size_t maxBytes, int* errorNumber);

// The same over a file already open for reading (one the path policy
// opened, say); the descriptor is closed whatever the answer.
bool readWholeDescriptor(int fd, std::vector<uint8_t>& out, size_t maxBytes, int* errorNumber);

}  // namespace sdk

#endif
