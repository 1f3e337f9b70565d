#ifndef SDK_FOUNDATION_DATAQUOTA_H
#define SDK_FOUNDATION_DATAQUOTA_H

// What the writable folder (a package's data folder while a package runs)
// may hold on disk: talvo.package_data_quota bytes of files (settings
// file; 64 MiB). Every file and folder costs kEntryCost bytes beyond its
// contents, so that empty files are not free. Every writer that scripts
// reach asks before it writes.

#include <cstdint>
#include <string>

#include "Foundation/SDKSettingsLimit.h"

namespace sdk {

// What one file or folder of the writable folder costs beyond its
// contents (a block of the disk and its folder entry).
inline constexpr uint64_t kEntryCost = 4096;

uint64_t writableQuota();
// The setting behind it (hosts and tests may set it in memory).
SettingsLimit& writableQuotaLimit();

// Bytes the writable folder holds now, as the quota counts them: the
// contents of its ordinary files and kEntryCost for every file, folder or
// link below it (links are not followed).
uint64_t writableFolderBytes();

// Whether a file of bytes bytes may be written at path, which replaces
// the file there (if any): true when the folder stays within its quota,
// else false with a log line naming the path.
bool writableRoomFor(const std::string& path, uint64_t bytes);

// The most bytes a file written at path may hold within the quota (the
// file there, if any, replaced); 0 when no byte more fits (whether an
// empty file does, writableRoomFor(path, 0) says).
uint64_t writableRoomLeft(const std::string& path);

}  // namespace sdk

#endif
