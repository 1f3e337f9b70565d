#include "support/DrawingQueued.h"

#include "CCDirector.h"
#include "kmath/GL/kmGL.h"
#include "platform/ios/CCESRenderer.h"
#include "platform/ios/EAGLView.h"
#include "support/FrameBudget.h"
#include "support/RasterWork.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstring>

NS_CC_BEGIN

namespace {

// The size of the target drawn into, in its pixels.
void targetPixels(double* width, double* height)
{
    const CCSize win = drawingScreenPixels();
    // The target's pixels are the screen's times its size in screens; its
    // shape is taken as the screen's.
    const double scale = std::sqrt(drawingTargetScreens());
    *width = (win.width > 0 ? win.width : 1) * scale;
    *height = (win.height > 0 ? win.height : 1) * scale;
}

// The model-view and projection in force, read once for a draw: a point of
// the node's space on the target, in normalised device coordinates, and
// what the rasteriser works for a primitive there (support/RasterWork.h).
class View {
public:
    View()
    {
        kmMat4 projection, modelView;
        kmGLGetMatrix(KM_GL_PROJECTION, &projection);
        kmGLGetMatrix(KM_GL_MODELVIEW, &modelView);
        kmMat4Multiply(&m_mvp, &projection, &modelView);
        targetPixels(&m_width, &m_height);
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

    // The targets' worth of the rasteriser's work one triangle makes; a
    // corner behind the eye makes the most a triangle can.
    double triangle(const float* p, const float* q, const float* r, unsigned int dims) const
    {
        double c[6];
        if (!project(p, dims, &c[0], &c[1]) || !project(q, dims, &c[2], &c[3]) || !project(r, dims, &c[4], &c[5]))
            return wholeTargetRasterShare(m_width, m_height);
        return triangleRasterShare(c, m_width, m_height);
    }

    // A convex shape of count corners drawn as count - 2 triangles: its
    // box on the target, each corner projected by itself.
    double box(const char* at, unsigned int count, unsigned int stride) const
    {
        double b[4] = {1, 1, -1, -1};
        for (unsigned int i = 0; i < count; ++i, at += stride) {
            float p[2];
            std::memcpy(p, at, sizeof p);
            double x, y;
            if (!project(p, 2, &x, &y)) return wholeTargetRasterShare(m_width, m_height);
            if (!(x == x) || !(y == y)) return wholeTargetRasterShare(m_width, m_height);
            b[0] = std::min(b[0], x), b[2] = std::max(b[2], x);
            b[1] = std::min(b[1], y), b[3] = std::max(b[3], y);
        }
        return boxRasterShare(b, count > 2 ? count - 2 : 1, m_width, m_height);
    }

    // A line segment widthPixels wide (lines are thin: their length is
    // what counts, and the bins their edges cross).
    double segment(const float* p, const float* q, double widthPixels) const
    {
        double ends[4];
        if (!project(p, 2, &ends[0], &ends[1]) || !project(q, 2, &ends[2], &ends[3]))
            return wholeTargetRasterShare(m_width, m_height);
        return segmentRasterShare(ends, widthPixels, m_width, m_height);
    }

private:
    kmMat4 m_mvp;
    double m_width = 1, m_height = 1;
};

// Counts primitives from the first: how many may be queued now (see
// quadsFitting). The step and what is left of it are the budget's
// (support/FrameBudget.h); this only asks.
template <class Screens>
unsigned int fitting(unsigned int count, Screens screensOf)
{
    if (count == 0 || !drawingCounted()) return count;
    if (drawingStepUsed() && !drawingLook()) return 0;
    for (unsigned int i = 0; i < count; ++i) {
        // The piece ends with the primitive that fills the step: the next
        // one is queued after a look.
        if (!drawingStepLeft(screensOf(i))) return i + 1;
    }
    return count;
}

// One count for a whole draw: whether it may be queued.
bool mayQueue(double screens)
{
    if (!drawingCounted()) return true;
    if (drawingStepUsed() && !drawingLook()) return false;
    drawingStepLeft(screens);
    return true;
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

double clipQuadScreens(const float* tl, const float* bl, const float* tr, const float* br)
{
    double width = 1, height = 1;
    targetPixels(&width, &height);
    const float* corners[4] = {tl, bl, tr, br};
    double ndc[8];
    for (int k = 0; k < 4; ++k) {
        const float* p = corners[k];
        if (!(p[3] > 0)) return wholeTargetRasterShare(width, height);
        ndc[2 * k] = double(p[0]) / p[3];
        ndc[2 * k + 1] = double(p[1]) / p[3];
    }
    const double first[6] = {ndc[0], ndc[1], ndc[2], ndc[3], ndc[4], ndc[5]};
    const double second[6] = {ndc[6], ndc[7], ndc[4], ndc[5], ndc[2], ndc[3]};
    return triangleRasterShare(first, width, height) + triangleRasterShare(second, width, height);
}

bool linesMayQueue(const void* vertices, unsigned int count, unsigned int stride, LineKind kind, float widthPixels)
{
    if (!drawingCounted() || count < 2 || vertices == nullptr) return true;
    const View view;
    const char* at = static_cast<const char*>(vertices);
    double screens = 0;
    auto segment = [&](unsigned int i, unsigned int j) {
        float p[2], q[2];
        std::memcpy(p, at + size_t(i) * stride, sizeof p);
        std::memcpy(q, at + size_t(j) * stride, sizeof q);
        screens += view.segment(p, q, widthPixels);
    };
    if (kind == LineKind::Pairs) {
        for (unsigned int i = 0; i + 1 < count; i += 2) segment(i, i + 1);
    } else {
        for (unsigned int i = 0; i + 1 < count; ++i) segment(i, i + 1);
        if (kind == LineKind::Loop) segment(count - 1, 0);
    }
    return mayQueue(screens == screens ? screens : 1e9);
}

bool pointsMayQueue(unsigned int count, float sizePixels)
{
    if (!drawingCounted() || count == 0) return true;
    double width = 1, height = 1;
    targetPixels(&width, &height);
    const double each = pointRasterShare(sizePixels, width, height);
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
    return mayQueue(texels / screen / drawingTargetScreens());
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
