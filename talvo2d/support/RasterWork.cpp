#include "support/RasterWork.h"

#include <algorithm>
#include <cmath>

NS_CC_BEGIN

namespace {

using rasterwork::kBinPixels;
using rasterwork::kCrossedBinPixels;

// The bins a target has along one side.
double binsAlong(double pixels) { return std::ceil(pixels / kBinPixels); }

// The bin a coordinate of the target (pixels from its edge) falls in, held
// to the target's own bins: what lies past an edge is never worked.
double binOf(double pixels, double bins)
{
    const double bin = std::floor(pixels / kBinPixels);
    return bin < 0 ? 0 : bin > bins - 1 ? bins - 1 : bin;
}

}  // namespace

double wholeTargetRasterShare(double width, double height)
{
    const double w = width >= 1 ? width : 1, h = height >= 1 ? height : 1;
    return 1 + binsAlong(w) * binsAlong(h) * kCrossedBinPixels / (w * h);
}

double triangleRasterShare(const double* corners, double width, double height)
{
    const double w = width >= 1 ? width : 1, h = height >= 1 ? height : 1;
    const double binsX = binsAlong(w), binsY = binsAlong(h);
    double px[3], py[3], bx[3], by[3];
    for (int i = 0; i < 3; ++i) {
        px[i] = (corners[2 * i] + 1) / 2 * w;
        py[i] = (corners[2 * i + 1] + 1) / 2 * h;
        if (!(px[i] == px[i]) || !(py[i] == py[i])) return wholeTargetRasterShare(w, h);
        bx[i] = binOf(px[i], binsX);
        by[i] = binOf(py[i], binsY);
    }
    const double area = std::fabs((px[1] - px[0]) * (py[2] - py[0]) - (py[1] - py[0]) * (px[2] - px[0])) / 2;
    // Most triangles of a frame (a sprite's, a particle's) lie in one bin.
    double bins = 1;
    if (bx[0] != bx[1] || bx[0] != bx[2] || by[0] != by[1] || by[0] != by[2]) {
        // The bins each edge crosses: one, and one more each time it
        // passes a bin's side. An edge held to the target crosses no fewer
        // bins than the part of it on the target does.
        double crossed = 0;
        for (int i = 0; i < 3; ++i) {
            const int j = (i + 1) % 3;
            crossed += 1 + std::fabs(bx[j] - bx[i]) + std::fabs(by[j] - by[i]);
        }
        const double boxBins = (std::max({bx[0], bx[1], bx[2]}) - std::min({bx[0], bx[1], bx[2]}) + 1) *
                               (std::max({by[0], by[1], by[2]}) - std::min({by[0], by[1], by[2]}) + 1);
        bins = std::min(crossed, boxBins);
    }
    const double pixels = std::min(area, w * h) + bins * kCrossedBinPixels;
    const double share = pixels / (w * h);
    return share == share ? share : wholeTargetRasterShare(w, h);
}

double segmentRasterShare(const double* ends, double widthPixels, double width, double height)
{
    const double w = width >= 1 ? width : 1, h = height >= 1 ? height : 1;
    // The line in pixels: at least one pixel wide.
    const double across = widthPixels > 1 ? widthPixels : 1;
    const double x0 = (ends[0] + 1) / 2 * w, y0 = (ends[1] + 1) / 2 * h;
    const double x1 = (ends[2] + 1) / 2 * w, y1 = (ends[3] + 1) / 2 * h;
    const double dx = x1 - x0, dy = y1 - y0, length = std::sqrt(dx * dx + dy * dy);
    if (!(length == length) || !(across == across)) return wholeTargetRasterShare(w, h);
    // Along the line and across it, half a width each (a line of no length
    // is the square its width makes).
    const double ux = length > 0 ? dx / length * across / 2 : across / 2;
    const double uy = length > 0 ? dy / length * across / 2 : 0;
    const double ax = x0 - ux, ay = y0 - uy, bx = x1 + ux, by = y1 + uy;
    // Corners back to the target's coordinates.
    auto ndcX = [&](double x) { return x / w * 2 - 1; };
    auto ndcY = [&](double y) { return y / h * 2 - 1; };
    const double c[8] = {ndcX(ax - uy), ndcY(ay + ux), ndcX(bx - uy), ndcY(by + ux),
                         ndcX(bx + uy), ndcY(by - ux), ndcX(ax + uy), ndcY(ay - ux)};
    const double first[6] = {c[0], c[1], c[2], c[3], c[4], c[5]};
    const double second[6] = {c[0], c[1], c[4], c[5], c[6], c[7]};
    return std::min(triangleRasterShare(first, w, h) + triangleRasterShare(second, w, h),
                    wholeTargetRasterShare(w, h));
}

double pointRasterShare(double sizePixels, double width, double height)
{
    const double w = width >= 1 ? width : 1, h = height >= 1 ? height : 1;
    const double size = sizePixels > 1 ? sizePixels : 1;
    if (!(size == size)) return wholeTargetRasterShare(w, h);
    // A side of the square crosses at most one bin more than it spans; its
    // diagonal as many as both sides; never more than the square's box.
    const double side = std::floor(size / kBinPixels) + 2;
    const double crossedByEach = std::min(4 * side - 1, side * side);
    const double pixels = std::min(size * size, w * h) + 2 * crossedByEach * kCrossedBinPixels;
    return std::min(pixels / (w * h), wholeTargetRasterShare(w, h));
}

double boxRasterShare(const double* box, unsigned int triangles, double width, double height)
{
    const double w = width >= 1 ? width : 1, h = height >= 1 ? height : 1;
    for (int i = 0; i < 4; ++i)
        if (!(box[i] == box[i])) return wholeTargetRasterShare(w, h);
    const double x0 = (std::max(box[0], -1.0) + 1) / 2 * w, y0 = (std::max(box[1], -1.0) + 1) / 2 * h;
    const double x1 = (std::min(box[2], 1.0) + 1) / 2 * w, y1 = (std::min(box[3], 1.0) + 1) / 2 * h;
    if (!(x1 > x0 && y1 > y0)) return 0;
    const double binsX = binsAlong(w), binsY = binsAlong(h);
    const double bins = (binOf(x1, binsX) - binOf(x0, binsX) + 1) * (binOf(y1, binsY) - binOf(y0, binsY) + 1);
    const double pixels = (x1 - x0) * (y1 - y0) + double(triangles) * bins * kCrossedBinPixels;
    return pixels / (w * h);
}

NS_CC_END
