#include "support/DrawingQueued.h"

#include "CCDirector.h"
#include "kmath/GL/kmGL.h"
#include "platform/ios/CCESRenderer.h"
#include "platform/ios/EAGLView.h"
#include "support/FrameBudget.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstring>

NS_CC_BEGIN

namespace {

// The model-view and projection in force, read once for a draw: a point of
// the node's space on the target, in normalised device coordinates (the
// target is 2 x 2 there, 4 square units).
class View {
public:
    View()
    {
        kmMat4 projection, modelView;
        kmGLGetMatrix(KM_GL_PROJECTION, &projection);
        kmGLGetMatrix(KM_GL_MODELVIEW, &modelView);
        kmMat4Multiply(&m_mvp, &projection, &modelView);
        const float* a = m_mvp.mat;
        // No perspective across the node's plane (w the same everywhere),
        // the common case: an area of the plane scales by one factor.
        m_flat = a[3] == 0 && a[7] == 0 && a[11] == 0 && a[15] > 0;
        if (m_flat) {
            const double w = a[15];
            m_perUnit = std::fabs(double(a[0]) * a[5] - double(a[1]) * a[4]) / (w * w) / 4;
        }
    }

    // A point on the target; false behind the eye.
    bool project(const float* p, unsigned int dims, double* sx, double* sy) const
    {
        const float* a = m_mvp.mat;
        const double x = p[0], y = p[1], z = dims > 2 ? p[2] : 0;
        const double cw = a[3] * x + a[7] * y + a[11] * z + a[15];
        if (!(cw > 0)) return false;
        *sx = (a[0] * x + a[4] * y + a[8] * z + a[12]) / cw;
        *sy = (a[1] * x + a[5] * y + a[9] * z + a[13]) / cw;
        return true;
    }

    // The targets' worth one triangle covers, at most one.
    double triangle(const float* p, const float* q, const float* r, unsigned int dims) const
    {
        if (m_flat && (dims < 3 || (p[2] == q[2] && p[2] == r[2]) || (m_mvp.mat[8] == 0 && m_mvp.mat[9] == 0))) {
            const double cross = (double(q[0]) - p[0]) * (double(r[1]) - p[1]) - (double(q[1]) - p[1]) * (double(r[0]) - p[0]);
            return capped(std::fabs(cross) / 2 * m_perUnit);
        }
        double x0, y0, x1, y1, x2, y2;
        if (!project(p, dims, &x0, &y0) || !project(q, dims, &x1, &y1) || !project(r, dims, &x2, &y2)) return 1;
        return capped(std::fabs((x1 - x0) * (y2 - y0) - (y1 - y0) * (x2 - x0)) / 2 / 4);
    }

