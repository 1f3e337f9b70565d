#ifndef SDK_QUARTZCORE_CGCOLOR_H
#define SDK_QUARTZCORE_CGCOLOR_H

#include "Foundation/CGGeometry.h"

// A colour in device RGB with straight (not premultiplied) alpha,
// components 0..1. The platform shares colours by reference; here they
// are plain values, and the "no colour" value is transparent black.
struct CGColor {
    CGFloat red = 0;
    CGFloat green = 0;
    CGFloat blue = 0;
    CGFloat alpha = 0;
};

inline CGColor CGColorMake(CGFloat r, CGFloat g, CGFloat b, CGFloat a) { return CGColor{r, g, b, a}; }
inline bool CGColorEqualToColor(const CGColor& a, const CGColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

#endif
