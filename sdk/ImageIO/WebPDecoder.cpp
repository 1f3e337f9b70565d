#include "ImageIO/ImageDecoders.h"

#include <webp/decode.h>

// WebP through libwebp, straight alpha.
namespace sdk {
namespace detail {

bool decodeWebP(const uint8_t* data, size_t length, DecodedImage& out, std::string& error, int maxSide) {
    WebPBitstreamFeatures features;
    if (!data || WebPGetFeatures(data, length, &features) != VP8_STATUS_OK) {
        error = "WebP header unreadable";
        return false;
    }
    if (!imageSizeAllowed(features.width, features.height, maxSide, error)) return false;
    out.width = features.width;
    out.height = features.height;
    out.hasAlpha = features.has_alpha != 0;
    out.rgba.resize(size_t(out.width) * out.height * 4);
    if (!WebPDecodeRGBAInto(data, length, out.rgba.data(), out.rgba.size(), out.width * 4)) {
        out = DecodedImage();
        error = "WebP data damaged";
        return false;
    }
    return true;
}

}  // namespace detail
}  // namespace sdk
