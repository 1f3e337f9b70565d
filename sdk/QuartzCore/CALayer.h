#ifndef SDK_QUARTZCORE_CALAYER_H
#define SDK_QUARTZCORE_CALAYER_H

#include "Foundation/CGGeometry.h"
#include "Foundation/NSObject.h"
#include "QuartzCore/CAAnimation.h"
#include "QuartzCore/CATransform3D.h"
#include "QuartzCore/CGColor.h"

#include <string>
#include <utility>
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

    // A line along the inside of the (rounded) bounds.
    CGFloat borderWidth() const { return m_fBorderWidth; }
    void setBorderWidth(CGFloat w) { m_fBorderWidth = w; }
    const CGColor& borderColor() const { return m_tBorderColor; }
    void setBorderColor(const CGColor& c) { m_tBorderColor = c; }
    // Applied about the anchor point when drawn; frame ignores it.
    const CATransform3D& transform() const { return m_tTransform; }
    void setTransform(const CATransform3D& t) { m_tTransform = t; }

    // Animations run on sdk::Clock from the moment they are added (a
    // copy of the key's earlier animation is replaced and stops
    // unfinished). When one ends it is removed (unless it asks to stay)
    // and its delegate hears animationDidStopFinished(true); removing it
    // early tells finished false. Retained while attached.
    void addAnimationForKey(CAAnimation* animation, const std::string& key);
    void removeAnimationForKey(const std::string& key);
    void removeAllAnimations();
    CAAnimation* animationForKey(const std::string& key) const;
    std::vector<std::string> animationKeys() const;
    // The values on screen now: the model values changed by the running
    // animations.
    CALayerPresentation presentation() const;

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
    CGFloat m_fBorderWidth = 0;
    CGColor m_tBorderColor = CGColor{0, 0, 0, 1};
    CATransform3D m_tTransform;
    struct Running {
        std::string key;
        CAAnimation* animation;
        double begin;
        unsigned step;
        bool done;
    };
    void finish(size_t index, bool finished);
    std::vector<Running> m_animations;
};

#endif
