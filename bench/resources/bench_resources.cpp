// Prints MB/s (of decoded bytes) for decoding and uploading PNG, JPEG,
// WebP, GIF and TIFF images, for inflating gzip data, and for zcat and
// djpeg on the same files. Figures only; nothing is asserted.

#include "CCConfiguration.h"
#include "EAGL/EAGLContext.h"
#include "ImageIO/ImageCodec.h"
#include "cocoa/CCPoolManager.h"
#include "platform/CCFileUtils.h"
#include "platform/CCImage.h"
#include "platform/ios/CCFileUtilsIOS.h"
#include "shaders/CCShaderCache.h"
#include "shaders/ccGLStateCache.h"
#include "support/zip_support/ZipUtils.h"
#include "textures/CCTexture2D.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>
#include <webp/encode.h>
#include <zlib.h>

using namespace talvo2d;
using Clock = std::chrono::steady_clock;

namespace {

// Set once at the start of main, before any other function reads it. It has no trailing slash, so
// each path built from it adds its own.
std::string g_dir;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// An existing file of the same name is overwritten, so the folder can be reused from run to run.
// The stream closes as the function returns, so later reads and outside commands find the whole
// file.
void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A file that cannot be opened gives an empty vector, not an error.
std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A photograph-like test card: gradients, rings and noise, with alpha.
std::vector<uint8_t> testCard(int w, int h, bool alpha) {
    std::vector<uint8_t> px(size_t(w) * h * 4);
    unsigned seed = 12345;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Unsigned arithmetic wraps, and the seed is fixed, so every run encodes the same
            // noise, and the cards with and without alpha share their colours.
            seed = seed * 1103515245 + 12345;
            const float r = std::sqrt(float((x - w / 2) * (x - w / 2) + (y - h / 2) * (y - h / 2)));
            uint8_t* p = &px[(size_t(y) * w + x) * 4];
            p[0] = uint8_t(x * 255 / w);
            p[1] = uint8_t(127 + 127 * std::sin(r / 9));
            // Noise adds 0 to 15, and the mask wraps what passes 255: in the last of 1024 rows 254
            // + 15 = 269 becomes 13, a dark speck in a bright area.
            p[2] = uint8_t((y * 255 / h + ((seed >> 16) & 15)) & 255);
            // Alpha falls from 255 at the left to 56 at the right edge of a 1024-pixel card (255 -
            // 199), so no pixel is fully transparent.
            p[3] = alpha ? uint8_t(255 - (x * 200 / w)) : 255;
        }
    }
    return px;
}

// Sums decoding and uploading separately over the rounds, with a new image and texture in each.
// The first failed decode ends the function without a figure.
void decodeUpload(const char* label, const std::string& path, CCImage::EImageFormat format, int rounds) {
    unsigned long size = 0;
    double decodeTime = 0, uploadTime = 0;
    size_t pixelBytes = 0;
    for (int i = 0; i < rounds; ++i) {
        auto t0 = Clock::now();
        CCImage* image = new CCImage();
        if (!image->initWithImageFile(path.c_str(), format)) {
            std::printf("%-28s could not decode %s\n", label, path.c_str());
            image->release();
            return;
        }
        auto t1 = Clock::now();
        CCTexture2D* texture = new CCTexture2D();
        texture->initWithImage(image);
        // GL may queue the upload; waiting here puts the driver's work inside the upload time.
        glFinish();
        auto t2 = Clock::now();
        // Four bytes a pixel whatever the file holds, so the formats compare on one scale: a 1024
        // x 1024 card counts as 4,194,304 bytes.
        pixelBytes = size_t(image->getWidth()) * image->getHeight() * 4;
        decodeTime += seconds(t0, t1);
        uploadTime += seconds(t1, t2);
        texture->release();
        image->release();
    }
    (void)size;
    const double mb = double(pixelBytes) * rounds / 1e6;
    std::printf("%-28s decode %8.1f MB/s   decode+upload %8.1f MB/s\n", label, mb / decodeTime,
                mb / (decodeTime + uploadTime));
}

// Total seconds for all rounds, shell start included, or -1 as soon as one run exits with a
// failure; callers print a figure only when the result is above zero.
double timeCommand(const std::string& command, int rounds) {
    auto t0 = Clock::now();
    for (int i = 0; i < rounds; ++i) {
        if (std::system(command.c_str()) != 0) return -1;
    }
    return seconds(t0, Clock::now());
}

}  // namespace

