#ifndef SDK_FOUNDATION_DATAQUOTA_H
#define SDK_FOUNDATION_DATAQUOTA_H

// What the writable folder (a package's data folder while a package runs)
// may hold on disk: talvo.package_data_quota bytes of files (settings
// file; 64 MiB). Every file and folder costs kEntryCost bytes beyond its
// contents, so that empty files are not free.
//
// There is one count of what the folder holds, and every writer that
// scripts reach asks it before it writes: the engine's writers of whole
// files (property lists, user defaults, images) and the scripts' io
// streams. It is measured on disk whenever a writer starts (a whole file,
// a stream opened), with every C stream of the process flushed first so
// that nothing a stream still buffers is missed, and then kept up by what
// each stream write adds, so that a stream write walks no folder.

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
// the file there (if any) by a new one written beside it and renamed over
// it: true when the folder stays within its quota all along (the old file
// and the new one both count until the rename), else false with a log
// line naming the path. A yes is counted as written.
bool writableRoomFor(const std::string& path, uint64_t bytes);

// A whole-file write whose size is known only once it is serialised, in
// two steps that walk the folder once between them. First: the folder is
// measured and *room set to the most bytes the file may hold within the
// quota (the old file at path and the new one both count until the
// rename, so the answer is the same for every path); false, with
// writableRoomFor's log line naming path, when not even an empty file
// fits. Then writableRoomTaken(path, bytes) counts the file as written,
// from that measure and what streams added since, without a walk.
bool writableRoomBefore(const std::string& path, uint64_t* room);
bool writableRoomTaken(const std::string& path, uint64_t bytes);

// Walks of the writable folder on disk since the process started
// (tests, benches).
uint64_t writableFolderWalks();

// A stream is about to be opened for writing at path (truncates: its
// mode empties the file): true when the folder stays within its quota
// with it (a new file costs kEntryCost), else false with a log line.
// The count starts again from the disk.
bool writableStreamOpens(const std::string& path, bool truncates);

// A write to an open stream grows the folder by bytes: true, and counted,
// when they fit the quota, else false (the stream's owner logs it).
bool writableStreamGrows(uint64_t bytes);

}  // namespace sdk

#endif
