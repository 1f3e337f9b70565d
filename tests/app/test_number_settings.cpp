// The catalogue's number settings, as the settings table takes them: a
// value out of the key's range gives the key's default and a log line
// naming the key, where a reader used to keep what strtoull made of it
// ("12abc" as 12, "-1" as the largest count, "0" as nothing at all).
#include "CatalogueSettings.h"
#include "Foundation/SDKSettings.h"
#include "LogCapture.h"
#include "TalvoZipUtils.h"
#include "XMLDocument.h"

#include <functional>
#include <gtest/gtest.h>

using namespace talvopapers;

namespace {

TEST(NumberSettings, CatalogueReadersTakeWhatTheTableTakes) {
    const std::string anyCount = "a whole number from 1 to 18446744073709551615";
    const struct {
        const char* key;
        const char* value;
        std::function<double()> read;
        double expected;
        std::string line;  // "" when the value is taken
    } rows[] = {
        {"catalogue.unzip_max_entries", "12abc", [] { return double(UnzipLimits::fromSettings().maxEntries); }, 20000,
         "settings: catalogue.unzip_max_entries is not " + anyCount + "; using 20000"},
        {"catalogue.unzip_max_entries", "0", [] { return double(UnzipLimits::fromSettings().maxEntries); }, 20000,
         "settings: catalogue.unzip_max_entries is not " + anyCount + "; using 20000"},
        {"catalogue.unzip_max_bytes", "-1", [] { return double(UnzipLimits::fromSettings().maxTotalBytes); },
         double(uint64_t(1) << 30), "settings: catalogue.unzip_max_bytes is not " + anyCount + "; using 1073741824"},
        {"catalogue.unzip_max_ratio", "lots", [] { return UnzipLimits::fromSettings().maxRatio; }, 200,
         "settings: catalogue.unzip_max_ratio is not a number above 0; using 200"},
        {"catalogue.xml_max_bytes", "12abc", [] { return double(XMLDocument::maxBytes()); }, double(8 << 20),
         "settings: catalogue.xml_max_bytes is not " + anyCount + "; using 8388608"},
        {"catalogue.reply_max_bytes", "-1",
         [] { return double(catalogue_settings::number(catalogue_settings::kReplyMaxBytes)); }, double(8 << 20),
         "settings: catalogue.reply_max_bytes is not " + anyCount + "; using 8388608"},
        {"catalogue.request_timeout", "soon",
         [] { return catalogue_settings::seconds(catalogue_settings::kRequestTimeout); }, 30,
         "settings: catalogue.request_timeout is not a number above 0; using 30"},
        // Values in range are taken as they are.
        {"catalogue.unzip_max_entries", "12", [] { return double(UnzipLimits::fromSettings().maxEntries); }, 12, ""},
        {"catalogue.unzip_max_ratio", "2.5", [] { return UnzipLimits::fromSettings().maxRatio; }, 2.5, ""},
        {"catalogue.session_retries", "0",
         [] { return double(catalogue_settings::number(catalogue_settings::kSessionRetries)); }, 0, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.key) + " = " + row.value);
        sdk::Settings::shared().setStringForKey(row.value, row.key);
        talvotest::LogCapture log;
        const double read = row.read();
        sdk::Settings::shared().removeKey(row.key);
        EXPECT_EQ(read, row.expected);
        if (row.line.empty()) EXPECT_FALSE(log.contains("settings: ")) << log.all();
        else EXPECT_TRUE(log.contains(row.line)) << log.all();
    }
    // Without the key, the table's default; a struct made in code starts
    // from the same figures.
    EXPECT_EQ(UnzipLimits::fromSettings().maxEntries, UnzipLimits().maxEntries);
    EXPECT_EQ(UnzipLimits().maxEntries, 20000u);
    EXPECT_EQ(UnzipLimits().maxTotalBytes, uint64_t(1) << 30);
    EXPECT_EQ(UnzipLimits().maxRatio, 200.0);
}

}  // namespace
