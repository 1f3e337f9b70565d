/*
 * Recognises an image format from its leading bytes, hands the data to the matching decoder and
 * turns the result into premultiplied RGBA. The size check and the deadline bookkeeping that
 * decoders call back into are also here, so that limits and their log lines are the same across
 * formats. Decoding fills a local image that is moved to the caller only on success. A second
 * entry point goes directly to the WebP decoder and leaves out the premultiplication.
 */
#include "ImageIO/ImageCodec.h"

#include "ImageIO/ImageDecoders.h"

#include "Foundation/CallDeadline.h"
#include "Foundation/NSLog.h"

#include <cstring>
#include <new>

namespace sdk {

// Built on the first call and shared by later ones, so every caller refers to the same limit
// object.
SettingsLimit& imagePixelLimit() {
    static SettingsLimit limit("talvo2d.image_pixel_limit");
    return limit;
}

// The sides come as long long so that a library's unsigned 32-bit size is not turned negative on
// the way in.
bool imageSizeAllowed(long long width, long long height, int maxSide, std::string& error) {
    if (width <= 0 || height <= 0) {
        error = "image has no pixels";
        return false;
    }
    if (width > maxSide || height > maxSide) {
        error = "image of " + std::to_string(width) + "x" + std::to_string(height) + " pixels has a side over " +
                std::to_string(maxSide);
        return false;
    }
    const uint64_t limit = imagePixelLimit().value();
    // Both sides are at most maxSide, an int, by now, so the 64-bit product cannot overflow. At a
    // limit of 4096 x 4096 = 16,777,216, an image of 5000x4000 is refused for its 20,000,000
    // pixels though neither side need be too long.
    if (uint64_t(width) * uint64_t(height) > limit) {
        error = "image of " + std::to_string(width) + "x" + std::to_string(height) +
                " pixels is over the pixel limit of " + std::to_string(limit);
        // The budget's own line: callers report other failures as they
        // always did, by their result alone.
        NSLog("image refused: %s", error.c_str());
        return false;
    }
    return true;
}

namespace detail {

// Giving up is final: once m_gaveUp is set the deadline is not asked again and the log line is not
// repeated.
bool DeadlineLooks::look() {
    if (m_gaveUp) return true;
    if (!callDeadlinePassed()) return false;
    m_gaveUp = true;
    NSLog("image refused: %s while %s", gaveUpWords().c_str(), m_what);
    return true;
}

// Work smaller than one look's worth does not ask the deadline, but still answers true if an
// earlier look gave up.
bool DeadlineLooks::outOfTimeBefore(size_t pixels) { return pixels >= kPixelsPerLook ? look() : m_gaveUp; }

// Adds up small pieces of work, usually rows, until a look is due. The count then restarts at 0
// and drops any excess: were kPixelsPerLook 2500, rows of 1000 would look after every third one.
bool DeadlineLooks::outOfTimeAfter(size_t pixels) {
    m_since += pixels;
    if (m_since < kPixelsPerLook) return m_gaveUp;
    m_since = 0;
    return look();
}

}  // namespace detail

// Each test checks the length before it touches the bytes. Null data gives Unknown, which
// decodeImage refuses without calling a decoder.
ImageKind detectImageKind(const uint8_t* d, size_t n) {
    if (d == nullptr) return ImageKind::Unknown;
    if (n >= 8 && std::memcmp(d, "\x89PNG\r\n\x1a\n", 8) == 0) return ImageKind::PNG;
    if (n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) return ImageKind::JPEG;
    if (n >= 6 && (std::memcmp(d, "GIF87a", 6) == 0 || std::memcmp(d, "GIF89a", 6) == 0)) return ImageKind::GIF;
    // The zero byte is part of both TIFF marks (little-endian and big-endian), hence memcmp with
    // an explicit length instead of a string comparison.
    if (n >= 4 && (std::memcmp(d, "II*\0", 4) == 0 || std::memcmp(d, "MM\0*", 4) == 0)) return ImageKind::TIFF;
    // Bytes 4 to 7 hold the RIFF size, which varies from file to file, so they are left out of the
    // match.
    if (n >= 12 && std::memcmp(d, "RIFF", 4) == 0 && std::memcmp(d + 8, "WEBP", 4) == 0) return ImageKind::WebP;
    if (n >= 14 && d[0] == 'B' && d[1] == 'M') return ImageKind::BMP;
    return ImageKind::Unknown;
}

const char* imageKindName(ImageKind kind) {
    switch (kind) {
    case ImageKind::PNG: return "PNG";
    case ImageKind::JPEG: return "JPEG";
    case ImageKind::GIF: return "GIF";
    case ImageKind::TIFF: return "TIFF";
    case ImageKind::WebP: return "WebP";
    case ImageKind::BMP: return "BMP";
    default: return "unknown";
    }
}

void premultiplyRGBA(uint8_t* p, size_t pixels) {
    for (size_t i = 0; i < pixels; ++i, p += 4) {
        unsigned a = p[3];
        if (a == 255) continue;
        // Adding 127 rounds to the nearest value: colour 201 at alpha 128 gives (25728 + 127) /
        // 255 = 101, where plain division would give 100. Alpha 0 makes the colour 0.
        p[0] = uint8_t((p[0] * a + 127) / 255);
        p[1] = uint8_t((p[1] * a + 127) / 255);
        p[2] = uint8_t((p[2] * a + 127) / 255);
    }
}

// out is written only on success and *error only on failure, so a refused image leaves the
// caller's previous one untouched.
bool decodeImage(const uint8_t* data, size_t length, DecodedImage& out, std::string* error, int maxSide) {
    std::string reason;
    DecodedImage image;
    bool ok = false;
    // Found outside the try block so that the handler can still name the format.
    ImageKind kind = detectImageKind(data, length);
    // The decoders check the declared size first; what can still run out
    // (a library's own buffers) is a refusal, never an exception for the
    // caller, which may be a script call.
    try {
        switch (kind) {
        case ImageKind::PNG: ok = detail::decodePNG(data, length, image, reason, maxSide); break;
        case ImageKind::JPEG: ok = detail::decodeJPEG(data, length, image, reason, maxSide); break;
        case ImageKind::GIF: ok = detail::decodeGIF(data, length, image, reason, maxSide); break;
        case ImageKind::TIFF: ok = detail::decodeTIFF(data, length, image, reason, maxSide); break;
        case ImageKind::WebP: ok = detail::decodeWebP(data, length, image, reason, maxSide); break;
        case ImageKind::BMP: ok = detail::decodeBMP(data, length, image, reason, maxSide); break;
        default: reason = "unrecognised image data"; break;
        }
    } catch (const std::bad_alloc&) {
        ok = false;
        reason = "out of memory";
        NSLog("image refused: out of memory while decoding %s", imageKindName(kind));
    }
    if (ok && (image.width <= 0 || image.height <= 0)) {
        ok = false;
        reason = "image has no pixels";
    }
    if (!ok) {
        if (error) *error = reason;
        return false;
    }
    // Premultiplying twice would darken the colours, so pixels a decoder delivered premultiplied
    // are left alone and the flag is set once the work is done.
    if (image.hasAlpha && !image.premultiplied) {
        premultiplyRGBA(image.rgba.data(), size_t(image.width) * image.height);
        image.premultiplied = true;
    }
    out = std::move(image);
    return true;
}

// Does no format detection: data of another kind is left for the WebP decoder to judge. The side
// limit is the same 65535 that decodeImage has by default.
bool decodeWebPStraight(const uint8_t* data, size_t length, DecodedImage& out, std::string* error) {
    std::string reason;
    DecodedImage image;
    bool ok = false;
    try {
        ok = detail::decodeWebP(data, length, image, reason, 65535);
    } catch (const std::bad_alloc&) {
        // ok is still false here, since the exception came before the assignment.
        reason = "out of memory";
        NSLog("image refused: out of memory while decoding WebP");
    }
    if (!ok) {
        if (error) *error = reason;
        return false;
    }
    out = std::move(image);
    return true;
}

}  // namespace sdk
