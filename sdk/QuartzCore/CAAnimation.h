#ifndef SDK_QUARTZCORE_CAANIMATION_H
#define SDK_QUARTZCORE_CAANIMATION_H

#include "Foundation/CGGeometry.h"
#include "Foundation/NSObject.h"
#include "QuartzCore/CATransform3D.h"
#include "QuartzCore/SDKAnimator.h"

#include <string>
#include <vector>

class CAAnimation;
class CALayer;

extern const char* const kCAMediaTimingFunctionLinear;
extern const char* const kCAMediaTimingFunctionEaseIn;
extern const char* const kCAMediaTimingFunctionEaseOut;
extern const char* const kCAMediaTimingFunctionEaseInEaseOut;
extern const char* const kCAMediaTimingFunctionDefault;

// A named timing curve.
class CAMediaTimingFunction {
public:
    // Unknown names give the linear curve.
    static CAMediaTimingFunction functionWithName(const char* name);
    double apply(double t) const { return m_curve.apply(t); }
    const sdk::TimingCurve& curve() const { return m_curve; }

private:
    sdk::TimingCurve m_curve;
};

// Told when an animation starts and stops (finished: it ran to its end
// rather than being removed). Optional methods do nothing.
class CAAnimationDelegate {
public:
    virtual ~CAAnimationDelegate() = default;
    virtual void animationDidStart(CAAnimation* anim) {}
    virtual void animationDidStopFinished(CAAnimation* anim, bool finished) {}
};

// What a key path animates between: a number or a transform.
struct CAAnimationValue {
    enum Kind { None, Number, Transform, Point } kind = None;
    double number = 0;
    CATransform3D transform;
    CGPoint point;
    static CAAnimationValue withNumber(double n) {
        CAAnimationValue v;
        v.kind = Number;
        v.number = n;
        return v;
    }
    static CAAnimationValue withTransform(const CATransform3D& t) {
        CAAnimationValue v;
        v.kind = Transform;
        v.transform = t;
        return v;
    }
    static CAAnimationValue withPoint(CGPoint p) {
        CAAnimationValue v;
        v.kind = Point;
        v.point = p;
        return v;
    }
};

// The values of a layer that animations change while they run (the
// presentation), starting from the layer's own (model) values.
struct CALayerPresentation {
    float opacity = 1;
    CATransform3D transform;
    CGPoint position;
};

// Base of layer animations: duration (0.25 s when 0), timing curve,
// delegate (not retained), and removal on completion (the default).
class CAAnimation : public NSObject {
public:
    static CAAnimation* animation();
    double duration() const { return m_dDuration; }
    void setDuration(double d) { m_dDuration = d; }
    double effectiveDuration() const { return m_dDuration > 0 ? m_dDuration : 0.25; }
    const CAMediaTimingFunction& timingFunction() const { return m_timing; }
    void setTimingFunction(const CAMediaTimingFunction& f) {
        m_timing = f;
        m_bHasTiming = true;
    }
    bool hasTimingFunction() const { return m_bHasTiming; }
    CAAnimationDelegate* delegate() const { return m_pDelegate; }
    void setDelegate(CAAnimationDelegate* d) { m_pDelegate = d; }
    bool isRemovedOnCompletion() const { return m_bRemovedOnCompletion; }
    void setRemovedOnCompletion(bool r) { m_bRemovedOnCompletion = r; }

    // Applies the animation at local time fraction f (0..1, before the
    // timing curve) to the presentation.
    virtual void applyAt(double f, CALayerPresentation& p) const {}
    const char* className() const override { return "CAAnimation"; }

protected:
    double curved(double f) const { return m_bHasTiming ? m_timing.apply(f) : f; }

private:
    double m_dDuration = 0;
    CAMediaTimingFunction m_timing;
    bool m_bHasTiming = false;
    CAAnimationDelegate* m_pDelegate = nullptr;
    bool m_bRemovedOnCompletion = true;
};

// Animates one key path ("opacity", "transform", "transform.scale",
// "position") from one value to another.
class CABasicAnimation : public CAAnimation {
public:
    // Autoreleased.
    static CABasicAnimation* animationWithKeyPath(const std::string& keyPath);
    const std::string& keyPath() const { return m_sKeyPath; }
    const CAAnimationValue& fromValue() const { return m_from; }
    void setFromValue(const CAAnimationValue& v) { m_from = v; }
    const CAAnimationValue& toValue() const { return m_to; }
    void setToValue(const CAAnimationValue& v) { m_to = v; }
    void applyAt(double f, CALayerPresentation& p) const override;
    const char* className() const override { return "CABasicAnimation"; }

private:
    std::string m_sKeyPath;
    CAAnimationValue m_from, m_to;
};

// Runs its animations together over its own duration; an animation of
// the group without a duration of its own lasts as long as the group.
class CAAnimationGroup : public CAAnimation {
public:
    static CAAnimationGroup* animation();
    ~CAAnimationGroup() override;
    const std::vector<CAAnimation*>& animations() const { return m_animations; }
    // Retains the animations.
    void setAnimations(const std::vector<CAAnimation*>& animations);
    void applyAt(double f, CALayerPresentation& p) const override;
    const char* className() const override { return "CAAnimationGroup"; }

private:
    std::vector<CAAnimation*> m_animations;
};

#endif
