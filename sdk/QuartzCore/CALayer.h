#ifndef SDK_QUARTZCORE_CALAYER_H
#define SDK_QUARTZCORE_CALAYER_H

#include "Foundation/CGGeometry.h"
#include "Foundation/NSObject.h"
#include "QuartzCore/CGColor.h"

#include <vector>

class CGImage;

// A rectangle of content in a tree of layers. Geometry is the platform's
// without transforms: a layer sits in its superlayer's space with its
// anchor point (unit coordinates of its bounds, default the middle) at
// its position; its own space starts at its bounds' origin. frame is
// derived from those. A layer retains its sublayers and its contents;
// sublayers draw after (above) their superlayer, in order.
class CALayer : public NSObject {
public:
    CALayer() = default;
    ~CALayer() override;

    const CGRect& bounds() const { return m_tBounds; }
    void setBounds(const CGRect& r) { m_tBounds = r; }
    const CGPoint& position() const { return m_tPosition; }
    void setPosition(const CGPoint& p) { m_tPosition = p; }
    const CGPoint& anchorPoint() const { return m_tAnchorPoint; }
    void setAnchorPoint(const CGPoint& p) { m_tAnchorPoint = p; }
    // The bounds placed in the superlayer's space.
    CGRect frame() const;
    // Sets the bounds' size and moves the position so that the frame is r.
    void setFrame(const CGRect& r);

    CGFloat contentsScale() const { return m_fContentsScale; }
    void setContentsScale(CGFloat s) { m_fContentsScale = s; }
    bool isOpaque() const { return m_bOpaque; }
    void setOpaque(bool o) { m_bOpaque = o; }
    bool isHidden() const { return m_bHidden; }
    void setHidden(bool h) { m_bHidden = h; }
    float opacity() const { return m_fOpacity; }
    void setOpacity(float o) { m_fOpacity = o; }

    // The image stretched over the bounds (null: nothing).
    CGImage* contents() const { return m_pContents; }
    void setContents(CGImage* image);
    const CGColor& backgroundColor() const { return m_tBackgroundColor; }
    void setBackgroundColor(const CGColor& c) { m_tBackgroundColor = c; }
    CGFloat cornerRadius() const { return m_fCornerRadius; }
    void setCornerRadius(CGFloat r) { m_fCornerRadius = r; }
    // Clips the contents to the rounded bounds and the sublayers to the
    // bounds.
    bool masksToBounds() const { return m_bMasksToBounds; }
    void setMasksToBounds(bool m) { m_bMasksToBounds = m; }

    CALayer* superlayer() const { return m_pSuperlayer; }
    const std::vector<CALayer*>& sublayers() const { return m_sublayers; }
    // Adds on top; a layer already in a tree leaves its old place first.
    // A layer cannot become its own ancestor.
    void addSublayer(CALayer* layer);
    void insertSublayerAtIndex(CALayer* layer, size_t index);
    void removeFromSuperlayer();

    const char* className() const override { return "CALayer"; }

private:
    CGRect m_tBounds;
    CGPoint m_tPosition;
    CGPoint m_tAnchorPoint{0.5, 0.5};
    CGFloat m_fContentsScale = 1.0;
    bool m_bOpaque = false;
    bool m_bHidden = false;
    float m_fOpacity = 1.0f;
    CGImage* m_pContents = nullptr;
    CGColor m_tBackgroundColor;
    CGFloat m_fCornerRadius = 0;
    bool m_bMasksToBounds = false;
    CALayer* m_pSuperlayer = nullptr;
    std::vector<CALayer*> m_sublayers;
};

#endif
