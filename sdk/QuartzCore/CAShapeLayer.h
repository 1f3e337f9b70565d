#ifndef SDK_QUARTZCORE_CASHAPELAYER_H
#define SDK_QUARTZCORE_CASHAPELAYER_H

#include "QuartzCore/CALayer.h"
#include "QuartzCore/CGPath.h"

// A layer that fills and strokes a path given in its own space.
class CAShapeLayer : public CALayer {
public:
    static CAShapeLayer* layer();
    const CGPath& path() const { return m_path; }
    void setPath(const CGPath& p) { m_path = p; }
    const CGColor& fillColor() const { return m_tFill; }
    void setFillColor(const CGColor& c) { m_tFill = c; }
    const CGColor& strokeColor() const { return m_tStroke; }
    void setStrokeColor(const CGColor& c) { m_tStroke = c; }
    CGFloat lineWidth() const { return m_fLineWidth; }
    void setLineWidth(CGFloat w) { m_fLineWidth = w; }
    const char* className() const override { return "CAShapeLayer"; }

private:
    CGPath m_path;
    CGColor m_tFill = CGColor{0, 0, 0, 1};  // the platform's default fill is opaque black
    CGColor m_tStroke;                      // no stroke
    CGFloat m_fLineWidth = 1;
};

#endif
