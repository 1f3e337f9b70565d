#ifndef SDK_QUARTZCORE_CALAYER_H
#define SDK_QUARTZCORE_CALAYER_H

#include "Foundation/CGGeometry.h"
#include "Foundation/NSObject.h"

// The part of a view's layer that the system uses: its bounds in points,
// the scale from points to pixels, and opacity.
class CALayer : public NSObject {
public:
    CALayer() = default;
    const CGRect& bounds() const { return m_tBounds; }
    void setBounds(const CGRect& r) { m_tBounds = r; }
    CGFloat contentsScale() const { return m_fContentsScale; }
    void setContentsScale(CGFloat s) { m_fContentsScale = s; }
    bool isOpaque() const { return m_bOpaque; }
    void setOpaque(bool o) { m_bOpaque = o; }
    const char* className() const override { return "CALayer"; }

private:
    CGRect m_tBounds;
    CGFloat m_fContentsScale = 1.0;
    bool m_bOpaque = false;
};

#endif
