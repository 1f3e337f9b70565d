/*
 * Checks that CCImage loads, refuses, saves and draws text as expected, by comparing its pixels,
 * sizes and alpha flags with files, with decoded copies or with measured text. The fixture first
 * puts sample pictures in the bundle folder, and the tests then load them by bare name. Saved
 * files go to the writable folder and come back through the decoder, so both directions are
 * compared. The text tests rely on relations, such as the same word drawn with two settings,
 * instead of stored pictures, and find the drawn area by scanning the alpha bytes.
 */
#include "FileTestBase.h"

#include "ImageIO/ImageCodec.h"
#include "TextDrawing/TextDrawing.h"
#include "platform/CCImage.h"

#include <cstring>

using namespace talvo2d;
using testsupport::LogCapture;
using testsupport::dataPath;
using testsupport::readFile;

class ImageTest : public FileTestBase {
protected:
    // The base set-up runs before the copies, which use its bundle folder as their target. A
    // picture that a test loads by name has to be in this list or be written by the test itself.
    void SetUp() override {
        FileTestBase::SetUp();
        for (const char* n : {"folder-templates.png", "white-ogg.png", "thin-white-stripe.jpg", "folder-templates.webp",
                              "pwrdLogo100.gif"}) {
            copyFile(dataPath(std::string("images/") + n), bundle + n);
        }
        // A disguised extension, as packages use.
        copyFile(dataPath("images/folder-templates.png"), bundle + "icon.qja");
    }
};

TEST_F(ImageTest, AlphaFlagsPerSource) {
    struct Case {
        const char* file;
        CCImage::EImageFormat format;
        bool premultiplied;
    };
    // The last two rows load the same WebP file and differ only in the format passed: kFmtWebp
    // gives straight alpha, kFmtPng gives premultiplied. The rows with kFmtUnKnown leave the
    // choice of decoder to the image.
    const Case cases[] = {
        {"thin-white-stripe.jpg", CCImage::kFmtJpg, false},
        {"folder-templates.png", CCImage::kFmtPng, true},
        {"white-ogg.png", CCImage::kFmtPng, false},
        {"pwrdLogo100.gif", CCImage::kFmtUnKnown, true},
        {"icon.qja", CCImage::kFmtUnKnown, true},
        {"folder-templates.webp", CCImage::kFmtWebp, false},
        {"folder-templates.webp", CCImage::kFmtPng, true},  // content decides on the platform path
    };
    for (const Case& c : cases) {
        CCImage image;
        ASSERT_TRUE(image.initWithImageFile(c.file, c.format)) << c.file;
        EXPECT_TRUE(image.hasAlpha()) << c.file;
        EXPECT_EQ(image.isPremultipliedAlpha(), c.premultiplied) << c.file;
        EXPECT_EQ(image.getBitsPerComponent(), 8);
        EXPECT_GT(image.getWidth(), 0);
        // Here a picture that is not premultiplied is expected to be opaque, so every alpha byte
        // is 255. The WebP row is left out because its flag says nothing about opacity. getDataLen
        // counts pixels, not bytes, hence the index 4 * i + 3.
        if (!c.premultiplied && c.format != CCImage::kFmtWebp) {
            for (int i = 0; i < image.getDataLen(); ++i) ASSERT_EQ(image.getData()[4 * i + 3], 255) << c.file;
        }
    }
}

// One image goes through every failing call, so the null check at the end also shows that none of
// them left pixels behind.
TEST_F(ImageTest, Refusals) {
    CCImage image;
    EXPECT_FALSE(image.initWithImageFile("folder-templates.png", CCImage::kFmtRawData));
    EXPECT_FALSE(image.initWithImageFile("missing.png"));
    writeText(bundle + "empty.png", "");
    EXPECT_FALSE(image.initWithImageFile("empty.png"));
    std::vector<unsigned char> junk(64, 7);
    EXPECT_FALSE(image.initWithImageData(junk.data(), 64, CCImage::kFmtEtc));
    EXPECT_FALSE(image.initWithImageData(junk.data(), 64, CCImage::kFmtWebp));
    EXPECT_FALSE(image.initWithImageData(nullptr, 64));
    EXPECT_FALSE(image.initWithImageData(junk.data(), 0));
    // Width 0 by height 4 needs no bytes at all, so the 64 given are enough and the empty size
    // itself has to cause the refusal.
    EXPECT_FALSE(image.initWithImageData(junk.data(), 64, CCImage::kFmtRawData, 0, 4));
    // Raw pixels must all be there.
    EXPECT_FALSE(image.initWithImageData(junk.data(), 64, CCImage::kFmtRawData, 5, 4));
    // At four bytes a pixel, the 5 x 4 picture above needs 80 bytes and this 70000 x 1 one needs
    // 280,000; the buffer has 64.
    EXPECT_FALSE(image.initWithImageData(junk.data(), 64, CCImage::kFmtRawData, 70000, 1));
    EXPECT_EQ(image.getData(), nullptr);
}

