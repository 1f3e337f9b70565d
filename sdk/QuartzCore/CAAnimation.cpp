/*
 * Works out what a layer shows at a moment of an animation: applyAt takes a fraction of the
 * running time, bends it by the timing curve and writes the result into the caller's
 * CALayerPresentation. A group turns its fraction into seconds and hands its animations fractions
 * of their own. The factories return autoreleased objects, so a caller that keeps one must retain
 * it.
 */
#include "QuartzCore/CAAnimation.h"

#include <cstring>

const char* const kCAMediaTimingFunctionLinear = "linear";
const char* const kCAMediaTimingFunctionEaseIn = "easeIn";
const char* const kCAMediaTimingFunctionEaseOut = "easeOut";
const char* const kCAMediaTimingFunctionEaseInEaseOut = "easeInEaseOut";
const char* const kCAMediaTimingFunctionDefault = "default";

CAMediaTimingFunction CAMediaTimingFunction::functionWithName(const char* name) {
    CAMediaTimingFunction f;
    std::string n = name ? name : "";
    if (n == kCAMediaTimingFunctionEaseIn) f.m_curve = sdk::TimingCurve::easeIn();
    else if (n == kCAMediaTimingFunctionEaseOut) f.m_curve = sdk::TimingCurve::easeOut();
    else if (n == kCAMediaTimingFunctionEaseInEaseOut) f.m_curve = sdk::TimingCurve::easeInEaseOut();
    else if (n == kCAMediaTimingFunctionDefault) f.m_curve = {0.25, 0.1, 0.25, 1};
    else f.m_curve = sdk::TimingCurve::linear();
    return f;
}

CAAnimation* CAAnimation::animation() {
    CAAnimation* a = new CAAnimation();
    a->autorelease();
    return a;
}

CABasicAnimation* CABasicAnimation::animationWithKeyPath(const std::string& keyPath) {
    CABasicAnimation* a = new CABasicAnimation();
    a->m_sKeyPath = keyPath;
    a->autorelease();
    return a;
}

namespace {
double lerp(double a, double b, double f) { return a + (b - a) * f; }
}

// An end that is unset, or of a kind the key path does not take, is read from p as it comes in:
// with p.opacity 1, just a to value of 0 and no timing curve, f 0.25 gives 0.75. So p must start
// from the layer's own values, as starting from the last result would compound the change. Other
// key paths leave p as it is.
void CABasicAnimation::applyAt(double f, CALayerPresentation& p) const {
    double c = curved(f);
    if (m_sKeyPath == "opacity") {
        double from = m_from.kind == CAAnimationValue::Number ? m_from.number : p.opacity;
        double to = m_to.kind == CAAnimationValue::Number ? m_to.number : p.opacity;
        p.opacity = static_cast<float>(lerp(from, to, c));
    } else if (m_sKeyPath == "transform" || m_sKeyPath == "transform.scale") {
        // A scale key path takes plain numbers as uniform scales.
        auto asTransform = [&](const CAAnimationValue& v) {
            if (v.kind == CAAnimationValue::Transform) return v.transform;
            if (v.kind == CAAnimationValue::Number) return CATransform3DMakeScale(v.number, v.number, 1);
            return p.transform;
        };
        p.transform = CATransform3DInterpolate(asTransform(m_from), asTransform(m_to), c);
    } else if (m_sKeyPath == "position") {
        CGPoint from = m_from.kind == CAAnimationValue::Point ? m_from.point : p.position;
        CGPoint to = m_to.kind == CAAnimationValue::Point ? m_to.point : p.position;
        p.position = CGPointMake(lerp(from.x, to.x, c), lerp(from.y, to.y, c));
    }
}

CAAnimationGroup* CAAnimationGroup::animation() {
    CAAnimationGroup* a = new CAAnimationGroup();
    a->autorelease();
    return a;
}

CAAnimationGroup::~CAAnimationGroup() {
    for (CAAnimation* a : m_animations) a->release();
}

void CAAnimationGroup::setAnimations(const std::vector<CAAnimation*>& animations) {
    for (CAAnimation* a : animations)
        if (a) a->retain();
    // Released after the new ones are retained, so that an animation in both lists is not
    // destroyed in between.
    for (CAAnimation* a : m_animations) a->release();
    m_animations.clear();
    for (CAAnimation* a : animations)
        if (a) m_animations.push_back(a);
}

void CAAnimationGroup::applyAt(double f, CALayerPresentation& p) const {
    double groupTime = curved(f) * effectiveDuration();
    for (const CAAnimation* a : m_animations) {
        // In a group of 1 s without a curve, f 0.5 is 0.5 s: a child of 2 s gets 0.25, and one of
        // 0.25 s gets 2, held at 1 so that it rests at its end.
        double d = a->duration() > 0 ? a->duration() : effectiveDuration();
        double local = d > 0 ? groupTime / d : 1;
        a->applyAt(local > 1 ? 1 : local, p);
    }
}
