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

// The whole file, or false when it cannot be read or is larger than
// maxBytes.
bool readWholeFile(const std::string& path, std::vector<uint8_t>& out, size_t maxBytes = size_t(1) << 30);

}  // namespace sdk

#endif
