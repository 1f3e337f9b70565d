#ifndef TALVO2D_KMATH_KMATH_H
#define TALVO2D_KMATH_KMATH_H

// The engine's 3D math: matrices, vectors, quaternions and planes in single
// precision, and the GL matrix stacks built on them.

#include "kmath/kmMat3.h"
#include "kmath/kmMat4.h"
#include "kmath/kmPlane.h"
#include "kmath/kmQuaternion.h"
#include "kmath/kmUtility.h"
#include "kmath/kmVec3.h"
#include "kmath/kmVec4.h"
#include "kmath/GL/kmGL.h"

#endif
