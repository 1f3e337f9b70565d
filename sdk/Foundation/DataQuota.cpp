#include "Foundation/DataQuota.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "Foundation/NSLog.h"
#include "Foundation/SDKPaths.h"
#include "Foundation/SDKSettingsLimit.h"

namespace sdk {

SettingsLimit& writableQuotaLimit()
{
    static SettingsLimit limit("talvo.package_data_quota", uint64_t(64) << 20);
    return limit;
}

uint64_t writableQuota() { return writableQuotaLimit().value(); }

uint64_t writableFolderBytes()
{
    namespace fs = std::filesystem;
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

// What the folder holds less the file at path, which a write replaces.
uint64_t bytesBeside(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    uint64_t replaced = 0;
    const fs::file_status status = fs::symlink_status(path, ec);
    if (!ec && fs::is_regular_file(status)) {
        const uintmax_t size = fs::file_size(path, ec);
        replaced = kEntryCost + (ec ? 0 : size);
    }
    const uint64_t used = writableFolderBytes();
    return used - std::min(used, replaced);
}

}  // namespace

bool writableRoomFor(const std::string& path, uint64_t bytes)
{
    const uint64_t quota = writableQuota();
    const uint64_t beside = bytesBeside(path);
    const uint64_t after = beside + kEntryCost + std::min(bytes, UINT64_MAX - beside - kEntryCost);
    if (after <= quota) return true;
    NSLog("DataQuota: refused to write %s: the data folder would hold %llu bytes, over its quota of %llu",
          path.c_str(), static_cast<unsigned long long>(after), static_cast<unsigned long long>(quota));
    return false;
}

uint64_t writableRoomLeft(const std::string& path)
{
    const uint64_t quota = writableQuota();
    const uint64_t taken = bytesBeside(path) + kEntryCost;
    return taken >= quota ? 0 : quota - taken;
}

}  // namespace sdk
