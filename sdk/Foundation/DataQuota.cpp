#include "Foundation/DataQuota.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>

#include "Foundation/NSLog.h"
#include "Foundation/SDKPaths.h"
#include "Foundation/SDKSettingsLimit.h"

namespace sdk {

SettingsLimit& writableQuotaLimit()
{
    static SettingsLimit limit("talvo.package_data_quota");
    return limit;
}

uint64_t writableQuota() { return writableQuotaLimit().value(); }

namespace {
std::atomic<uint64_t> s_walks{0};
}  // namespace

uint64_t writableFolderWalks() { return s_walks.load(std::memory_order_relaxed); }

uint64_t writableFolderBytes()
{
    namespace fs = std::filesystem;
    s_walks.fetch_add(1, std::memory_order_relaxed);
    std::error_code ec;
    uint64_t total = 0;
    fs::recursive_directory_iterator it(writableRoot(), fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        total += kEntryCost;
        std::error_code sizeError;
        if (it->is_regular_file(sizeError) && !it->is_symlink(sizeError)) {
            const uintmax_t size = it->file_size(sizeError);
            if (!sizeError) total += size;
        }
    }
    return total;
}

namespace {

// The one count: what the folder at root holds, as of its measure when
// the root was last set, kept by the writers since.
struct Count {
    std::mutex mutex;
    bool valid = false;
    std::string root;
    unsigned long long generation = 0;
    uint64_t bytes = 0;
};

Count& count()
{
    static Count c;
    return c;
}

uint64_t saturatingAdd(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

// The count, measured on disk when there is none for the writable root as
// it was last set: with what every stream of the process still buffers
// written out first (a script's stream may hold up to a block of the
// folder's bytes). Holds the count's lock.
uint64_t currentLocked(Count& c)
{
    const unsigned long long generation = rootsGeneration();
    std::string root = writableRoot();
    if (!c.valid || c.generation != generation || c.root != root) {
        std::fflush(nullptr);
        c.root = std::move(root);
        c.generation = generation;
        c.bytes = writableFolderBytes();
        c.valid = true;
    }
    return c.bytes;
}

// What the entry at path costs the quota now: its contents and kEntryCost
// for a file, kEntryCost for anything else there, nothing when there is
// nothing (as writableFolderBytes counts it).
uint64_t costOf(const std::string& path)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return 0;
    return S_ISREG(st.st_mode) ? saturatingAdd(kEntryCost, uint64_t(st.st_size)) : kEntryCost;
}

// Whether the folder may hold during bytes while the file at path is
// written; else false and the log line.
bool withinQuota(uint64_t during, uint64_t quota, const std::string& path)
{
    if (during <= quota) return true;
    NSLog("DataQuota: refused to write %s: the data folder would hold %llu bytes, over its quota of %llu",
          path.c_str(), static_cast<unsigned long long>(during), static_cast<unsigned long long>(quota));
    return false;
}

// The count once the entry that cost before costs after.
uint64_t replaced(uint64_t held, uint64_t before, uint64_t after)
{
    return saturatingAdd(held - std::min(held, before), after);
}

}  // namespace

bool writableRoomFor(const std::string& path, uint64_t bytes)
{
    const uint64_t quota = writableQuota();
    Count& c = count();
    std::lock_guard<std::mutex> lock(c.mutex);
    const uint64_t held = currentLocked(c);
    const uint64_t after = replaced(held, costOf(path), saturatingAdd(kEntryCost, bytes));
    if (!withinQuota(std::max(held, after), quota, path)) return false;
    c.bytes = after;
    return true;
}

bool writableRoomBefore(const std::string& path, uint64_t* room)
{
    const uint64_t quota = writableQuota();
    Count& c = count();
    std::lock_guard<std::mutex> lock(c.mutex);
    const uint64_t during = saturatingAdd(currentLocked(c), kEntryCost);
    if (!withinQuota(during, quota, path)) return false;
    *room = quota - during;
    return true;
}

WritableWrite writeWritableFile(const std::string& path, const uint8_t* data, size_t length,
                                const AtomicWriteOptions& options, std::string* error)
{
    const uint64_t quota = writableQuota();
    Count& c = count();
    std::lock_guard<std::mutex> lock(c.mutex);
    const uint64_t held = currentLocked(c);
    const uint64_t written = saturatingAdd(kEntryCost, length);
    if (!withinQuota(saturatingAdd(held, written), quota, path)) return WritableWrite::OverQuota;
    const uint64_t before = costOf(path);
    bool inPlace = false;
    const bool ok = writeFileAtomically(path, data, length, options, error, &inPlace);
    if (inPlace) c.bytes = replaced(held, before, written);
    return ok ? WritableWrite::Written : WritableWrite::Failed;
}

int writableStreamOpen(const std::string& path, int flags, unsigned mode)
{
    const uint64_t quota = writableQuota();
    Count& c = count();
    std::lock_guard<std::mutex> lock(c.mutex);
    const uint64_t held = currentLocked(c);
    // A file emptied here may have bytes another stream still buffers,
    // which the count already holds: they are on disk before its size is
    // taken, or its emptying would give them back too.
    if (flags & O_TRUNC) std::fflush(nullptr);
    struct stat st;
    const bool exists = lstat(path.c_str(), &st) == 0;
    const uint64_t before = !exists ? 0 : S_ISREG(st.st_mode) ? saturatingAdd(kEntryCost, uint64_t(st.st_size)) : kEntryCost;
    uint64_t expected = before;
    if (!exists && (flags & O_CREAT)) expected = kEntryCost;
    else if (exists && S_ISREG(st.st_mode) && (flags & O_TRUNC)) expected = kEntryCost;
    const uint64_t after = replaced(held, before, expected);
    if (after > quota) {
        NSLog("DataQuota: refused to open %s for writing: the data folder would hold %llu bytes, over its quota of %llu",
              path.c_str(), static_cast<unsigned long long>(after), static_cast<unsigned long long>(quota));
        errno = EDQUOT;
        return -1;
    }
    const int fd = ::open(path.c_str(), flags, mode_t(mode));
    if (fd < 0) return -1;
    // What the open really made or emptied.
    struct stat opened;
    if (fstat(fd, &opened) == 0)
        c.bytes = replaced(held, before, S_ISREG(opened.st_mode) ? saturatingAdd(kEntryCost, uint64_t(opened.st_size))
                                                                  : kEntryCost);
    else
        c.bytes = after;
    return fd;
}

uint64_t writableFolderCount()
{
    Count& c = count();
    std::lock_guard<std::mutex> lock(c.mutex);
    return currentLocked(c);
}

bool writableStreamGrows(uint64_t bytes)
{
    const uint64_t quota = writableQuota();
    Count& c = count();
    std::lock_guard<std::mutex> lock(c.mutex);
    const uint64_t after = saturatingAdd(currentLocked(c), bytes);
    if (after > quota) return false;
    c.bytes = after;
    return true;
}

}  // namespace sdk
