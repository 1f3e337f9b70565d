/*
 * Checks how font names are resolved, how text is measured, wrapped and painted into an RGBA
 * buffer, and where warnings of the text libraries end up. A font is obtained first, then passed
 * to the measuring and drawing calls; the drawing test sizes its buffer from the measured extent.
 * The logging test runs a table of small actions and watches both standard error and the platform
 * log during each.
 */
#include "TextDrawing/TextDrawing.h"

#include "LogCapture.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

TEST(TextDrawing, FontNamesMapToInstalledFamilies) {
    sdk::Font f;
    // Names of typefaces that may not be installed have to resolve too, and letter case does not
    // matter, as "dejavu serif" shows. An unknown or empty name returns false instead of falling
    // back to some default.
    for (const char* name : {"Helvetica", "Arial", "Marker Felt", "DejaVu Sans", "dejavu serif", "STHeitiSC-Medium"}) {
        EXPECT_TRUE(sdk::fontForName(name, 20, f)) << name;
        EXPECT_EQ(f.pixelSize, 20);
    }
    EXPECT_FALSE(sdk::fontForName("No Such Typeface", 20, f));
    EXPECT_FALSE(sdk::fontForName("", 20, f));
    EXPECT_TRUE(sdk::systemFont(0).valid());
}

TEST(TextDrawing, MeasuresAndWrapsAtWords) {
    sdk::Font f = sdk::systemFont(20);
    sdk::TextExtent one = sdk::measureParagraph(f, "Hello", 0);
    sdk::TextExtent two = sdk::measureParagraph(f, "Hello Hello", 0);
    EXPECT_GT(one.width, 20);
    EXPECT_GT(two.width, one.width);
    EXPECT_EQ(one.height, two.height);
    // A width of 0 above means no wrapping. This one has room for one word but not two, so the
    // second moves to a new line; the 1 subtracted below allows for rounding of the height.
    sdk::TextExtent wrapped = sdk::measureParagraph(f, "Hello Hello", one.width + 5);
    EXPECT_LE(wrapped.width, one.width + 5);
    EXPECT_GE(wrapped.height, 2 * one.height - 1);
}

TEST(TextDrawing, DrawsChineseAndLatinWithFillStrokeShadow) {
    sdk::Font f;
    ASSERT_TRUE(sdk::fontForName("Helvetica", 48, f));
    const std::string text = "壁纸 Talvo";
    sdk::TextExtent e = sdk::measureParagraph(f, text, 0);
    const int W = e.width + 4, H = e.height + 4;
    std::vector<uint8_t> px(size_t(W) * H * 4, 0);
    sdk::TextPaint paint;
    paint.fill[0] = 1; paint.fill[1] = 0; paint.fill[2] = 0;
    paint.stroke = true;
    paint.strokeWidth = 1;
    paint.strokeColor[0] = 0; paint.strokeColor[1] = 0; paint.strokeColor[2] = 1;
    paint.shadow = true;
    paint.shadowDx = 2;
    paint.shadowDy = -2;
    paint.shadowBlur = 2;
    ASSERT_TRUE(sdk::drawText(px.data(), W, H, 0, 0, float(W - 4), float(H - 4), f, text, paint));
    int red = 0, blue = 0, covered = 0;
    for (size_t i = 0; i < px.size(); i += 4) {
        EXPECT_LE(px[i], px[i + 3]);  // premultiplied: no channel above alpha
        EXPECT_LE(px[i + 2], px[i + 3]);
        if (px[i + 3] > 0) ++covered;
        // Counts nearly pure fill and nearly pure stroke pixels. A blended edge such as red 128,
        // blue 127 falls in neither group, so both colours must really appear on their own.
        if (px[i] > 200 && px[i + 2] < 50) ++red;
        if (px[i + 2] > 200 && px[i] < 50) ++blue;
    }
    EXPECT_GT(covered, 100);
    EXPECT_GT(red, 10);
    EXPECT_GT(blue, 10);
}

// The text engine's libraries say their warnings through GLib: every way
// they write reaches the platform log (and the gate that holds a package
// to its share), none standard error; a text that is not UTF-8 reaches
// the text engine made valid, and it says nothing.
TEST(TextDrawing, TheTextEnginesLibrariesLogThroughThePlatformLog) {
    const struct {
        const char* what;
        std::function<void()> write;
        const char* line;  // the platform log's line, or null for none
    } rows[] = {
        {"GLib's log", [] { g_log("Pango", G_LOG_LEVEL_WARNING, "a warning of %d", 1); }, "Pango-WARNING: a warning of 1"},
        {"GLib's structured log",
         [] { g_log_structured("Pango", G_LOG_LEVEL_WARNING, "MESSAGE", "a structured %s", "warning"); },
         "Pango-WARNING: a structured warning"},
        {"GLib's standard error", [] { g_printerr("said on standard error\n"); }, "said on standard error"},
        {"text that is not UTF-8, measured",
         [] { sdk::measureParagraph(sdk::systemFont(12), "\xff\xfe" "ab", 0); }, nullptr},
        {"text that is not UTF-8, drawn",
         [] {
             std::vector<uint8_t> rgba(64 * 32 * 4);
             sdk::drawText(rgba.data(), 64, 32, 0, 0, 64, 32, sdk::systemFont(12), "\xff\xfe" "ab", sdk::TextPaint());
         },
         nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // A capture is made for each row, before its action runs, so that the line count belongs
        // to that row.
        talvotest::LogCapture log;
        testing::internal::CaptureStderr();
        row.write();
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(errors, "");
        const std::vector<std::string> lines = log.take();
        if (row.line) {
            EXPECT_EQ(lines.size(), 1u) << log.all();
            // EXPECT does not stop the test, so an empty list must be guarded before its first
            // line is read.
            EXPECT_EQ(lines.empty() ? "" : lines[0], row.line);
        } else {
            EXPECT_TRUE(lines.empty()) << lines.front();
        }
    }
    EXPECT_TRUE(sdk::isTextEngineText("ab\xe4\xb8\xad"));
    EXPECT_FALSE(sdk::isTextEngineText("\xff\xfe" "ab"));
    // The invalid byte is replaced by U+FFFD, which is EF BF BD in UTF-8, and the valid letters
    // after it stay.
    EXPECT_EQ(sdk::textEngineText("\xff" "ab"), "\xef\xbf\xbd" "ab");
}
