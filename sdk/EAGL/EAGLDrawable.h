#ifndef SDK_EAGL_EAGLDRAWABLE_H
#define SDK_EAGL_EAGLDRAWABLE_H

#include <string>

// Keys and values of a GL layer's drawable properties.
extern const char* const kEAGLDrawablePropertyRetainedBacking;  // bool number
extern const char* const kEAGLDrawablePropertyColorFormat;      // string, one of the formats below
extern const char* const kEAGLColorFormatRGBA8;                 // "EAGLColorFormatRGBA8"
extern const char* const kEAGLColorFormatRGB565;                // "EAGLColorFormat565"

namespace sdk {
// What a drawable is: pixel size, colour format, retained backing and
// opacity.
struct DrawableDescription {
    int pixelWidth = 0;
    int pixelHeight = 0;
    std::string colorFormat;  // kEAGLColorFormatRGBA8 or kEAGLColorFormatRGB565
    bool retainedBacking = false;
    bool opaque = false;
};
}  // namespace sdk

// What a context gives render-buffer storage to. The GL layer
// (QuartzCore's CAEAGLLayer) is one; contexts know drawables only through
// this, so the GL contexts sit below the layer tree that draws with them.
class EAGLDrawable {
public:
    virtual ~EAGLDrawable() = default;
    virtual sdk::DrawableDescription drawableDescription() const = 0;
};

#endif
