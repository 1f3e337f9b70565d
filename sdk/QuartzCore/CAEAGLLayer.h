#ifndef SDK_QUARTZCORE_CAEAGLLAYER_H
#define SDK_QUARTZCORE_CAEAGLLAYER_H

#include "EAGL/EAGLDrawable.h"
#include "Foundation/NSValue.h"
#include "QuartzCore/CALayer.h"

#include <string>

namespace sdk {
// What a GL layer's drawable is, read from the layer: pixel size
// (bounds × contents scale, rounded), colour format, retained backing and
// opacity.
struct DrawableDescription {
    int pixelWidth = 0;
    int pixelHeight = 0;
    std::string colorFormat;  // kEAGLColorFormatRGBA8 or kEAGLColorFormatRGB565
    bool retainedBacking = false;
    bool opaque = false;
};
}  // namespace sdk

// The layer whose contents are a GL render buffer.
class CAEAGLLayer : public CALayer {
public:
    CAEAGLLayer();
    const NSDictionary& drawableProperties() const { return m_drawableProperties; }
    void setDrawableProperties(const NSDictionary& p) { m_drawableProperties = p; }
    // Missing or unknown colour formats read as RGBA8; a missing retained
    // backing as false.
    sdk::DrawableDescription drawableDescription() const;
    const char* className() const override { return "CAEAGLLayer"; }

private:
    NSDictionary m_drawableProperties;
};

#endif
