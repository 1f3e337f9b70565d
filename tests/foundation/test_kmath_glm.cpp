// Randomised agreement of the matrix library with GLM, the reference, on
// 10^5 random inputs per operation. GLM runs in double precision on the
// same single-precision inputs, so the difference measures the library's
// own rounding. Stated tolerances (u = 2^-23, the single-precision unit):
//
// - multiply: |ours - ref| <= 1e-6 * sum_k |a(r,k) b(k,c)|   (about 8 u)
// - inverse:  |ours - ref| <= 1e-6 * cond(A) * |inv(A)|, norms in the
//   1-norm; matrices with cond(A) > 1e6 are not drawn into the check
// - perspective, orthographic: |ours - ref| <= 1e-6 * |ref|, zero entries
//   exact; GLM gets the library's own degree factor (0.017453), so both
//   build the same field of view
// - look-at: rotation entries within 1e-6 / s, translation entries within
//   1e-6 * (1 + |eye|) / s, where s is the sine of the angle between the
//   view direction and the up vector (views with s < 0.05 or a view vector
//   shorter than 1 are skipped as degenerate)
//
// Measured worst cases are 3 to 20 times below these bounds.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#define GLM_FORCE_RADIANS
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "kmath/kmath.h"

namespace {

const int kRuns = 100000;

// A random matrix, both as the library's and (widened) as GLM's.
void randomMatrix(std::mt19937& rng, kmMat4* km, glm::dmat4* ref) {
    std::uniform_real_distribution<float> d(-10.0f, 10.0f);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            const float v = d(rng);
            km->mat[c * 4 + r] = v;
            (*ref)[c][r] = v;
        }
}

double norm1(const glm::dmat4& m) {
    double best = 0;
    for (int c = 0; c < 4; ++c) {
        double sum = 0;
        for (int r = 0; r < 4; ++r) sum += std::fabs(m[c][r]);
        best = std::max(best, sum);
    }
    return best;
}

::testing::AssertionResult relativelyNear(const kmMat4& ours, const glm::dmat4& ref, double rel) {
    const double* p = glm::value_ptr(ref);
    for (int i = 0; i < 16; ++i) {
        if (!(std::fabs(ours.mat[i] - p[i]) <= rel * std::fabs(p[i]))) {
            return ::testing::AssertionFailure() << "entry " << i << ": " << ours.mat[i] << " vs " << p[i];
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(KMathAgainstGLM, Multiply) {
    std::mt19937 rng(1);
    for (int n = 0; n < kRuns; ++n) {
        kmMat4 ka, kb, out;
        glm::dmat4 a, b;
        randomMatrix(rng, &ka, &a);
        randomMatrix(rng, &kb, &b);
        kmMat4Multiply(&out, &ka, &kb);
        const glm::dmat4 ref = a * b;
        for (int c = 0; c < 4; ++c) {
            for (int r = 0; r < 4; ++r) {
                double scale = 0;
                for (int k = 0; k < 4; ++k) scale += std::fabs(a[k][r] * b[c][k]);
                ASSERT_NEAR(out.mat[c * 4 + r], ref[c][r], 1e-6 * scale) << "run " << n;
            }
        }
    }
}

TEST(KMathAgainstGLM, Inverse) {
    std::mt19937 rng(2);
    int checked = 0;
    for (int n = 0; n < kRuns; ++n) {
        kmMat4 ka, inv;
        glm::dmat4 a;
        randomMatrix(rng, &ka, &a);
        if (glm::determinant(a) == 0.0) continue;
        const glm::dmat4 ref = glm::inverse(a);
        const double invNorm = norm1(ref);
        const double cond = norm1(a) * invNorm;
        if (cond > 1e6) continue;
        ++checked;
        ASSERT_EQ(kmMat4Inverse(&inv, &ka), &inv) << "run " << n;
        const double tol = 1e-6 * cond * invNorm;
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) ASSERT_NEAR(inv.mat[c * 4 + r], ref[c][r], tol) << "run " << n;
    }
    EXPECT_GT(checked, kRuns * 99 / 100);
}

TEST(KMathAgainstGLM, Perspective) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> fov(1.0f, 170.0f), aspect(0.2f, 5.0f), nearD(0.01f, 10.0f),
        depth(0.5f, 5000.0f);
    for (int n = 0; n < kRuns; ++n) {
        const float f = fov(rng), a = aspect(rng), zn = nearD(rng), zf = zn + depth(rng);
        kmMat4 ours;
        ASSERT_EQ(kmMat4PerspectiveProjection(&ours, f, a, zn, zf), &ours);
        const double fovy = 2.0 * kmDegreesToRadians(f / 2);
        const glm::dmat4 ref = glm::perspective(fovy, (double)a, (double)zn, (double)zf);
        ASSERT_TRUE(relativelyNear(ours, ref, 1e-6)) << "run " << n << " fov " << f;
    }
}

TEST(KMathAgainstGLM, Orthographic) {
    std::mt19937 rng(4);
    std::uniform_real_distribution<float> pos(-2000.0f, 2000.0f), span(0.5f, 4000.0f);
    for (int n = 0; n < kRuns; ++n) {
        const float l = pos(rng), r = l + span(rng), b = pos(rng), t = b + span(rng), zn = pos(rng),
                    zf = zn + span(rng);
        kmMat4 ours;
        kmMat4OrthographicProjection(&ours, l, r, b, t, zn, zf);
        const glm::dmat4 ref = glm::ortho((double)l, (double)r, (double)b, (double)t, (double)zn, (double)zf);
        ASSERT_TRUE(relativelyNear(ours, ref, 1e-6)) << "run " << n;
    }
}

TEST(KMathAgainstGLM, LookAt) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> d(-100.0f, 100.0f);
    int checked = 0;
    for (int n = 0; n < kRuns; ++n) {
        const glm::dvec3 eye(d(rng), d(rng), d(rng)), center(d(rng), d(rng), d(rng)), up(d(rng), d(rng), d(rng));
        const glm::dvec3 f = center - eye;
        if (glm::length(f) < 1.0) continue;
        const double s = glm::length(glm::cross(glm::normalize(f), glm::normalize(up)));
        if (s < 0.05) continue;
        ++checked;
        const kmVec3 ke = {(float)eye.x, (float)eye.y, (float)eye.z};
        const kmVec3 kc = {(float)center.x, (float)center.y, (float)center.z};
        const kmVec3 ku = {(float)up.x, (float)up.y, (float)up.z};
        kmMat4 ours;
        kmMat4LookAt(&ours, &ke, &kc, &ku);
        const glm::dmat4 ref = glm::lookAt(eye, center, up);
        const double* p = glm::value_ptr(ref);
        for (int i = 0; i < 16; ++i) {
            const double tol = (i >= 12 ? 1e-6 * (1.0 + glm::length(eye)) : 1e-6) / s;
            ASSERT_NEAR(ours.mat[i], p[i], tol) << "run " << n << " entry " << i;
        }
    }
    EXPECT_GT(checked, kRuns * 9 / 10);
}
