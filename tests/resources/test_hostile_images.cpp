#include "FileTestBase.h"

#include "Foundation/SDKSettings.h"
#include "ImageIO/ImageCodec.h"
#include "platform/CCImage.h"

#include <string>
#include <vector>

// Images that declare far more pixels than the engine would ever show:
// each is refused from its header, before anything its size is allocated,
// and the refusal is a log line, not an exception or an abort.
using namespace talvo2d;
using testsupport::LogCapture;
using testsupport::dataPath;
using testsupport::readFile;

namespace {

struct Bomb {
    const char* file;
    const char* declared;  // as the refusal names it
};

const Bomb kBombs[] = {
    {"bomb-65535.png", "65535x65535"},  {"bomb-65500.jpg", "65500x65500"}, {"bomb-65535.gif", "65535x65535"},
    {"bomb-65535.bmp", "65535x65535"},  {"bomb-65535.tif", "65535x65535"}, {"bomb-16384.webp", "16384x16384"},
    {"valid-16000.png", "16000x16000"},
};

class HostileImageTest : public FileTestBase {
protected:
    void TearDown() override {
        sdk::imagePixelLimit().reset();
        FileTestBase::TearDown();
    }
};

}  // namespace

TEST_F(HostileImageTest, EveryDecoderRefusesADeclaredSizeOverTheLimit) {
    for (const Bomb& b : kBombs) {
        const std::vector<unsigned char> bytes = readFile(dataPath(std::string("hostile/") + b.file));
        ASSERT_FALSE(bytes.empty()) << b.file;
        sdk::DecodedImage decoded;
        std::string error;
        EXPECT_FALSE(sdk::decodeImage(bytes.data(), bytes.size(), decoded, &error)) << b.file;
        EXPECT_NE(error.find(std::string(b.declared) + " pixels is over the pixel limit of 16777216"),
                  std::string::npos)
            << b.file << ": " << error;
        EXPECT_TRUE(decoded.rgba.empty());
    }
}

// A chunk is checked against the bytes that follow it before the PNG
// library allocates (and clears) the buffer its header asks for.
TEST_F(HostileImageTest, PngChunkLongerThanTheFileIsRefusedBeforeItsBufferExists) {
    const std::vector<unsigned char> bytes = readFile(dataPath("hostile/text-2g.png"));
    ASSERT_EQ(bytes.size(), 46u);
    sdk::DecodedImage decoded;
    std::string error;
    EXPECT_FALSE(sdk::decodeImage(bytes.data(), bytes.size(), decoded, &error));
    EXPECT_EQ(error, "a PNG chunk declares more bytes than the file holds");
    // A whole file still decodes.
    const std::vector<unsigned char> fine = readFile(dataPath("images/folder-templates.png"));
    ASSERT_FALSE(fine.empty());
    EXPECT_TRUE(sdk::decodeImage(fine.data(), fine.size(), decoded, &error)) << error;
}

TEST_F(HostileImageTest, EngineImageRefusesWithALogLineForEveryFormatPath) {
    for (const Bomb& b : kBombs) {
        copyFile(dataPath(std::string("hostile/") + b.file), bundle + b.file);
        // The WebP path of the engine has a decoder of its own.
        for (CCImage::EImageFormat format : {CCImage::kFmtUnKnown, CCImage::kFmtWebp}) {
            if (format == CCImage::kFmtWebp && std::string(b.file).find(".webp") == std::string::npos) continue;
            LogCapture log;
            CCImage image;
            EXPECT_FALSE(image.initWithImageFile(b.file, format)) << b.file;
            EXPECT_TRUE(log.contains("image refused: image of " + std::string(b.declared) +
                                     " pixels is over the pixel limit of 16777216"))
                << b.file << "\n" << log.all();
            EXPECT_EQ(image.getData(), nullptr);
        }
    }
}