TEST_F(ImageTest, RawPixels) {
    std::vector<unsigned char> px(4 * 2 * 4);
    for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<unsigned char>(i);
    CCImage image;
    ASSERT_TRUE(image.initWithImageData(px.data(), int(px.size()), CCImage::kFmtRawData, 4, 2, 8));
    // 4 x 2 pixels make a length of 8, although the buffer holds 32 bytes. Code that walks the
    // bytes has to multiply by 4.
    EXPECT_EQ(image.getDataLen(), 8);
    EXPECT_TRUE(image.hasAlpha());
    EXPECT_FALSE(image.isPremultipliedAlpha());
    EXPECT_EQ(0, std::memcmp(image.getData(), px.data(), px.size()));
}

TEST_F(ImageTest, SavingPngAndJpeg) {
    CCImage image;
    ASSERT_TRUE(image.initWithImageFile("folder-templates.png"));
    struct Case {
        std::string name;
        bool toRGB;
        sdk::ImageKind kind;
        bool alpha;
    };
    // The name picks the file type, and "c.png.bak" shows that .png need not come last. Passing
    // true for toRGB drops the alpha channel, so b.png comes back without one.
    const Case cases[] = {
        {"a.jpg", true, sdk::ImageKind::JPEG, false},
        {"a.png", false, sdk::ImageKind::PNG, true},
        {"b.png", true, sdk::ImageKind::PNG, false},
        {"c.png.bak", false, sdk::ImageKind::PNG, true},
    };
    for (const Case& c : cases) {
        const std::string path = fu->getWritablePath() + c.name;
        ASSERT_TRUE(image.saveToFile(path.c_str(), c.toRGB)) << c.name;
        std::vector<unsigned char> bytes = readFile(path);
        EXPECT_EQ(sdk::detectImageKind(bytes.data(), bytes.size()), c.kind) << c.name;
        sdk::DecodedImage back;
        ASSERT_TRUE(sdk::decodeImage(bytes.data(), bytes.size(), back));
        EXPECT_EQ(back.hasAlpha, c.alpha) << c.name;
        // Saving divides colour by alpha and loading multiplies it again; rounding in the two
        // steps can move a value, so a difference of 1 is allowed.
        if (c.alpha) {
            // Premultiplied pixels survive the straight-alpha file.
            for (size_t i = 0; i < back.rgba.size(); ++i) ASSERT_NEAR(back.rgba[i], image.getData()[i], 1) << i;
        }
    }
    LogCapture log;
    EXPECT_FALSE(image.saveToFile((bundle + "x.png").c_str()));
    EXPECT_FALSE(image.saveToFile("/tmp/x.png"));
    EXPECT_TRUE(log.contains("refused to save outside the writable folder"));
}

namespace {

// Rows and columns that hold any ink.
struct Ink {
    // -1 means that no ink was found. The bounds are inclusive, so a single inked pixel gives top
    // equal to bottom and left equal to right.
    int top = -1, bottom = -1, left = -1, right = -1;
};
// Scans row by row, taking any pixel with non-zero alpha as ink. Rows only increase, so the first
// hit fixes top and the latest sets bottom, while left and right need comparing on each hit. Ink
// at x 5, y 2 and x 3, y 4 gives top 2, bottom 4, left 3, right 5.
Ink inkOf(CCImage& image) {
    Ink ink;
    for (int y = 0; y < image.getHeight(); ++y) {
        for (int x = 0; x < image.getWidth(); ++x) {
            if (image.getData()[(size_t(y) * image.getWidth() + x) * 4 + 3] == 0) continue;
            if (ink.top < 0) ink.top = y;
            ink.bottom = y;
            if (ink.left < 0 || x < ink.left) ink.left = x;
            if (x > ink.right) ink.right = x;
        }
    }
    return ink;
}

}  // namespace

