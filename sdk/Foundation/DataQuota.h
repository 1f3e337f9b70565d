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
// streams. It is measured on disk once, when it is first needed after the
// writable root was set (a package's start sets its own), with every C
// stream of the process flushed first so that nothing a stream still
// buffers is missed; from then on each writer keeps it: a whole file
// written counts what it replaced, a stream's open what it made or
// emptied, a stream's write what it adds. No writer walks the folder, so
// a write costs the same however many files the folder holds.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FileIO/AtomicWrite.h"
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

// Whether a file of bytes bytes may be made at path (an empty one a
// writer is about to make there, a lock file): true when the folder stays
// within its quota with it, counted as made; else false with a log line
// naming the path.
bool writableRoomFor(const std::string& path, uint64_t bytes);

// The most bytes a file written whole at path may hold within the quota,
// in *room (the old file at path and the new one both count until the
// rename, so the answer is the same for every path): for a writer whose
// size is known only once it is serialised, which stops there. False,
// with writeWritableFile's log line naming path, when not even an empty
// file fits.
bool writableRoomBefore(const std::string& path, uint64_t* room);

// A whole file of the writable folder written through the one atomic
// writer (FileIO/AtomicWrite.h): the new file beside the old one, then
// renamed over it. Refused, with a log line naming the path and nothing
// written, when the folder would pass its quota on the way (the old file
// and the new one both count until the rename). Once the new file is in
// place the count holds it instead of the old one, whatever the writer
// answered.
enum class WritableWrite { Written, OverQuota, Failed };
WritableWrite writeWritableFile(const std::string& path, const uint8_t* data, size_t length,
                                const AtomicWriteOptions& options, std::string* error = nullptr);

// Walks of the writable folder on disk since the process started, and
// what the count holds now, measured first when there is none (tests,
// benches: the count is what writableFolderBytes would measure).
uint64_t writableFolderWalks();
uint64_t writableFolderCount();

// Opens a script's stream at path of the writable folder with open(2)'s
// flags (what O_CREAT makes gets mode under the process's file-creation
// mask): the descriptor, or -1 with errno set. Refused with EDQUOT and a
// log line when the folder would pass its quota with it (a new file costs
// kEntryCost; emptying one gives back its bytes). The count takes what
// the open made or emptied, and nothing when it fails.
int writableStreamOpen(const std::string& path, int flags, unsigned mode);

// A write to an open stream grows the folder by bytes: true, and counted,
// when they fit the quota, else false (the stream's owner logs it).
bool writableStreamGrows(uint64_t bytes);

}  // namespace sdk

#endif
