/*
 * Decodes fixture pictures in six formats and compares the pixels byte by byte with ones stored
 * beside them, within a tolerance set per file. Further tests feed in cut, foreign and oversized
 * data, ask for WebP pixels without premultiplication, and send a decoded picture through the PNG
 * and JPEG encoders and on to disk. The parameterised test draws its cases from the table below
 * it; the others read the fixtures they need themselves.
 */
#include "ImageIO/ImageCodec.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sys/stat.h>

using testsupport::dataPath;
using testsupport::readFile;

namespace {

struct Reference {
    int width = 0, height = 0;
    bool hasAlpha = false;
    std::vector<uint8_t> premultiplied;
};

// Reference pixels come from an independent decoder (see the fixture
// script); premultiplied here with the rule the codec promises.
Reference loadReference(const std::string& name) {
    Reference r;
    std::ifstream meta(dataPath("images/" + name + ".txt"));
    int alpha = 0;
    meta >> r.width >> r.height >> alpha;
    r.hasAlpha = alpha != 0;
    r.premultiplied = readFile(dataPath("images/" + name + ".rgba"));
    // The count is in pixels, hence the division by 4. An opaque fixture instead gets its alpha
    // bytes, at offsets 3, 7, 11 and so on, forced to 255, so whatever the reference file holds
    // there cannot cause a mismatch.
    if (r.hasAlpha) sdk::premultiplyRGBA(r.premultiplied.data(), r.premultiplied.size() / 4);
    else for (size_t i = 3; i < r.premultiplied.size(); i += 4) r.premultiplied[i] = 255;
    return r;
}

// The tolerance is the largest difference allowed in a single byte. The JPEG gets 2 because
// decoders may round its lossy data differently.
struct Case {
    const char* name;
    sdk::ImageKind kind;
    int tolerance;
};

}  // namespace

class RealImages : public ::testing::TestWithParam<Case> {};

TEST_P(RealImages, DecodeLikeAnIndependentDecoder) {
    const Case c = GetParam();
    std::vector<uint8_t> bytes = readFile(dataPath(std::string("images/") + c.name));
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(sdk::detectImageKind(bytes.data(), bytes.size()), c.kind);
    Reference ref = loadReference(c.name);
    sdk::DecodedImage image;
    std::string error;
    ASSERT_TRUE(sdk::decodeImage(bytes.data(), bytes.size(), image, &error)) << error;
    EXPECT_EQ(image.width, ref.width);
    EXPECT_EQ(image.height, ref.height);
    EXPECT_EQ(image.hasAlpha, ref.hasAlpha);
    EXPECT_EQ(image.premultiplied, ref.hasAlpha);
    // Equal sizes are required before the loop, which indexes both buffers with the same i.
    ASSERT_EQ(image.rgba.size(), ref.premultiplied.size());
    int worst = 0;
    size_t worstAt = 0;
    for (size_t i = 0; i < image.rgba.size(); ++i) {
        int d = std::abs(int(image.rgba[i]) - int(ref.premultiplied[i]));
        // The strict comparison keeps the first byte that shows the largest difference. A report
        // of byte 4099 means pixel 1024 (4099 / 4), channel 3, the alpha.
        if (d > worst) {
            worst = d;
            worstAt = i;
        }
    }
    EXPECT_LE(worst, c.tolerance) << "byte " << worstAt;
}

