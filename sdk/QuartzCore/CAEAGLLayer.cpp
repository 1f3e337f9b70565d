/*
 * Describes the storage a GL render buffer needs, worked out afresh at each call from the layer's
 * bounds, contents scale, opaque flag and drawable properties.
 */
#include "QuartzCore/CAEAGLLayer.h"

#include <cmath>

CAEAGLLayer::CAEAGLLayer() {
    m_drawableProperties[kEAGLDrawablePropertyRetainedBacking] = NSValue::numberWithBool(false);
    m_drawableProperties[kEAGLDrawablePropertyColorFormat] = NSValue(kEAGLColorFormatRGBA8);
}

namespace {
// Pixel sizes are whole numbers; a negative or absurd size gives 0.
int toPixels(CGFloat points, CGFloat scale) {
    double px = std::round(std::fabs(points) * scale);
    // Tested before the cast, since converting a NaN or an infinity to int is undefined. 100.3
    // points at scale 2 give 200.6, so 201 pixels.
    if (!std::isfinite(px) || px <= 0) return 0;
    if (px > 16384) return 16384;
    return static_cast<int>(px);
}
}  // namespace

sdk::DrawableDescription CAEAGLLayer::drawableDescription() const {
    sdk::DrawableDescription d;
    d.pixelWidth = toPixels(bounds().size.width, contentsScale());
    d.pixelHeight = toPixels(bounds().size.height, contentsScale());
    // Callers can replace the whole dictionary, so the keys set by the constructor may be gone by
    // now.
    auto it = m_drawableProperties.find(kEAGLDrawablePropertyColorFormat);
    d.colorFormat = it != m_drawableProperties.end() && it->second.stringValue() == kEAGLColorFormatRGB565
                        ? kEAGLColorFormatRGB565
                        : kEAGLColorFormatRGBA8;
    it = m_drawableProperties.find(kEAGLDrawablePropertyRetainedBacking);
    d.retainedBacking = it != m_drawableProperties.end() && it->second.boolValue();
    d.opaque = isOpaque();
    return d;
}
