// Every image decoder, from bytes: PNG, JPEG, GIF, TIFF, WebP (both
// paths) and BMP, chosen by content as packages' images are.
#include "Foundation/NSLog.h"
#include "ImageIO/ImageCodec.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sdk::setLogSink([](const std::string&) {});
    // Big enough for every seed; small enough that a mutated header that
    // declares the most allowed costs milliseconds, not a second.
    sdk::imagePixelLimit().set(1u << 20);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sdk::DecodedImage image;
    std::string error;
    if (sdk::decodeImage(data, size, image, &error)) {
        // What a decoder hands back must be the whole picture it claims.
        if (image.rgba.size() != size_t(image.width) * size_t(image.height) * 4) __builtin_trap();
    }
    sdk::DecodedImage straight;
    if (sdk::decodeWebPStraight(data, size, straight, &error)) {
        if (straight.rgba.size() != size_t(straight.width) * size_t(straight.height) * 4) __builtin_trap();
    }
    return 0;
}
