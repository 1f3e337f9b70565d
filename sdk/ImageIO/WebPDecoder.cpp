/*
 * Decodes WebP bytes into out.rgba after reading the header and checking the size. Smaller images
 * go through libwebp's one-shot call, larger ones through its incremental decoder. Both write
 * straight into out.rgba, so it is sized beforehand and must not be resized while a decoder is
 * using it. A failure after that point resets out and sets error.
 */
#include "ImageIO/ImageDecoders.h"

#include <webp/decode.h>

#include <algorithm>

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
    // A large image is decoded from its bytes a piece at a time, with a
    // look at the deadline between pieces: about kPixelsPerLook pixels'
    // share of the bytes each.
    const size_t pixels = size_t(out.width) * out.height;
    DeadlineLooks looks("decoding WebP");
    if (looks.outOfTimeBefore(pixels)) {
        out = DecodedImage();
        error = gaveUpWords();
        return false;
    }
    // Rounds down: 2.5 times kPixelsPerLook gives 2 pieces, and anything under twice
    // kPixelsPerLook is decoded in one go.
    const size_t pieces = pixels / kPixelsPerLook;
    if (pieces < 2) {
        if (!WebPDecodeRGBAInto(data, length, out.rgba.data(), out.rgba.size(), out.width * 4)) {
            out = DecodedImage();
            error = "WebP data damaged";
            return false;
        }
        return true;
    }
    WebPIDecoder* decoder = WebPINewRGB(MODE_RGBA, out.rgba.data(), out.rgba.size(), out.width * 4);
    if (!decoder) {
        out = DecodedImage();
        error = "out of memory";
        return false;
    }
    // The added 1 keeps the step above zero and the slices to at most pieces: 1000 bytes in 3
    // pieces gives steps of 334, 334 and 332.
    const size_t piece = length / pieces + 1;
    VP8StatusCode status = VP8_STATUS_SUSPENDED;
    for (size_t at = 0; at < length && status == VP8_STATUS_SUSPENDED; at += piece) {
        status = WebPIAppend(decoder, data + at, std::min(piece, length - at));
        if (status == VP8_STATUS_SUSPENDED && looks.outOfTimeAfter(kPixelsPerLook)) break;
    }
    WebPIDelete(decoder);
    // Still suspended here means that the bytes ran out early or the deadline stopped the loop;
    // gaveUp() tells the two apart.
    if (status != VP8_STATUS_OK) {
        error = looks.gaveUp() ? gaveUpWords() : "WebP data damaged";
        out = DecodedImage();
        return false;
    }
    return true;
}

}  // namespace detail
}  // namespace sdk
