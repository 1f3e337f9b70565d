/*
 * Keeps a tree of retained sublayers and a list of running animations, and computes what the layer
 * looks like at the current moment. Adding an animation registers a step with the shared animator;
 * that step, or a removal by key, leads to finish(), which tells the delegate and drops the entry
 * or keeps it marked done. The model values are left alone by animations: presentation() copies
 * them and applies each animation to the copy.
 */
#include "QuartzCore/CALayer.h"

#include "Foundation/SDKClock.h"
#include "QuartzCore/SDKAnimator.h"

#include "QuartzCore/CGImage.h"

#include <algorithm>

CALayer::~CALayer() {
    for (Running& r : m_animations) {
        // The step captures this layer, so it must not outlive it.
        sdk::Animator::shared().remove(r.step);
        r.animation->release();
    }
    for (CALayer* l : m_sublayers) {
        // A sublayer that others also retain lives on, and must not point back to a destroyed
        // parent.
        l->m_pSuperlayer = nullptr;
        l->release();
    }
    if (m_pContents) m_pContents->release();
}

CGRect CALayer::frame() const {
    return CGRectMake(m_tPosition.x - m_tAnchorPoint.x * m_tBounds.size.width,
                      m_tPosition.y - m_tAnchorPoint.y * m_tBounds.size.height, m_tBounds.size.width,
                      m_tBounds.size.height);
}

void CALayer::setFrame(const CGRect& r) {
    m_tBounds.size = r.size;
    // The inverse of frame(): with the anchor at 0.5, 0.5, a frame at 10, 20 of size 100 by 50
    // puts the position at 60, 45.
    m_tPosition = CGPointMake(r.origin.x + m_tAnchorPoint.x * r.size.width,
                              r.origin.y + m_tAnchorPoint.y * r.size.height);
}

void CALayer::setContents(CGImage* image) {
    if (image == m_pContents) return;
    if (image) image->retain();
    if (m_pContents) m_pContents->release();
    m_pContents = image;
}

void CALayer::addSublayer(CALayer* layer) { insertSublayerAtIndex(layer, m_sublayers.size()); }

void CALayer::insertSublayerAtIndex(CALayer* layer, size_t index) {
    if (!layer) return;
    // Refuses the layer itself and any of its ancestors, which would make the tree a cycle.
    for (const CALayer* l = this; l; l = l->m_pSuperlayer)
        if (l == layer) return;
    // Taken before the removal, which releases the old parent's reference and could free the
    // layer. This one becomes the new parent's.
    layer->retain();
    layer->removeFromSuperlayer();
    // Clamped after the removal, which shortens this list when the layer was already in it: moving
    // one of two sublayers to index 2 inserts at 1.
    index = std::min(index, m_sublayers.size());
    m_sublayers.insert(m_sublayers.begin() + static_cast<long>(index), layer);
    layer->m_pSuperlayer = this;
}

void CALayer::removeFromSuperlayer() {
    CALayer* parent = m_pSuperlayer;
    if (!parent) return;
    parent->m_sublayers.erase(std::find(parent->m_sublayers.begin(), parent->m_sublayers.end(), this));
    m_pSuperlayer = nullptr;
    // May destroy this layer, so it comes last.
    release();
}

void CALayer::addAnimationForKey(CAAnimation* animation, const std::string& key) {
    if (!animation) return;
    // Keeps keys unique; the animation replaced is reported to its delegate as unfinished.
    removeAnimationForKey(key);
    animation->retain();
    double begin = sdk::Clock::now();
    Running r{key, animation, begin, 0, false};
    // The step finds its animation by object, since indexes move as
    // others end.
    r.step = sdk::Animator::shared().add([this, animation](double now) {
        for (size_t i = 0; i < m_animations.size(); ++i) {
            if (m_animations[i].animation != animation) continue;
            if (now - m_animations[i].begin < animation->effectiveDuration()) return true;
            finish(i, true);
            return false;
        }
        return false;
    });
    m_animations.push_back(r);
    if (animation->delegate()) animation->delegate()->animationDidStart(animation);
}

void CALayer::finish(size_t index, bool finished) {
    // A copy, because the entry may be erased below while its animation is still needed.
    Running r = m_animations[index];
    if (r.done) return;
    // Set before the delegate is called, so that a removal from inside the callback does not
    // report the end twice.
    m_animations[index].done = true;
    sdk::Animator::shared().remove(r.step);
    // Kept (and retained) until its delegate has heard of the end.
    retain();
    // A completed animation that is not removed on completion keeps its entry and its reference,
    // so presentation() can go on showing its end.
    if (!finished || r.animation->isRemovedOnCompletion()) {
        for (size_t i = 0; i < m_animations.size(); ++i)
            if (m_animations[i].animation == r.animation) {
                m_animations.erase(m_animations.begin() + static_cast<long>(i));
                break;
            }
    }
    if (r.animation->delegate()) r.animation->delegate()->animationDidStopFinished(r.animation, finished);
    if (!finished || r.animation->isRemovedOnCompletion()) r.animation->release();
    release();
}

void CALayer::removeAnimationForKey(const std::string& key) {
    for (size_t i = 0; i < m_animations.size(); ++i)
        if (m_animations[i].key == key) {
            if (m_animations[i].done) {
                // Its end was already reported, so only the list's reference is left to give up.
                m_animations[i].animation->release();
                m_animations.erase(m_animations.begin() + static_cast<long>(i));
            } else {
                finish(i, false);
            }
            return;
        }
}

void CALayer::removeAllAnimations() {
    while (!m_animations.empty()) removeAnimationForKey(m_animations.front().key);
}

CAAnimation* CALayer::animationForKey(const std::string& key) const {
    for (const Running& r : m_animations)
        if (r.key == key) return r.animation;
    return nullptr;
}

std::vector<std::string> CALayer::animationKeys() const {
    std::vector<std::string> keys;
    for (const Running& r : m_animations) keys.push_back(r.key);
    return keys;
}

CALayerPresentation CALayer::presentation() const {
    CALayerPresentation p;
    p.opacity = m_fOpacity;
    p.transform = m_tTransform;
    p.position = m_tPosition;
    double now = sdk::Clock::now();
    // In the order added, so a later animation works on the result of the earlier ones.
    for (const Running& r : m_animations) {
        double d = r.animation->effectiveDuration();
        // Progress from 0 to 1: half a second into a two-second animation is 0.25. A zero duration
        // counts as ended, which also avoids dividing by it.
        double f = d > 0 ? (now - r.begin) / d : 1;
        if (f < 0) f = 0;
        if (f >= 1) {
            // Ended but kept: it holds its last value.
            if (!r.done) continue;
            f = 1;
        }
        r.animation->applyAt(f, p);
    }
    return p;
}
