#ifndef SDK_IMAGEIO_IMAGEDECODERS_H
#define SDK_IMAGEIO_IMAGEDECODERS_H

#include "ImageIO/ImageCodec.h"

// One decoder per format over its Debian library. Each fills straight
// RGBA (alpha 255 where the source has none) and sets hasAlpha; the
// dispatcher premultiplies afterwards. A decoder that already delivers
// premultiplied pixels sets premultiplied itself.
namespace sdk {
namespace detail {

bool decodePNG(const uint8_t* data, size_t length, DecodedImage& out, std::string& error, int maxSide);
bool decodeJPEG(const uint8_t* data, size_t length, DecodedImage& out, std::string& error, int maxSide);
bool decodeGIF(const uint8_t* data, size_t length, DecodedImage& out, std::string& error, int maxSide);
bool decodeTIFF(const uint8_t* data, size_t length, DecodedImage& out, std::string& error, int maxSide);
bool decodeWebP(const uint8_t* data, size_t length, DecodedImage& out, std::string& error, int maxSide);
bool decodeBMP(const uint8_t* data, size_t length, DecodedImage& out, std::string& error, int maxSide);

}  // namespace detail
}  // namespace sdk

#endif
