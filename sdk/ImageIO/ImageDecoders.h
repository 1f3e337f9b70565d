#ifndef SDK_IMAGEIO_IMAGEDECODERS_H
#define SDK_IMAGEIO_IMAGEDECODERS_H

#include "Foundation/CallDeadline.h"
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

// Decoding or encoding a large image inside a script's call can take
// seconds of that call's time in one C function: the coders look at the
// call's deadline (Foundation/CallDeadline.h) once per kPixelsPerLook
// pixels of work and give up once it has passed.
class DeadlineLooks {
public:
    // what: the work, for the log line ("encoding PNG").
    explicit DeadlineLooks(const char* what) : m_what(what) {}
    // Work of pixels pixels is about to start: a large image looks first,
    // so that a call already out of time does none of it.
    bool outOfTimeBefore(size_t pixels);
    // Work of pixels pixels was done: true once the deadline has passed
    // (said in the log once), at a look due.
    bool outOfTimeAfter(size_t pixels);
    bool gaveUp() const { return m_gaveUp; }

private:
    bool look();
    const char* m_what;
    size_t m_since = 0;
    bool m_gaveUp = false;
};

// What a coder that gave up says as its error: which budget cut it
// ("the package ran out of its call's time").
inline std::string gaveUpWords() { return "the package " + budgetCutWords(); }

}  // namespace detail
}  // namespace sdk

#endif
