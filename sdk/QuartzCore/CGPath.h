#ifndef SDK_QUARTZCORE_CGPATH_H
#define SDK_QUARTZCORE_CGPATH_H

#include "Foundation/CGGeometry.h"

#include <vector>

// A path made of closed (rounded) rectangles, the shapes the system
// draws with shape layers. Kept by value.
struct CGPath {
    struct RoundedRect {
        CGRect rect;
        CGFloat cornerRadius = 0;
    };
    std::vector<RoundedRect> shapes;
    bool isEmpty() const { return shapes.empty(); }
    // The smallest rectangle holding every shape (CGRectNull when empty).
    CGRect boundingBox() const;
};

#endif
