#include "support/DrawingQueued.h"

#include "kmath/GL/kmGL.h"
#include "support/FrameBudget.h"

#include <algorithm>
#include <cmath>

NS_CC_BEGIN

namespace {

// A point of the node's plane in normalised device coordinates; false
// behind the eye.
bool toScreen(const kmMat4& m, float x, float y, double* sx, double* sy)
{
    const float* a = m.mat;
    const double cx = double(a[0]) * x + double(a[4]) * y + a[12];
    const double cy = double(a[1]) * x + double(a[5]) * y + a[13];
    const double cw = double(a[3]) * x + double(a[7]) * y + a[15];
    if (!(cw > 0)) return false;
    *sx = cx / cw;
    *sy = cy / cw;
    return true;
}

}  // namespace

void quadsQueued(const ccV3F_C4B_T2F_Quad* quads, unsigned int count)
{
    if (count == 0 || quads == nullptr || !frameWorkRunning()) return;
    kmMat4 projection, modelView, mvp;
    kmGLGetMatrix(KM_GL_PROJECTION, &projection);
    kmGLGetMatrix(KM_GL_MODELVIEW, &modelView);
    kmMat4Multiply(&mvp, &projection, &modelView);
    // The area one unit square of the node's plane covers on the screen,
    // taken at the node's origin (its quads lie about it); the screen is 4
    // square units. Where that cannot be told, each quad is a screen.
    double x0, y0, x1, y1, x2, y2;
    double unit = 4;
    if (toScreen(mvp, 0, 0, &x0, &y0) && toScreen(mvp, 1, 0, &x1, &y1) && toScreen(mvp, 0, 1, &x2, &y2))
        unit = std::fabs((x1 - x0) * (y2 - y0) - (y1 - y0) * (x2 - x0));
    double screens = 0;
    for (unsigned int i = 0; i < count; ++i) {
        const ccV3F_C4B_T2F_Quad& q = quads[i];
        const double dx1 = double(q.br.vertices.x) - q.tl.vertices.x, dy1 = double(q.br.vertices.y) - q.tl.vertices.y;
        const double dx2 = double(q.tr.vertices.x) - q.bl.vertices.x, dy2 = double(q.tr.vertices.y) - q.bl.vertices.y;
        const double area = std::fabs(dx1 * dy2 - dy1 * dx2) / 2;
        // A quad past the screen is cut to it; one that cannot be measured
        // (not a number) counts a screen.
        screens += std::min(1.0, area * unit / 4);
    }
    if (frameDrawingQueued(screens)) frameDrawingLook();
}

NS_CC_END
