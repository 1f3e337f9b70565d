#include "QuartzCore/CALayer.h"

#include "QuartzCore/CGImage.h"

#include <algorithm>

CALayer::~CALayer() {
    for (CALayer* l : m_sublayers) {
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
    for (const CALayer* l = this; l; l = l->m_pSuperlayer)
        if (l == layer) return;
    layer->retain();
    layer->removeFromSuperlayer();
    index = std::min(index, m_sublayers.size());
    m_sublayers.insert(m_sublayers.begin() + static_cast<long>(index), layer);
    layer->m_pSuperlayer = this;
}

void CALayer::removeFromSuperlayer() {
    CALayer* parent = m_pSuperlayer;
    if (!parent) return;
    parent->m_sublayers.erase(std::find(parent->m_sublayers.begin(), parent->m_sublayers.end(), this));
    m_pSuperlayer = nullptr;
    release();
}
