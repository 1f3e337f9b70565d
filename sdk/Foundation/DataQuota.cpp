#include "Foundation/DataQuota.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <system_error>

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

// The one count: what the folder at root holds, as of the last measure
// plus what the streams have added since.
struct Count {
    std::mutex mutex;
    bool valid = false;
    std::string root;
    uint64_t bytes = 0;
};

Count& count()
{
    static Count c;
    return c;
}

// The folder measured on disk, with what every stream of the process
// still buffers written out first (a script's stream may hold up to a
// block of the folder's bytes). Holds the count's lock.
uint64_t measureLocked(Count& c)
{
    std::fflush(nullptr);
    c.root = writableRoot();
    c.bytes = writableFolderBytes();
    c.valid = true;
    return c.bytes;
}

uint64_t saturatingAdd(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

// The folder as it holds while a file of bytes bytes is written beside
// the one at path and renamed over it, from a folder that holds held.
uint64_t bytesWhileWriting(uint64_t held, uint64_t bytes)
{
    return saturatingAdd(held, saturatingAdd(kEntryCost, bytes));
}

// The count, measured again when it is of another folder (the host moved
// the writable root) or there is none yet.
uint64_t currentLocked(Count& c)
{
    if (!c.valid || c.root != writableRoot()) measureLocked(c);
    return c.bytes;
}

// What the folder holds once the file written at path has replaced the
// old one (if any).
uint64_t bytesAfterReplacing(uint64_t during, const std::string& path)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return during;
    const uint64_t old = saturatingAdd(kEntryCost, uint64_t(st.st_size));
    return during - std::min(during, old);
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

// Counts a file of bytes bytes written at path over a folder that holds
// held: false when it passes the quota.
bool takeLocked(Count& c, uint64_t held, uint64_t quota, const std::string& path, uint64_t bytes)
{
    const uint64_t during = bytesWhileWriting(held, bytes);
    if (!withinQuota(during, quota, path)) return false;
    c.bytes = bytesAfterReplacing(during, path);
    return true;
}

}  // namespace

bool writableRoomFor(const std::string& path, uint64_t bytes)
{
    const uint64_t quota = writableQuota();
    Count& c = count();
    std::lock_guard<std::mutex> lock(c.mutex);
    return takeLocked(c, measureLocked(c), quota, path, bytes);
}

bool writableRoomBefore(const std::string& path, uint64_t* room)
{
    const uint64_t quota = writableQuota();
    Count& c = count();
    std::lock_guard<std::mutex> lock(c.mutex);
    const uint64_t during = bytesWhileWriting(measureLocked(c), 0);
    if (!withinQuota(during, quota, path)) return false;
    *room = quota - during;
    return true;
}

bool writableRoomTaken(const std::string& path, uint64_t bytes)
{
    const uint64_t quota = writableQuota();
    Count& c = count();
    std::lock_guard<std::mutex> lock(c.mutex);
    return takeLocked(c, currentLocked(c), quota, path, bytes);
}

bool writableStreamOpens(const std::string& path, bool truncates)
{
    const uint64_t quota = writableQuota();
    Count& c = count();
    std::lock_guard<std::mutex> lock(c.mutex);
    uint64_t after = measureLocked(c);
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) {
        after = saturatingAdd(after, kEntryCost);
    } else if (truncates && S_ISREG(st.st_mode)) {
        after -= std::min(after, uint64_t(st.st_size));
    }
    if (after > quota) {
        NSLog("DataQuota: refused to open %s for writing: the data folder would hold %llu bytes, over its quota of %llu",
              path.c_str(), static_cast<unsigned long long>(after), static_cast<unsigned long long>(quota));
        return false;
    }
    c.bytes = after;
    return true;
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