TEST_F(ImageTest, TextSizesFollowTheMeasure) {
    sdk::Font font = sdk::systemFont(20);
    const sdk::TextExtent first = sdk::measureParagraph(font, "short", 0);
    const sdk::TextExtent second = sdk::measureParagraph(font, "a longer second line", 0);
    CCImage two;
    ASSERT_TRUE(two.initWithString("short\na longer second line", 0, 0, CCImage::kAlignCenter, "Helvetica", 20));
    // With a box of 0 x 0 the image takes the size of its text: the width of the wider line and
    // the heights of both lines added.
    EXPECT_EQ(two.getWidth(), second.width);
    EXPECT_EQ(two.getHeight(), first.height + second.height);
    EXPECT_TRUE(two.isPremultipliedAlpha());
    EXPECT_TRUE(two.hasAlpha());

    // Wrapping inside a narrow box grows the height.
    CCImage wrapped;
    ASSERT_TRUE(wrapped.initWithString("a longer second line", second.width / 2, 0, CCImage::kAlignLeft, "Arial", 20));
    EXPECT_EQ(wrapped.getWidth(), second.width / 2);
    EXPECT_GT(wrapped.getHeight(), second.height);

    // Effects' room.
    struct Case {
        bool shadow;
        float dx, dy;
        bool stroke;
        float size;
        int extraW, extraH;
    };
    // Shadow room is the size of the offset whatever its sign: 2, -3 adds 2 and 3. A stroke of 1.5
    // adds 2. With both effects the larger counts, not the sum: offset 1 and stroke 3 add 3. In
    // the first two rows the stroke is off, so its size of 1 adds nothing.
    const Case cases[] = {
        {true, 2, -3, false, 1, 2, 3},
        {true, -2, 3, false, 1, 2, 3},
        {false, 0, 0, true, 1.5f, 2, 2},
        {true, 1, -1, true, 3, 3, 3},
    };
    for (const Case& c : cases) {
        CCImage image;
        ASSERT_TRUE(image.initWithStringShadowStroke("short", 0, 0, CCImage::kAlignCenter, "Helvetica", 20, 1, 1, 1,
                                                     c.shadow, c.dx, c.dy, 0.5f, 1, c.stroke, 0, 0, 0, c.size));
        EXPECT_EQ(image.getWidth(), first.width + c.extraW);
        EXPECT_EQ(image.getHeight(), first.height + c.extraH);
    }
}

// A positive dx moves the shadow right and a negative dy moves it down. The two images mirror each
// other, so their room lies on opposite sides of the text.
TEST_F(ImageTest, RoomLiesWhereTheShadowFalls) {
    CCImage right, left;
    ASSERT_TRUE(right.initWithStringShadowStroke("Ww", 0, 0, CCImage::kAlignCenter, "Helvetica", 30, 1, 1, 1, true,
                                                 6, -6, 1, 0, false, 0, 0, 0, 1));
    ASSERT_TRUE(left.initWithStringShadowStroke("Ww", 0, 0, CCImage::kAlignCenter, "Helvetica", 30, 1, 1, 1, true,
                                                -6, 6, 1, 0, false, 0, 0, 0, 1));
    // The text itself (full opacity, white) sits 6 pixels further right
    // and down when the shadow falls left and up.
    auto firstWhite = [](CCImage& img) {
        // A first byte of 255 needs full coverage by the white text, so soft edges are passed
        // over. Both images draw the same word, so the first such pixel is the same spot of the
        // same letter. If neither had one, both would give -1, -1 and the differences of 0 would
        // fail the test.
        for (int y = 0; y < img.getHeight(); ++y)
            for (int x = 0; x < img.getWidth(); ++x)
                if (img.getData()[(size_t(y) * img.getWidth() + x) * 4] == 255) return std::make_pair(x, y);
        return std::make_pair(-1, -1);
    };
    auto a = firstWhite(right), b = firstWhite(left);
    EXPECT_EQ(b.first - a.first, 6);
    EXPECT_EQ(b.second - a.second, 6);
}

TEST_F(ImageTest, VerticalPlacementInATallBox) {
    sdk::Font font = sdk::systemFont(20);
    const int h = sdk::measureParagraph(font, "Mid", 0).height;
    // The odd surplus of 41 also pins the rounding: centred text starts 20 rows below top-aligned
    // text, bottom-aligned text 41.
    const int box = h + 41;
    CCImage top, centre, bottom, low;
    ASSERT_TRUE(top.initWithString("Mid", 100, box, CCImage::kAlignTop, "Helvetica", 20));
    ASSERT_TRUE(centre.initWithString("Mid", 100, box, CCImage::kAlignCenter, "Helvetica", 20));
    ASSERT_TRUE(bottom.initWithString("Mid", 100, box, CCImage::kAlignBottom, "Helvetica", 20));
    EXPECT_EQ(top.getHeight(), box);
    // Ink starts somewhere below the top of its line, by an amount that depends on the font.
    // Subtracting the top-aligned result cancels that gap.
    const Ink t = inkOf(top), c = inkOf(centre), b = inkOf(bottom);
    EXPECT_EQ(c.top - t.top, (box - h) / 2);
    EXPECT_EQ(b.top - t.top, box - h);
    // A box lower than the text: the text starts at the top anyway.
    ASSERT_TRUE(low.initWithString("Mid", 100, h / 2, CCImage::kAlignBottom, "Helvetica", 20));
    EXPECT_EQ(inkOf(low).top, t.top);
    // Horizontal placement.
    CCImage l, r;
    ASSERT_TRUE(l.initWithString("Mid", 200, 0, CCImage::kAlignTopLeft, "Helvetica", 20));
    ASSERT_TRUE(r.initWithString("Mid", 200, 0, CCImage::kAlignTopRight, "Helvetica", 20));
    // The 10 pixel margin on either side leaves room for the blank space a font puts around its
    // letters.
    EXPECT_LT(inkOf(l).left, 10);
    EXPECT_GT(inkOf(r).right, 190);
}

