#ifndef SDK_FILEIO_ATOMICWRITE_H
#define SDK_FILEIO_ATOMICWRITE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sdk {

// Writes to a temporary file beside path, flushes it and renames it over
// path, so a reader sees the old file or the new one, never a part.
// Returns whether the new file is in place.
bool writeFileAtomically(const std::string& path, const uint8_t* data, size_t length);

// The same; durable says whether the data is flushed to disk before the
// rename (slow; for files that must survive a power cut). On failure
// error (when given) says what went wrong.
bool writeFileAtomically(const std::string& path, const uint8_t* data, size_t length, bool durable,
                         std::string* error);

// The whole file, or false when it cannot be read or is larger than
// maxBytes.
bool readWholeFile(const std::string& path, std::vector<uint8_t>& out, size_t maxBytes = size_t(1) << 30);

// The same; on failure errorNumber (when given) holds the system error:
// EFBIG for a file larger than maxBytes, EISDIR or EINVAL for something
// that is not an ordinary file.
bool readWholeFile(const std::string& path, std::vector<uint8_t>& out, size_t maxBytes, int* errorNumber);

}  // namespace sdk

#endif
