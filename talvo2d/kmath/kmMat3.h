#ifndef TALVO2D_KMATH_KMMAT3_H
#define TALVO2D_KMATH_KMMAT3_H

#include "kmath/kmUtility.h"

// Column-major 3x3: the element in row r, column c is mat[c * 3 + r].
// Used as the rotation part of a kmMat4.
struct kmMat3 {
    kmScalar mat[9];
};

#endif
