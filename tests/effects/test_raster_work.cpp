// The one rule every drawing count asks (support/RasterWork.h): what the
// software rasteriser works for a triangle is the pixels it covers and a
// fixed work for each 64-pixel bin its edges cross, no more bins than its
// box holds on the target. A sliver that covers nothing still costs every
// bin along it; a triangle inside one bin costs that bin once.

#include "support/RasterWork.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace talvo2d;

namespace {

const double kWidth = 640, kHeight = 960;

// Pixels of the target to normalised device coordinates.
double ndcX(double x) { return x / kWidth * 2 - 1; }
double ndcY(double y) { return y / kHeight * 2 - 1; }

struct TriangleRow {
    const char* what;
    double x0, y0, x1, y1, x2, y2;  // target pixels
    double pixels;                  // the work expected, in pixels' worth
};

void PrintTo(const TriangleRow& row, std::ostream* os) { *os << row.what; }

const double kBin = rasterwork::kCrossedBinPixels;

const TriangleRow kTriangleRows[] = {
    // 10 bins along the bottom, 24 along the diagonal, 15 up the side.
    {"half the target", 0, 0, 640, 0, 0, 960, 307200 + 49 * kBin},
    // Two edges of 24 bins each and one of a single bin; its area 2.4.
    {"a sliver 0.005 pixels wide along the diagonal", 0, 0, 640, 960, 640.005, 960, 2.4 + 49 * kBin},
    // Its edges cross 21 bins, its box holds 10.
    {"a sliver 0.005 pixels wide along a row", 0, 100.5, 640, 100.5, 640, 100.505, 1.6 + 10 * kBin},
    {"an eighth of a pixel inside one bin", 10, 10, 10.5, 10, 10, 10.5, 0.125 + kBin},
    // Half of it past the target: its area counted whole (an upper
    // bound), its bins only those of the target's top row.
    {"a sliver along the top, half of it past the target", -320, 959.9, 960, 959.9, 960, 960.1, 128 + 10 * kBin},
};

class RasterWorkTriangles : public ::testing::TestWithParam<TriangleRow> {};

}  // namespace

TEST_P(RasterWorkTriangles, CountsItsPixelsAndTheBinsItsEdgesCross) {
    const TriangleRow& row = GetParam();
    const double corners[6] = {ndcX(row.x0), ndcY(row.y0), ndcX(row.x1), ndcY(row.y1), ndcX(row.x2), ndcY(row.y2)};
    const double pixels = triangleRasterShare(corners, kWidth, kHeight) * kWidth * kHeight;
    EXPECT_NEAR(pixels, row.pixels, 0.01) << row.what;
}

INSTANTIATE_TEST_SUITE_P(Rows, RasterWorkTriangles, ::testing::ValuesIn(kTriangleRows));

// A line is the rectangle its length and width make, half a width past
// each end, as two triangles; a point the square of its size wherever it
// lies; a shape over its box once, each triangle every bin of the box; a
// corner that is not a number the most one triangle comes to.
TEST(RasterWork, LinesPointsBoxesAndWhatCannotBeMeasured) {
    const double line[4] = {ndcX(10), ndcY(10.5), ndcX(110), ndcY(10.5)};
    // 101 x 1 pixels in two bins along x, each triangle crossing both.
    EXPECT_NEAR(segmentRasterShare(line, 1, kWidth, kHeight) * kWidth * kHeight, 101 + 4 * kBin, 0.01);
    // A 10-pixel square may straddle a corner of four bins.
    EXPECT_NEAR(pointRasterShare(10, kWidth, kHeight) * kWidth * kHeight, 100 + 2 * 4 * kBin, 0.01);
    // The whole target as a strip of two triangles.
    const double box[4] = {-1, -1, 1, 1};
    EXPECT_NEAR(boxRasterShare(box, 2, kWidth, kHeight) * kWidth * kHeight, kWidth * kHeight + 2 * 150 * kBin, 0.01);
    const double whole = wholeTargetRasterShare(kWidth, kHeight);
    EXPECT_NEAR(whole * kWidth * kHeight, kWidth * kHeight + 150 * kBin, 0.01);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double broken[6] = {0, 0, nan, 0, 0, 0.5};
    EXPECT_EQ(triangleRasterShare(broken, kWidth, kHeight), whole);
    const double brokenLine[4] = {0, 0, nan, 0};
    EXPECT_EQ(segmentRasterShare(brokenLine, 2, kWidth, kHeight), whole);
    const double brokenBox[4] = {nan, -1, 1, 1};
    EXPECT_EQ(boxRasterShare(brokenBox, 2, kWidth, kHeight), whole);
}
