#ifndef SDK_FOUNDATION_POLICYREADS_H
#define SDK_FOUNDATION_POLICYREADS_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The reads a package's files get, all over the path policy's one open
// (openReadable in PathPolicy.h): the file checked is the file read, and
// it is opened read-only whatever the caller asked for.
namespace sdk {

// Whether a C library mode only reads: "r" followed by nothing but the
// letters "b" and "t", which change nothing on this system. A mode that
// would write, create, truncate or append ("w", "a", "+", "x") or says
// anything else is not one.
bool isReadOnlyMode(const char* mode);

// The whole file when the policy lets it be read and it holds at most
// maxBytes; false else, with the system's error in errorNumber (when
// given): EACCES for a path the policy refuses, EISDIR for a folder,
// EINVAL for something else that is not an ordinary file, EFBIG for a
// file over maxBytes.
bool readReadableFile(const std::string& path, std::vector<uint8_t>& out, size_t maxBytes,
                      int* errorNumber = nullptr);

// A read-only stream over the file the policy opened; nullptr (errno set)
// when it is refused or cannot be opened.
FILE* openReadableStream(const std::string& path);

}  // namespace sdk

#endif