int main() {
    const char* tmp = std::getenv("TMPDIR");
    g_dir = std::string(tmp ? tmp : "/tmp") + "/talvo-bench-resources";
    std::system(("mkdir -p '" + g_dir + "'").c_str());
    CCFileUtilsIOS::setApplicationRoots(g_dir, g_dir + "/docs");
    CCPoolManager::sharedPoolManager()->push();

    std::string why;
    // Without GL the run ends with a message and exit status 0, so it does not count as a failure.
    if (!sdk::glAvailable(&why)) {
        std::printf("no headless GL: %s\n", why.c_str());
        return 0;
    }
    EAGLContext* context = (new EAGLContext())->initWithAPI(kEAGLRenderingAPIOpenGLES2);
    EAGLContext::setCurrentContext(context);
    CCConfiguration::sharedConfiguration()->gatherGPUInfo();

    const int W = 1024, H = 1024;
    std::vector<uint8_t> card = testCard(W, H, true);
    // JPEG stores no alpha, so its source card is fully opaque.
    std::vector<uint8_t> opaque = testCard(W, H, false);
    std::vector<uint8_t> png, jpg;
    sdk::encodePNG(card.data(), W, H, 4, false, png);
    sdk::encodeJPEG(opaque.data(), W, H, 4, 90, jpg);
    writeFile(g_dir + "/card.png", png);
    writeFile(g_dir + "/card.jpg", jpg);
    uint8_t* webp = nullptr;
    // The library allocates the output, so the bytes are copied to the file before WebPFree
    // releases them.
    size_t webpSize = WebPEncodeRGBA(card.data(), W, H, W * 4, 80, &webp);
    writeFile(g_dir + "/card.webp", std::vector<uint8_t>(webp, webp + webpSize));
    WebPFree(webp);
    const std::string src = talvotest::joined(TALVO_SOURCE_DIR, "/tests/resources/data/images/");
    std::system(("cp '" + src + "pwrdLogo100.gif' '" + src + "folder-templates.tif' '" + src + "sqlite-changelog.gz' '" +
                 g_dir + "/'")
                    .c_str());

    std::printf("Image decode + upload (1024 x 1024 test card unless named; MB of RGBA pixels)\n");
    decodeUpload("PNG (RGBA)", g_dir + "/card.png", CCImage::kFmtPng, 5);
    decodeUpload("JPEG (q90)", g_dir + "/card.jpg", CCImage::kFmtJpg, 10);
    decodeUpload("WebP (q80, alpha)", g_dir + "/card.webp", CCImage::kFmtWebp, 10);
    // Small images need more rounds for a measurable time: 100 x 64 x 4 bytes x 200 rounds is
    // still only 5.12 MB, against about 42 MB for the JPEG.
    decodeUpload("GIF (100 x 64)", g_dir + "/pwrdLogo100.gif", CCImage::kFmtUnKnown, 200);
    decodeUpload("TIFF (48 x 48)", g_dir + "/folder-templates.tif", CCImage::kFmtTiff, 200);

    const int djpegRounds = 10;
    double djpeg = timeCommand("djpeg '" + g_dir + "/card.jpg' > /dev/null", djpegRounds);
    if (djpeg > 0) {
        // Counted at three bytes a pixel, unlike the RGBA figures above: the same pixel rate
        // prints as three quarters of their MB/s.
        std::printf("%-28s decode %8.1f MB/s   (RGB output, process start included)\n", "djpeg (same JPEG)",
                    double(W) * H * 3 * djpegRounds / 1e6 / djpeg);
    }

    // Read before the clock starts, so the in-memory figure holds no file access, while the two
    // that follow open the file in every round.
    std::vector<uint8_t> gz = readFile(g_dir + "/sqlite-changelog.gz");
    const int rounds = 20;
    size_t inflated = 0;
    auto t0 = Clock::now();
    for (int i = 0; i < rounds; ++i) {
        unsigned char* out = nullptr;
        inflated = size_t(ZipUtils::ccInflateMemory(gz.data(), unsigned(gz.size()), &out));
        // This buffer is released with delete[], the one from ccInflateGZipFile below with free;
        // the two calls are not interchangeable.
        delete[] out;
    }
    double memory = seconds(t0, Clock::now());
    t0 = Clock::now();
    const std::string gzPath = g_dir + "/sqlite-changelog.gz";
    for (int i = 0; i < rounds; ++i) {
        unsigned char* out = nullptr;
        ZipUtils::ccInflateGZipFile(gzPath.c_str(), &out);
        std::free(out);
    }
    double file = seconds(t0, Clock::now());
    double zcat = timeCommand("zcat '" + gzPath + "' > /dev/null", rounds);
    std::printf("\nInflation (%zu bytes out of a %zu-byte gzip file from Debian)\n", inflated, gz.size());
    std::printf("%-28s %8.1f MB/s\n", "ccInflateMemory", double(inflated) * rounds / 1e6 / memory);
    std::printf("%-28s %8.1f MB/s\n", "ccInflateGZipFile", double(inflated) * rounds / 1e6 / file);
    if (zcat > 0) {
        std::printf("%-28s %8.1f MB/s   (process start included)\n", "zcat", double(inflated) * rounds / 1e6 / zcat);
    }

    // GL objects can be deleted only while their context is current, so the shader cache goes
    // before the context is unset and released.
    CCShaderCache::purgeSharedShaderCache();
    ccGLInvalidateStateCache();
    CCConfiguration::purgeConfiguration();
    EAGLContext::setCurrentContext(nullptr);
    context->release();
    CCFileUtils::purgeFileUtils();
    return 0;
}
