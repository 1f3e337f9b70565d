#ifndef SDK_IMAGEIO_IMAGECODEC_H
#define SDK_IMAGEIO_IMAGECODEC_H

#include "FileIO/AtomicWrite.h"
#include "Foundation/SDKSettingsLimit.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The platform's image decoder and encoder: encoded bytes in, 8-bit RGBA
// rows from the top down out. The format is found from the content, never
// from a file name (packages hide their images behind other extensions).
namespace sdk {

enum class ImageKind { Unknown, PNG, JPEG, GIF, TIFF, WebP, BMP };

struct DecodedImage {
    int width = 0;
    int height = 0;
    // The source carried alpha (an alpha channel, a transparent colour or
    // a transparent index). Then the colour bytes are premultiplied by
    // alpha; otherwise the fourth byte of every pixel is 255.
    bool hasAlpha = false;
    bool premultiplied = false;
    std::vector<uint8_t> rgba;
};

// The most pixels (width x height) an image may declare before anything
// is allocated for it: settings key "talvo2d.image_pixel_limit", by
// default 4096 x 4096, the largest texture the engine makes. Downloaded
// images are input: a few bytes can declare 65,535 x 65,535 pixels.
SettingsLimit& imagePixelLimit();
// Whether a declared size may be decoded: positive sides no longer than
// maxSide and no more pixels than imagePixelLimit(). Otherwise false with
// the reason in error, naming the size; over the pixel limit it also
// writes the log line "image refused: <reason>".
bool imageSizeAllowed(long long width, long long height, int maxSide, std::string& error);

ImageKind detectImageKind(const uint8_t* data, size_t length);
const char* imageKindName(ImageKind kind);

// Decodes PNG, JPEG, GIF (first frame), TIFF, WebP or BMP. Returns false (and a
// reason in *error) for anything else, for damaged data, for images wider
// or taller than maxSide or over the pixel limit, and when memory runs out.
bool decodeImage(const uint8_t* data, size_t length, DecodedImage& out, std::string* error = nullptr,
                 int maxSide = 65535);

// WebP without premultiplication (straight alpha), as the engine's own
// WebP path expects.
bool decodeWebPStraight(const uint8_t* data, size_t length, DecodedImage& out, std::string* error = nullptr);

// c * a / 255, rounded, in place over RGBA pixels.
void premultiplyRGBA(uint8_t* rgba, size_t pixels);

// channels 3 (RGB) or 4 (RGBA). With premultipliedInput the colour is
// divided back by alpha before encoding, since PNG stores straight alpha.
bool encodePNG(const uint8_t* pixels, int width, int height, int channels, bool premultipliedInput,
               std::vector<uint8_t>& out);
// channels 3 (RGB) or 4 (RGBA, alpha dropped); quality 0-100.
bool encodeJPEG(const uint8_t* pixels, int width, int height, int channels, int quality,
                std::vector<uint8_t>& out);

}  // namespace sdk

#endif
