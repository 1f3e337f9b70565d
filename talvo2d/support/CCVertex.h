#ifndef TALVO2D_SUPPORT_CCVERTEX_H
#define TALVO2D_SUPPORT_CCVERTEX_H

#include "ccTypes.h"

NS_CC_BEGIN

// Turns the poly-line points[offset .. offset + nuPoints - 1] into a
// triangle strip of the given width: two vertices per point, written at
// vertices[2 i] and vertices[2 i + 1]. The caller provides at least
// offset + nuPoints points and twice as many vertices.
void CC_DLL ccVertexLineToPolygon(CCPoint* points, float stroke, ccVertex2F* vertices,
                                  unsigned int offset, unsigned int nuPoints);

// Intersects the lines A-B and C-D; true with the position along A-B in T
// (0 at A, 1 at B). False, T untouched, when a line is undefined or the
// lines are parallel.
bool CC_DLL ccVertexLineIntersect(float Ax, float Ay, float Bx, float By, float Cx, float Cy,
                                  float Dx, float Dy, float* T);

NS_CC_END

#endif
