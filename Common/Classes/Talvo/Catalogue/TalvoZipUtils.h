#ifndef TALVO_CATALOGUE_TALVOZIPUTILS_H
#define TALVO_CATALOGUE_TALVOZIPUTILS_H

#include <cstdint>
#include <string>
#include <vector>

#include "Foundation/SDKSettings.h"

namespace talvopapers {

// What an archive may hold. Archives come from the download servers, so
// every entry is checked before anything is written. The settings keys
// below may change the three numbers; their defaults are the settings
// table's.
struct UnzipLimits {
    static constexpr const char* kMaxEntriesKey = "catalogue.unzip_max_entries";
    static constexpr const char* kMaxBytesKey = "catalogue.unzip_max_bytes";
    static constexpr const char* kMaxRatioKey = "catalogue.unzip_max_ratio";

    size_t maxEntries = size_t(sdk::Settings::defaultWholeNumber(kMaxEntriesKey));
    uint64_t maxTotalBytes = sdk::Settings::defaultWholeNumber(kMaxBytesKey);
    // Uncompressed : compressed of one entry over 1 MiB, and of the whole
    // archive over 1 MiB, against its entries' compressed sizes and
    // against the archive file's own size.
    double maxRatio = sdk::Settings::defaultPositiveNumber(kMaxRatioKey);
    // The package the archive installs into the packages root that is the
    // destination, "" for none. Every entry asks the one owner function
    // (PackageOwner.h): what lies in the package's own places (its folders
    // by the layout, its configuration) lands there and is recorded as its
    // own (and taken out of any other record); what lies anywhere else
    // outside the shared folders is kept apart for it (".apart/<id>/…");
    // another package's folder or configuration, installed or not, or a
    // shared folder refuses the archive. With none, an archive unpacked in
    // the packages root may lay the shared scripts only.
    std::string ownerId;
    // The limits from the settings file (the keys above).
    static UnzipLimits fromSettings();
};

class TalvoZipUtils {
public:
    // Unpacks every entry into destination and logs "--------unzip
    // success" or "--------unzip <archive> failed". Entries that would
    // leave the destination (absolute names, "..", backslashes, control
    // characters) or reach what is not the installer's, symbolic links and other special entries, encrypted
    // entries, entries whose compressed data overlap and archives over the limits are refused, and with them the
    // whole archive: the entries are first unpacked into a staging folder
    // inside the destination and moved into place only when all of them
    // unpacked whole, so a refused or damaged archive changes nothing.
    static bool unzipFileToPath(const std::string& archive, const std::string& destination);
    static bool unzipFileToPath(const std::string& archive, const std::string& destination,
                                const UnzipLimits& limits, std::string* reason = nullptr);
};

}  // namespace talvopapers

#endif