    // The box of the points on the target, cut to the target.
    double box(const char* at, unsigned int count, unsigned int stride) const
    {
        double x0 = 1, y0 = 1, x1 = -1, y1 = -1;
        for (unsigned int i = 0; i < count; ++i, at += stride) {
            float p[2];
            std::memcpy(p, at, sizeof p);
            double x, y;
            if (!project(p, 2, &x, &y)) return 1;
            if (!(x == x) || !(y == y)) return 1;
            x0 = std::min(x0, x), x1 = std::max(x1, x);
            y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
        x0 = std::max(x0, -1.0), y0 = std::max(y0, -1.0);
        x1 = std::min(x1, 1.0), y1 = std::min(y1, 1.0);
        if (!(x1 > x0 && y1 > y0)) return 0;
        return (x1 - x0) * (y1 - y0) / 4;
    }

    // A length of the node's plane in pixels of the target, along x and y
    // at the point given (lines are thin: their length is what counts).
    double pixelsAlong(const float* p, const float* q, double targetWidth, double targetHeight) const
    {
        double x0, y0, x1, y1;
        if (!project(p, 2, &x0, &y0) || !project(q, 2, &x1, &y1)) return 1e300;
        // A segment past the target is drawn only where it crosses it: no
        // longer than the target's diagonal.
        const double dx = (x1 - x0) / 2 * targetWidth, dy = (y1 - y0) / 2 * targetHeight;
        const double length = std::sqrt(dx * dx + dy * dy);
        const double most = std::sqrt(targetWidth * targetWidth + targetHeight * targetHeight);
        return length < most ? length : most;
    }

private:
    static double capped(double screens) { return screens < 1 ? screens : 1; }

    kmMat4 m_mvp;
    bool m_flat = false;
    double m_perUnit = 0;
};

// Counts primitives from the first: how many may be queued now (see
// quadsFitting).
template <class Screens>
unsigned int fitting(unsigned int count, Screens screensOf)
{
    if (count == 0 || !drawingCounted()) return count;
    if (framebudget_detail::t_screensLeft <= 0 && !drawingLook()) return 0;
    const double target = framebudget_detail::t_targetScreens;
    // Counted here and stored once (the same count drawingStepLeft keeps).
    double left = framebudget_detail::t_screensLeft;
    for (unsigned int i = 0; i < count; ++i) {
        left -= screensOf(i) * target;
        // The piece ends with the primitive that fills the step: the next
        // one is queued after a look.
        if (!(left > 0)) {
            framebudget_detail::t_screensLeft = left;
            return i + 1;
        }
    }
    framebudget_detail::t_screensLeft = left;
    return count;
}

// One count for a whole draw: whether it may be queued.
bool mayQueue(double screens)
{
    if (!drawingCounted()) return true;
    if (framebudget_detail::t_screensLeft <= 0 && !drawingLook()) return false;
    drawingStepLeft(screens);
    return true;
}

// The size of the target drawn into, in its pixels.
void targetPixels(double* width, double* height)
{
    const CCSize win = drawingScreenPixels();
    // The target's pixels are the screen's times its size in screens; its
    // shape is taken as the screen's.
    const double scale = std::sqrt(framebudget_detail::t_targetScreens);
    *width = (win.width > 0 ? win.width : 1) * scale;
    *height = (win.height > 0 ? win.height : 1) * scale;
}

}  // namespace

unsigned int quadsFitting(const ccV3F_C4B_T2F_Quad* quads, unsigned int count)
{
    if (quads == nullptr) return count;
    if (count == 0 || !drawingCounted()) return count;
    const View view;
    return fitting(count, [&](unsigned int i) {
        const ccV3F_C4B_T2F_Quad& q = quads[i];
        const float* tl = &q.tl.vertices.x;
        const float* bl = &q.bl.vertices.x;
        const float* tr = &q.tr.vertices.x;
        const float* br = &q.br.vertices.x;
        return view.triangle(tl, bl, tr, 3) + view.triangle(br, tr, bl, 3);
    });
}

unsigned int trianglesFitting(const void* vertices, unsigned int stride, unsigned int dims,
                              const unsigned short* indices, unsigned int first, unsigned int count)
{
    if (vertices == nullptr || count == 0 || !drawingCounted()) return count;
    const View view;
    const char* base = static_cast<const char*>(vertices);
    return fitting(count, [&](unsigned int i) {
        const unsigned int t = 3 * (first + i);
        const unsigned int a = indices ? indices[t] : t, b = indices ? indices[t + 1] : t + 1,
                           c = indices ? indices[t + 2] : t + 2;
        return view.triangle(reinterpret_cast<const float*>(base + size_t(a) * stride),
                             reinterpret_cast<const float*>(base + size_t(b) * stride),
                             reinterpret_cast<const float*>(base + size_t(c) * stride), dims);
    });
}

unsigned int stripFitting(const void* vertices, unsigned int stride, unsigned int dims, unsigned int first,
                          unsigned int count, bool fan)
{
    if (vertices == nullptr || count == 0 || !drawingCounted()) return count;
    const View view;
    const char* base = static_cast<const char*>(vertices);
    return fitting(count, [&](unsigned int i) {
        const unsigned int t = first + i;
        return view.triangle(reinterpret_cast<const float*>(base + size_t(fan ? 0 : t) * stride),
                             reinterpret_cast<const float*>(base + size_t(t + 1) * stride),
                             reinterpret_cast<const float*>(base + size_t(t + 2) * stride), dims);
    });
}

bool linesMayQueue(const void* vertices, unsigned int count, unsigned int stride, LineKind kind, float widthPixels)
{
    if (!drawingCounted() || count < 2 || vertices == nullptr) return true;
    const View view;
    double width = 1, height = 1;
    targetPixels(&width, &height);
    // A line is at least a pixel wide, and its ends add a width each.
    const double across = widthPixels > 1 ? double(widthPixels) : 1.0;
    const char* at = static_cast<const char*>(vertices);
    auto point = [&](unsigned int i) {
        float p[2];
        std::memcpy(p, at + size_t(i) * stride, sizeof p);
        return std::make_pair(p[0], p[1]);
    };
    double pixels = 0;
    auto segment = [&](unsigned int i, unsigned int j) {
        const auto a = point(i), b = point(j);
        const float p[2] = {a.first, a.second}, q[2] = {b.first, b.second};
        pixels += (view.pixelsAlong(p, q, width, height) + across) * across;
    };
    if (kind == LineKind::Pairs) {
        for (unsigned int i = 0; i + 1 < count; i += 2) segment(i, i + 1);
    } else {
        for (unsigned int i = 0; i + 1 < count; ++i) segment(i, i + 1);
        if (kind == LineKind::Loop) segment(count - 1, 0);
    }
    const double screens = pixels / (width * height);
    return mayQueue(screens == screens ? screens : 1e9);
}

bool pointsMayQueue(unsigned int count, float sizePixels)
{
    if (!drawingCounted() || count == 0) return true;
    double width = 1, height = 1;
    targetPixels(&width, &height);
    const double size = sizePixels > 1 ? double(sizePixels) : 1.0;
    // A point covers at most the target.
    const double each = std::min(1.0, size * size / (width * height));
    return mayQueue(each == each ? each * count : double(count));
}

bool verticesMayQueue(const void* vertices, unsigned int count, unsigned int stride)
{
    if (!drawingCounted() || count == 0 || vertices == nullptr) return true;
    const View view;
    return mayQueue(view.box(static_cast<const char*>(vertices), count, stride));
}

bool texelsMayQueue(double texels)
{
    if (!drawingCounted() || !(texels > 0)) return true;
    const CCSize win = drawingScreenPixels();
    const double screen = win.width > 0 && win.height > 0 ? double(win.width) * win.height : 1;
    // In screens of the screen's pixels, whatever the target's size.
    return mayQueue(texels / screen / framebudget_detail::t_targetScreens);
}

bool clearMayQueue() { return mayQueue(1); }

void setDrawingViewport(int x, int y, int width, int height)
{
    glViewport(x, y, width, height);
    // A negative size is refused by the driver: the viewport before stands,
    // and so does its count.
    if (width < 0 || height < 0) return;
    const CCSize screen = drawingScreenPixels();
    const double pixels = double(screen.width) * screen.height;
    setDrawingViewportScreens(width > 0 && height > 0 && pixels > 0 ? double(width) * height / pixels : 0);
}

CCSize drawingScreenPixels()
{
    EAGLView* view = EAGLView::sharedEGLView();
    if (view) {
        // The frame buffer's storage as the driver made it; before the
        // view's first layout (a package's start can come first), the
        // view's bounds at its own scale, as that storage will be made.
        const CGSize surface = view->renderer() ? view->renderer()->backingSize() : CGSizeMake(0, 0);
        if (surface.width >= 1 && surface.height >= 1) return CCSizeMake(float(surface.width), float(surface.height));
        const int width = view->getWidth(), height = view->getHeight();
        if (width >= 1 && height >= 1) return CCSizeMake(float(width), float(height));
    }
    return CCDirector::sharedDirector()->getWinSizeInPixels();
}

NS_CC_END
