#ifndef SDK_QUARTZCORE_CATRANSFORM3D_H
#define SDK_QUARTZCORE_CATRANSFORM3D_H

#include "Foundation/CGGeometry.h"

// A layer's 4 x 4 transform, row-vector convention as on the platform.
// The compositor draws the 2D part (scale, rotation, translation).
struct CATransform3D {
    CGFloat m11 = 1, m12 = 0, m13 = 0, m14 = 0;
    CGFloat m21 = 0, m22 = 1, m23 = 0, m24 = 0;
    CGFloat m31 = 0, m32 = 0, m33 = 1, m34 = 0;
    CGFloat m41 = 0, m42 = 0, m43 = 0, m44 = 1;
};

extern const CATransform3D CATransform3DIdentity;
CATransform3D CATransform3DMakeScale(CGFloat sx, CGFloat sy, CGFloat sz);
CATransform3D CATransform3DMakeTranslation(CGFloat tx, CGFloat ty, CGFloat tz);
bool CATransform3DIsIdentity(const CATransform3D& t);
bool CATransform3DEqualToTransform(const CATransform3D& a, const CATransform3D& b);
// Component by component, for animations between two transforms.
CATransform3D CATransform3DInterpolate(const CATransform3D& from, const CATransform3D& to, CGFloat f);

#endif
