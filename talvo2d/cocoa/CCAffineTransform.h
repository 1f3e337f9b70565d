#ifndef TALVO2D_COCOA_CCAFFINETRANSFORM_H
#define TALVO2D_COCOA_CCAFFINETRANSFORM_H

#include "cocoa/CCGeometry.h"

NS_CC_BEGIN

// A 2D affine transform: (x, y) maps to (a x + c y + tx, b x + d y + ty),
// the matrix [[a, c, tx], [b, d, ty], [0, 0, 1]] acting on column vectors.
struct CCAffineTransform {
    float a, b, c, d;
    float tx, ty;
};

CCAffineTransform CC_DLL __CCAffineTransformMake(float a, float b, float c, float d, float tx, float ty);
inline CCAffineTransform CCAffineTransformMake(float a, float b, float c, float d, float tx, float ty) {
    return __CCAffineTransformMake(a, b, c, d, tx, ty);
}

// Each coordinate is evaluated in double precision and rounded once.
CCPoint CC_DLL __CCPointApplyAffineTransform(const CCPoint& point, const CCAffineTransform& t);
inline CCPoint CCPointApplyAffineTransform(const CCPoint& point, const CCAffineTransform& t) {
    return __CCPointApplyAffineTransform(point, t);
}

// The translation does not apply to a size.
CCSize CC_DLL __CCSizeApplyAffineTransform(const CCSize& size, const CCAffineTransform& t);
inline CCSize CCSizeApplyAffineTransform(const CCSize& size, const CCAffineTransform& t) {
    return __CCSizeApplyAffineTransform(size, t);
}

CCAffineTransform CC_DLL CCAffineTransformMakeIdentity();
// Axis-aligned bounding rectangle of the four transformed corners.
CCRect CC_DLL CCRectApplyAffineTransform(const CCRect& rect, const CCAffineTransform& anAffineTransform);

// The translation is applied first, in the transform's own space.
CCAffineTransform CC_DLL CCAffineTransformTranslate(const CCAffineTransform& t, float tx, float ty);
CCAffineTransform CC_DLL CCAffineTransformRotate(const CCAffineTransform& aTransform, float anAngle);
CCAffineTransform CC_DLL CCAffineTransformScale(const CCAffineTransform& t, float sx, float sy);
// t1 first, then t2 (the matrix product T2 T1).
CCAffineTransform CC_DLL CCAffineTransformConcat(const CCAffineTransform& t1, const CCAffineTransform& t2);
// Exact field-by-field equality, no tolerance.
bool CC_DLL CCAffineTransformEqualToTransform(const CCAffineTransform& t1, const CCAffineTransform& t2);
// No determinant test: a singular transform gives non-finite fields.
CCAffineTransform CC_DLL CCAffineTransformInvert(const CCAffineTransform& t);

extern CC_DLL const CCAffineTransform CCAffineTransformIdentity;

NS_CC_END

#endif
