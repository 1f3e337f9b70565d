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
    // Uncompressed : compressed of one entry (entries under 1 MiB are not held to it).
    double maxRatio = sdk::Settings::defaultPositiveNumber(kMaxRatioKey);
    // Top folders of the destination an archive may not write into.
    std::vector<std::string> refusedTopFolders;
    // The package the archive installs, "" for none. With one, an entry
    // may not be another id's configuration, lie below a file or folder
    // named by another id (installed or not), replace a file another
    // package owns or lie beside another package's recorded files; what
    // lies below its own id's folder is its own whatever another archive
    // recorded there, and the files unpacked are recorded as its own (and
    // taken out of any other record).
    std::string ownerId;
    // The limits from the settings file (the keys above).
    static UnzipLimits fromSettings();
};

class TalvoZipUtils {
public:
    // Unpacks every entry into destination and logs "--------unzip
    // success" or "--------unzip <archive> failed". Entries that would
    // leave the destination (absolute names, "..", backslashes, control
    // characters), symbolic links and other special entries, encrypted
    // entries and archives over the limits are refused, and with them the
    // whole archive: the entries are first unpacked into a staging folder
    // inside the destination and moved into place only when all of them
    // unpacked whole, so a refused or damaged archive changes nothing.
    static bool unzipFileToPath(const std::string& archive, const std::string& destination);
    static bool unzipFileToPath(const std::string& archive, const std::string& destination,
                                const UnzipLimits& limits, std::string* reason = nullptr);
};

}  // namespace talvopapers

#endif
