/*
 * Computes a path's bounds and creates autoreleased shape layers.
 */
#include "QuartzCore/CAShapeLayer.h"

#include <algorithm>

// Grows a box from the first shape over the rest: x spans 0..10 and 5..30 give x 0, width 30. No
// shapes give CGRectNull.
CGRect CGPath::boundingBox() const {
    if (shapes.empty()) return CGRectNull;
    CGFloat x0 = shapes[0].rect.origin.x, y0 = shapes[0].rect.origin.y;
    CGFloat x1 = x0 + shapes[0].rect.size.width, y1 = y0 + shapes[0].rect.size.height;
    for (const RoundedRect& r : shapes) {
        x0 = std::min(x0, r.rect.origin.x);
        y0 = std::min(y0, r.rect.origin.y);
        x1 = std::max(x1, r.rect.origin.x + r.rect.size.width);
        y1 = std::max(y1, r.rect.origin.y + r.rect.size.height);
    }
    return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}

CAShapeLayer* CAShapeLayer::layer() {
    CAShapeLayer* l = new CAShapeLayer();
    l->autorelease();
    return l;
}
