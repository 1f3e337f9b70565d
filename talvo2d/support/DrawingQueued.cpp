#include "support/DrawingQueued.h"

#include "kmath/GL/kmGL.h"
#include "support/FrameBudget.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

// The screens one unit square of the node's plane covers, taken at the
// node's origin (what it draws lies about it); the screen is 4 square
// units. Where that cannot be told, anything drawn counts a screen.
double screensPerUnit()
{
    kmMat4 projection, modelView, mvp;
    kmGLGetMatrix(KM_GL_PROJECTION, &projection);
    kmGLGetMatrix(KM_GL_MODELVIEW, &modelView);
    kmMat4Multiply(&mvp, &projection, &modelView);
    double x0, y0, x1, y1, x2, y2;
    if (toScreen(mvp, 0, 0, &x0, &y0) && toScreen(mvp, 1, 0, &x1, &y1) && toScreen(mvp, 0, 1, &x2, &y2))
        return std::fabs((x1 - x0) * (y2 - y0) - (y1 - y0) * (x2 - x0)) / 4;
    return 1e300;
}

// An area of the node's plane in screens, cut to one (a draw past the
// screen is cut to it); one that cannot be measured (not a number) counts
// a screen.
double screensOf(double area, double perUnit)
{
    return std::min(1.0, area * perUnit);
}

}  // namespace

unsigned int quadsFitting(const ccV3F_C4B_T2F_Quad* quads, unsigned int count)
{
    if (count == 0 || quads == nullptr || !drawingCounted()) return count;
    if (framebudget_detail::t_screensLeft <= 0 && !drawingLook()) return 0;
    const double perUnit = screensPerUnit();
    const double target = framebudget_detail::t_targetScreens;
    // Counted here and stored once (the same count drawingStepLeft keeps).
    double left = framebudget_detail::t_screensLeft;
    for (unsigned int i = 0; i < count; ++i) {
        const ccV3F_C4B_T2F_Quad& q = quads[i];
        const double dx1 = double(q.br.vertices.x) - q.tl.vertices.x, dy1 = double(q.br.vertices.y) - q.tl.vertices.y;
        const double dx2 = double(q.tr.vertices.x) - q.bl.vertices.x, dy2 = double(q.tr.vertices.y) - q.bl.vertices.y;
        const double area = std::fabs(dx1 * dy2 - dy1 * dx2) / 2;
        left -= screensOf(area, perUnit) * target;
        // The piece ends with the quad that fills the step: the next one
        // is queued after a look.
        if (!(left > 0)) {
            framebudget_detail::t_screensLeft = left;
            return i + 1;
        }
    }
    framebudget_detail::t_screensLeft = left;
    return count;
}

bool boxMayQueue(float x0, float y0, float x1, float y1)
{
    if (!drawingCounted()) return true;
    if (framebudget_detail::t_screensLeft <= 0 && !drawingLook()) return false;
    const double area = std::fabs((double(x1) - x0) * (double(y1) - y0));
    drawingStepLeft(screensOf(area, screensPerUnit()));
    return true;
}

bool verticesMayQueue(const void* vertices, unsigned int count, unsigned int stride)
{
    if (!drawingCounted() || count == 0 || vertices == nullptr) return true;
    const char* at = static_cast<const char*>(vertices);
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (unsigned int i = 0; i < count; ++i, at += stride) {
        float p[2];
        std::memcpy(p, at, sizeof p);
        if (i == 0 || p[0] < x0) x0 = p[0];
        if (i == 0 || p[0] > x1) x1 = p[0];
        if (i == 0 || p[1] < y0) y0 = p[1];
        if (i == 0 || p[1] > y1) y1 = p[1];
    }
    return boxMayQueue(x0, y0, x1, y1);
}

NS_CC_END
