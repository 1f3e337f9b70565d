/*
 * Builds, compares and blends 4 x 4 transforms, starting from the identity that a default
 * CATransform3D holds.
 */
#include "QuartzCore/CATransform3D.h"

const CATransform3D CATransform3DIdentity = CATransform3D();

CATransform3D CATransform3DMakeScale(CGFloat sx, CGFloat sy, CGFloat sz) {
    CATransform3D t;
    t.m11 = sx;
    t.m22 = sy;
    t.m33 = sz;
    return t;
}

CATransform3D CATransform3DMakeTranslation(CGFloat tx, CGFloat ty, CGFloat tz) {
    CATransform3D t;
    t.m41 = tx;
    t.m42 = ty;
    t.m43 = tz;
    return t;
}

namespace {
// Treats the sixteen fields as one array, so they must stay consecutive CGFloats in the struct.
const CGFloat* cells(const CATransform3D& t) { return &t.m11; }
}

// Exact comparison, without tolerance.
bool CATransform3DEqualToTransform(const CATransform3D& a, const CATransform3D& b) {
    for (int i = 0; i < 16; ++i)
        if (cells(a)[i] != cells(b)[i]) return false;
    return true;
}

bool CATransform3DIsIdentity(const CATransform3D& t) { return CATransform3DEqualToTransform(t, CATransform3DIdentity); }

// f is not clamped: from 1 to 3, 0.5 gives 2 and 1.5 gives 4.
CATransform3D CATransform3DInterpolate(const CATransform3D& from, const CATransform3D& to, CGFloat f) {
    CATransform3D r;
    CGFloat* out = &r.m11;
    for (int i = 0; i < 16; ++i) out[i] = cells(from)[i] + (cells(to)[i] - cells(from)[i]) * f;
    return r;
}
