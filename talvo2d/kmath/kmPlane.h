#ifndef TALVO2D_KMATH_KMPLANE_H
#define TALVO2D_KMATH_KMPLANE_H

#include "kmath/kmUtility.h"

// The plane a x + b y + c z + d = 0.
struct kmPlane {
    kmScalar a;
    kmScalar b;
    kmScalar c;
    kmScalar d;
};

#endif
