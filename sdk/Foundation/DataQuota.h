#ifndef SDK_FOUNDATION_DATAQUOTA_H
#define SDK_FOUNDATION_DATAQUOTA_H

// What the writable folder (a package's data folder while a package runs)
// may hold on disk: talvo.package_data_quota bytes of files (settings
// file; 64 MiB). Every writer that scripts reach asks before it writes.

#include <cstdint>
#include <string>

#include "Foundation/SDKSettingsLimit.h"

namespace sdk {

uint64_t writableQuota();
// The setting behind it (hosts and tests may set it in memory).
SettingsLimit& writableQuotaLimit();

// Bytes of the ordinary files below the writable folder now (links are
// not followed).
uint64_t writableFolderBytes();

// Whether a file of bytes bytes may be written at path, which replaces
// the file there (if any): true when the folder stays within its quota,
// else false with a log line naming the path.
bool writableRoomFor(const std::string& path, uint64_t bytes);

}  // namespace sdk

#endif
