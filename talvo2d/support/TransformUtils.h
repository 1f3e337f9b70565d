#ifndef TALVO2D_SUPPORT_TRANSFORMUTILS_H
#define TALVO2D_SUPPORT_TRANSFORMUTILS_H

// Conversions between a 2D affine transform and a column-major 4x4 GL
// matrix (index = column * 4 + row).

#include "cocoa/CCAffineTransform.h"

NS_CC_BEGIN

// Writes all sixteen entries; the z translation (index 14) is left 0.
void CC_DLL CGAffineToGL(const CCAffineTransform* t, float* m);
// Reads a, b, c, d, tx, ty from entries 0, 1, 4, 5, 12, 13.
void CC_DLL GLToCGAffine(const float* m, CCAffineTransform* t);

NS_CC_END

#endif
