#ifndef SDK_QUARTZCORE_CAEAGLLAYER_H
#define SDK_QUARTZCORE_CAEAGLLAYER_H

#include "EAGL/EAGLDrawable.h"
#include "Foundation/NSValue.h"
#include "QuartzCore/CALayer.h"

// The layer whose contents are a GL render buffer: the drawable a context
// gives storage to.
class CAEAGLLayer : public CALayer, public EAGLDrawable {
public:
    CAEAGLLayer();
    const NSDictionary& drawableProperties() const { return m_drawableProperties; }
    void setDrawableProperties(const NSDictionary& p) { m_drawableProperties = p; }
    // Pixel size is bounds × contents scale, rounded. Missing or unknown
    // colour formats read as RGBA8; a missing retained backing as false.
    sdk::DrawableDescription drawableDescription() const override;
    const char* className() const override { return "CAEAGLLayer"; }

private:
    NSDictionary m_drawableProperties;
};

#endif
