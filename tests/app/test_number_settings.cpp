// The catalogue's number settings, as the settings table takes them: a
// value out of the key's range gives the key's default and a log line
// naming the key, where a reader used to keep what strtoull made of it
// ("12abc" as 12, "-1" as the largest count, "0" as nothing at all), or
// what strtod made of it ("inf", "1e30", "0x10").
#include "CatalogueSettings.h"
#include "Foundation/SDKSettings.h"
#include "LogCapture.h"
#include "TalvoZipUtils.h"
#include "XMLDocument.h"

#include <cstdio>
#include <functional>
#include <gtest/gtest.h>

using namespace talvopapers;

namespace {

// The default as the refusal's log line gives it.
std::string defaultText(const char* key, bool whole) {
    char text[48];
    if (whole)
        std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(sdk::Settings::defaultWholeNumber(key)));
    else
        std::snprintf(text, sizeof text, "%g", sdk::Settings::defaultPositiveNumber(key));
    return text;
}

TEST(NumberSettings, CatalogueReadersTakeWhatTheTableTakes) {
    const auto entries = [] { return double(UnzipLimits::fromSettings().maxEntries); };
    const auto bytes = [] { return double(UnzipLimits::fromSettings().maxTotalBytes); };
    const auto ratio = [] { return UnzipLimits::fromSettings().maxRatio; };
    const auto xml = [] { return double(XMLDocument::maxBytes()); };
    const auto reply = [] { return double(catalogue_settings::number(catalogue_settings::kReplyMaxBytes)); };
    const auto request = [] { return catalogue_settings::seconds(catalogue_settings::kRequestTimeout); };
    const auto retries = [] { return double(catalogue_settings::number(catalogue_settings::kSessionRetries)); };
    const struct {
        const char* key;
        const char* value;
        std::function<double()> read;
        bool whole;
        double taken;  // the value as read when taken; < 0: refused, the default holds
    } rows[] = {
        {"catalogue.unzip_max_entries", "12abc", entries, true, -1},
        {"catalogue.unzip_max_entries", "0", entries, true, -1},
        {"catalogue.unzip_max_bytes", "-1", bytes, true, -1},
        {"catalogue.unzip_max_ratio", "lots", ratio, false, -1},
        {"catalogue.xml_max_bytes", "12abc", xml, true, -1},
        {"catalogue.reply_max_bytes", "-1", reply, true, -1},
        {"catalogue.request_timeout", "soon", request, false, -1},
        // Numbers past the key's upper end, and spellings a number reader
        // would take: no budget is turned off or held in a number its
        // reader cannot convert.
        {"catalogue.request_timeout", "inf", request, false, -1},
        {"catalogue.request_timeout", "infinity", request, false, -1},
        {"catalogue.request_timeout", "1e30", request, false, -1},
        {"catalogue.request_timeout", "0x10", request, false, -1},
        {"catalogue.request_timeout", "nan", request, false, -1},
        {"catalogue.unzip_max_ratio", "inf", ratio, false, -1},
        {"catalogue.unzip_max_ratio", "1e30", ratio, false, -1},
        {"catalogue.unzip_max_bytes", "18446744073709551615", bytes, true, -1},
        {"catalogue.session_retries", "18446744073709551615", retries, true, -1},
        // Values in range are taken as they are.
        {"catalogue.unzip_max_entries", "12", entries, true, 12},
        {"catalogue.unzip_max_ratio", "2.5", ratio, false, 2.5},
        {"catalogue.request_timeout", "45", request, false, 45},
        {"catalogue.session_retries", "0", retries, true, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.key) + " = " + row.value);
        sdk::Settings::shared().setStringForKey(row.value, row.key);
        talvotest::LogCapture log;
        const double read = row.read();
        sdk::Settings::shared().removeKey(row.key);
        if (row.taken >= 0) {
            EXPECT_EQ(read, row.taken);
            EXPECT_FALSE(log.contains("settings: ")) << log.all();
            continue;
        }
        // Without the key, the reader gives the table's default; a refused
        // value gives the same, with a line naming the key and the range.
        EXPECT_EQ(read, row.read());
        EXPECT_EQ(read, row.whole ? double(sdk::Settings::defaultWholeNumber(row.key))
                                  : sdk::Settings::defaultPositiveNumber(row.key));
        EXPECT_TRUE(log.contains("settings: " + std::string(row.key) + " is not a ")) << log.all();
        EXPECT_TRUE(log.contains(" to ") || log.contains(" at most ")) << "the line names the upper end: " << log.all();
        EXPECT_TRUE(log.contains("; using " + defaultText(row.key, row.whole))) << log.all();
    }
    // A struct made in code starts from the table's figures.
    EXPECT_EQ(UnzipLimits::fromSettings().maxEntries, UnzipLimits().maxEntries);
    EXPECT_EQ(UnzipLimits::fromSettings().maxTotalBytes, UnzipLimits().maxTotalBytes);
    EXPECT_EQ(UnzipLimits::fromSettings().maxRatio, UnzipLimits().maxRatio);
}

}  // namespace