INSTANTIATE_TEST_SUITE_P(
    Files, RealImages,
    ::testing::Values(Case{"folder-templates.png", sdk::ImageKind::PNG, 0},
                      Case{"fish_xiph_org.png", sdk::ImageKind::PNG, 0},
                      Case{"white-ogg.png", sdk::ImageKind::PNG, 0},
                      Case{"thin-white-stripe.jpg", sdk::ImageKind::JPEG, 2},
                      Case{"pwrdLogo100.gif", sdk::ImageKind::GIF, 0},
                      Case{"logo64.gif", sdk::ImageKind::GIF, 0},
                      Case{"folder-templates.webp", sdk::ImageKind::WebP, 0},
                      Case{"white-ogg.webp", sdk::ImageKind::WebP, 2},
                      Case{"folder-templates.tif", sdk::ImageKind::TIFF, 1},
                      Case{"white-ogg.tif", sdk::ImageKind::TIFF, 0},
                      Case{"folder-templates.bmp", sdk::ImageKind::BMP, 0},
                      Case{"white-ogg.bmp", sdk::ImageKind::BMP, 0},
                      Case{"logo64.bmp", sdk::ImageKind::BMP, 0}),
    [](const ::testing::TestParamInfo<Case>& info) {
        std::string n = info.param.name;
        // Test names may not hold dots or dashes, so white-ogg.png becomes white_ogg_png; the
        // extension stays in to keep it apart from white_ogg_webp. The cast is needed because
        // isalnum is undefined for negative char values.
        for (char& ch : n) if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(ImageCodec, DamagedAndForeignDataRefused) {
    std::vector<uint8_t> png = readFile(dataPath("images/folder-templates.png"));
    std::vector<uint8_t> jpg = readFile(dataPath("images/thin-white-stripe.jpg"));
    std::vector<uint8_t> gif = readFile(dataPath("images/logo64.gif"));
    std::vector<uint8_t> webp = readFile(dataPath("images/white-ogg.webp"));
    std::vector<uint8_t> tif = readFile(dataPath("images/white-ogg.tif"));
    std::vector<uint8_t> bmp = readFile(dataPath("images/white-ogg.bmp"));
    const std::string text = "<plist>not an image</plist>";
    sdk::DecodedImage image;
    std::string error;
    EXPECT_FALSE(sdk::decodeImage(reinterpret_cast<const uint8_t*>(text.data()), text.size(), image, &error));
    EXPECT_FALSE(sdk::decodeImage(nullptr, 0, image, &error));
    for (auto* bytes : {&png, &jpg, &gif, &webp, &tif, &bmp}) {
        for (size_t cut : {size_t(8), bytes->size() / 2}) {
            std::vector<uint8_t> part(bytes->begin(), bytes->begin() + cut);
            sdk::DecodedImage partial;
            // libjpeg pads a truncated scan with grey and says so only as a
            // warning; a short JPEG may decode. Nothing may crash.
            bool ok = sdk::decodeImage(part.data(), part.size(), partial, &error);
            if (bytes != &jpg) {
                EXPECT_FALSE(ok) << sdk::imageKindName(sdk::detectImageKind(part.data(), part.size())) << " cut " << cut;
            }
        }
    }
    // Larger than the caller allows.
    EXPECT_FALSE(sdk::decodeImage(png.data(), png.size(), image, &error, 47));
    // The limit is inclusive and applies to a side: the 48-pixel icon fails at 47 and passes at
    // 48.
    EXPECT_TRUE(sdk::decodeImage(png.data(), png.size(), image, &error, 48));
    EXPECT_FALSE(sdk::decodeImage(bmp.data(), bmp.size(), image, &error, 63));
    // A BMP header claiming a huge size is refused before any pixels are
    // allocated for it.
    std::vector<uint8_t> huge = bmp;
    // A BMP header stores the width little-endian in bytes 18 to 21, so these four read as
    // 0x7FFFFFFF, or 2147483647, the largest positive signed 32-bit width.
    huge[18] = 0xFF, huge[19] = 0xFF, huge[20] = 0xFF, huge[21] = 0x7F;
    EXPECT_FALSE(sdk::decodeImage(huge.data(), huge.size(), image, &error));
}

TEST(ImageCodec, WebPStraightKeepsColour) {
    std::vector<uint8_t> webp = readFile(dataPath("images/folder-templates.webp"));
    sdk::DecodedImage image;
    ASSERT_TRUE(sdk::decodeWebPStraight(webp.data(), webp.size(), image));
    EXPECT_FALSE(image.premultiplied);
    // RealImages premultiplies this same pixel file before comparing; here it must match as
    // stored. Premultiplying loses colour at low alpha, for example 200 at alpha 0 becomes 0.
    EXPECT_EQ(image.rgba, readFile(dataPath("images/folder-templates.webp.rgba")));
}

TEST(ImageCodec, EncodeRoundTripsAndWritesAtomically) {
    std::vector<uint8_t> png = readFile(dataPath("images/folder-templates.png"));
    sdk::DecodedImage image;
    ASSERT_TRUE(sdk::decodeImage(png.data(), png.size(), image));
    std::vector<uint8_t> encoded;
    ASSERT_TRUE(sdk::encodePNG(image.rgba.data(), image.width, image.height, 4, true, encoded));
    sdk::DecodedImage back;
    ASSERT_TRUE(sdk::decodeImage(encoded.data(), encoded.size(), back));
    ASSERT_EQ(back.rgba.size(), image.rgba.size());
    // PNG stores straight alpha while the decoded pixels are premultiplied, so the trip divides by
    // alpha and multiplies again. At alpha 128 a value of 100 is stored as 199 and comes back as
    // 100; the allowance of 1 covers such rounding.
    for (size_t i = 0; i < back.rgba.size(); ++i) ASSERT_NEAR(back.rgba[i], image.rgba[i], 1) << i;

    std::vector<uint8_t> jpeg;
    ASSERT_TRUE(sdk::encodeJPEG(image.rgba.data(), image.width, image.height, 4, 100, jpeg));
    EXPECT_EQ(sdk::detectImageKind(jpeg.data(), jpeg.size()), sdk::ImageKind::JPEG);

    std::string dir = std::string(getenv("TALVO_TEST_TMP") ? getenv("TALVO_TEST_TMP") : "/tmp") + "/codec";
    // The result is ignored since the folder may be left from an earlier run; if it cannot be
    // made, the write below fails.
    mkdir(dir.c_str(), 0755);
    std::string path = dir + "/out.png";
    ASSERT_TRUE(sdk::writeFileAtomically(path, encoded.data(), encoded.size()));
    EXPECT_EQ(readFile(path), encoded);
    EXPECT_FALSE(sdk::writeFileAtomically(dir + "/missing-folder/out.png", encoded.data(), encoded.size()));
}