// Every scan of a progressive JPEG is a pass over the whole picture: a
// small file whose scans code again what earlier scans coded (a scan
// repeated, as no encoder writes) is refused at the first such scan, by
// the decoder and by the engine's image, so that the scans a file can hold
// cost what a real file's cost.
TEST_F(HostileImageTest, ProgressiveJpegWhoseScansCodeAgainIsRefused) {
    const struct {
        const char* file;
        const char* error;
    } rows[] = {
        // 64 scans of one coefficient each, then the last one 66 times.
        {"scans-130.jpg", "a progressive JPEG whose scan 65 codes again what an earlier scan coded"},
        // 4096 x 4096: cjpeg's ten scans, then the last one 90 times.
        {"scan-repeated-4096.jpg", "a progressive JPEG whose scan 11 codes again what an earlier scan coded"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        const std::vector<unsigned char> bytes = readFile(dataPath(std::string("hostile/") + row.file));
        ASSERT_FALSE(bytes.empty());
        sdk::DecodedImage decoded;
        std::string error;
        EXPECT_FALSE(sdk::decodeImage(bytes.data(), bytes.size(), decoded, &error));
        EXPECT_EQ(error, row.error);
        EXPECT_TRUE(decoded.rgba.empty());

        copyFile(dataPath(std::string("hostile/") + row.file), bundle + row.file);
        LogCapture log;
        CCImage image;
        EXPECT_FALSE(image.initWithImageFile(row.file));
        EXPECT_TRUE(log.contains(std::string("image refused: ") + row.error)) << log.all();
    }
}

TEST_F(HostileImageTest, TextImageBoxOverTheLimitIsRefused) {
    LogCapture log;
    CCImage image;
    EXPECT_FALSE(image.initWithString("x", 65535, 65535, CCImage::kAlignCenter, "Helvetica", 20));
    EXPECT_TRUE(log.contains("image refused: image of 65535x65535 pixels is over the pixel limit of 16777216"))
        << log.all();
    // A box the size of the screen still draws.
    EXPECT_TRUE(image.initWithString("x", 640, 1136, CCImage::kAlignCenter, "Helvetica", 20));
    EXPECT_EQ(image.getWidth(), 640);
}

TEST_F(HostileImageTest, LimitComesFromTheSettingsAndImagesWithinItDecode) {
    const std::vector<unsigned char> logo = readFile(dataPath("images/logo64.gif"));
    ASSERT_FALSE(logo.empty());
    sdk::DecodedImage decoded;
    std::string error;
    ASSERT_TRUE(sdk::decodeImage(logo.data(), logo.size(), decoded, &error)) << error;
    const int pixels = decoded.width * decoded.height;
    const std::string size = std::to_string(decoded.width) + "x" + std::to_string(decoded.height);

    // One pixel under the picture: refused.
    sdk::Settings::shared().setStringForKey(std::to_string(pixels - 1), "talvo2d.image_pixel_limit");
    sdk::imagePixelLimit().reset();
    EXPECT_FALSE(sdk::decodeImage(logo.data(), logo.size(), decoded, &error));
    EXPECT_NE(error.find(size + " pixels is over the pixel limit of " + std::to_string(pixels - 1)), std::string::npos)
        << error;
    sdk::Settings::shared().setStringForKey(std::to_string(pixels), "talvo2d.image_pixel_limit");
    sdk::imagePixelLimit().reset();
    EXPECT_TRUE(sdk::decodeImage(logo.data(), logo.size(), decoded, &error)) << error;

    // A value that is not a count, or one past the largest, keeps the
    // default, with a line naming the key and the range.
    for (const char* value : {"lots", "99999999999999999999999999"}) {
        LogCapture log;
        sdk::Settings::shared().setStringForKey(value, "talvo2d.image_pixel_limit");
        sdk::imagePixelLimit().reset();
        EXPECT_EQ(sdk::imagePixelLimit().value(), 4096u * 4096u) << value;
        EXPECT_TRUE(log.contains("settings: talvo2d.image_pixel_limit is not a whole number from 1 to "
                                 "1073741824; using 16777216"))
            << value << "\n" << log.all();
    }
    sdk::Settings::shared().removeKey("talvo2d.image_pixel_limit");
}