TEST_F(ImageTest, FontNamesAndFallback) {
    CCImage bare, path, unknown, system;
    ASSERT_TRUE(bare.initWithString("Abc", 0, 0, CCImage::kAlignCenter, "DejaVu Serif", 24));
    ASSERT_TRUE(path.initWithString("Abc", 0, 0, CCImage::kAlignCenter, "fonts/DejaVu Serif.ttf", 24));
    ASSERT_TRUE(unknown.initWithString("Abc", 0, 0, CCImage::kAlignCenter, "Nonexistent Face", 24));
    ASSERT_TRUE(system.initWithString("Abc", 0, 0, CCImage::kAlignCenter, "DejaVu Sans", 24));
    // The widths must agree before the bytes are compared, since the comparison takes its length
    // from one image only.
    ASSERT_EQ(bare.getWidth(), path.getWidth());
    EXPECT_EQ(0, std::memcmp(bare.getData(), path.getData(), size_t(bare.getDataLen()) * 4));
    ASSERT_EQ(unknown.getWidth(), system.getWidth());
    EXPECT_EQ(0, std::memcmp(unknown.getData(), system.getData(), size_t(system.getDataLen()) * 4));
    // Without this check the test would also pass if every name fell back to the system font. The
    // serif face having another width shows that it was really found.
    EXPECT_NE(bare.getWidth(), system.getWidth());
    // No text, or no pixels: failure, the image unchanged.
    CCImage none;
    EXPECT_FALSE(none.initWithString(nullptr, 0, 0, CCImage::kAlignCenter, "Helvetica", 20));
    EXPECT_FALSE(none.initWithString("", 0, 0, CCImage::kAlignCenter, "Helvetica", 20));
    EXPECT_EQ(none.getData(), nullptr);
}

// The two calls differ only in shadow opacity, 0 against 1, and must give identical bytes.
// Blending the shadow by its opacity would break this test.
TEST_F(ImageTest, ShadowOpacityLeavesPixelsAlone) {
    CCImage a, b;
    ASSERT_TRUE(a.initWithStringShadowStroke("Shade", 0, 0, CCImage::kAlignCenter, "Helvetica", 24, 1, 0.5f, 0, true, 3,
                                             -3, 0.0f, 2, false, 0, 0, 0, 1));
    ASSERT_TRUE(b.initWithStringShadowStroke("Shade", 0, 0, CCImage::kAlignCenter, "Helvetica", 24, 1, 0.5f, 0, true, 3,
                                             -3, 1.0f, 2, false, 0, 0, 0, 1));
    ASSERT_EQ(a.getDataLen(), b.getDataLen());
    EXPECT_EQ(0, std::memcmp(a.getData(), b.getData(), size_t(a.getDataLen()) * 4));
}

TEST_F(ImageTest, StrokedShadowedChineseTextForAPerson) {
    CCImage image;
    ASSERT_TRUE(image.initWithStringShadowStroke("动态壁纸 Live Wallpaper", 0, 0, CCImage::kAlignCenter, "Marker Felt",
                                                 40, 1, 0.85f, 0.2f, true, 4, -4, 0.6f, 3, true, 0.1f, 0.1f, 0.5f,
                                                 2));
    const std::string out = fu->getWritablePath() + "text-stroke-shadow.png";
    ASSERT_TRUE(image.saveToFile(out.c_str(), false));
    // Keep a copy where a person finds it after the run.
    const char* tmp = std::getenv("TALVO_TEST_TMP");
    // The copy is made only when the variable is set; the checks below do not depend on it.
    if (tmp) {
        std::vector<unsigned char> bytes = readFile(out);
        sdk::writeFileAtomically(std::string(tmp) + "/text-stroke-shadow.png", bytes.data(), bytes.size());
    }
    Ink ink = inkOf(image);
    // A top of -1 would mean a blank image. Beyond that, only the spread of the ink is checked,
    // over half the width; the look of the text is left to the eye.
    EXPECT_GE(ink.top, 0);
    EXPECT_GT(ink.right - ink.left, image.getWidth() / 2);
}
