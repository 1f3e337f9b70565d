// Matrix product cost: the engine's kmMat4Multiply beside GLM's mat4
// product on the same operands. Figures are printed, never asserted.

#include <benchmark/benchmark.h>

#include <random>

#define GLM_FORCE_RADIANS
#include <glm/glm.hpp>

#include "kmath/kmath.h"

namespace {

// The fixed seed gives each benchmark the same operands. Both libraries are filled by column, so
// GLM's [c][r] is kazmath's mat[c * 4 + r]: column 2, row 1 is mat[9].
void fillRandom(kmMat4* a, kmMat4* b, glm::mat4* ga, glm::mat4* gb) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> d(-2.0f, 2.0f);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            // One draw goes to both copies, so the two products work on equal values; draws
            // alternate between a and b.
            a->mat[c * 4 + r] = (*ga)[c][r] = d(rng);
            b->mat[c * 4 + r] = (*gb)[c][r] = d(rng);
        }
}

void BM_kmMat4Multiply(benchmark::State& state) {
    kmMat4 a, b, out;
    glm::mat4 ga, gb;
    fillRandom(&a, &b, &ga, &gb);
    for (auto _ : state) {
        benchmark::DoNotOptimize(kmMat4Multiply(&out, &a, &b));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_kmMat4Multiply);

void BM_glmMat4Multiply(benchmark::State& state) {
    kmMat4 a, b;
    glm::mat4 ga, gb, out;
    fillRandom(&a, &b, &ga, &gb);
    for (auto _ : state) {
        // The operands stay the same through the loop, so without these two barriers the inlined
        // product could be computed once outside it.
        benchmark::DoNotOptimize(ga);
        benchmark::DoNotOptimize(gb);
        out = ga * gb;
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_glmMat4Multiply);

// The node visit's pattern: push, multiply a transform onto the top, pop.
void BM_kmGLPushMultPop(benchmark::State& state) {
    kmMat4 t;
    kmMat4Translation(&t, 1, 2, 3);
    kmGLMatrixMode(KM_GL_MODELVIEW);
    for (auto _ : state) {
        // Push and pop balance in each pass, so the stack's depth stays level and the translation
        // never accumulates.
        kmGLPushMatrix();
        kmGLMultMatrix(&t);
        kmGLPopMatrix();
    }
}
BENCHMARK(BM_kmGLPushMultPop);

void BM_kmMat4Inverse(benchmark::State& state) {
    kmMat4 a, b, out;
    glm::mat4 ga, gb;
    // Only a is inverted; the rest are here because fillRandom writes all four.
    fillRandom(&a, &b, &ga, &gb);
    for (auto _ : state) {
        benchmark::DoNotOptimize(kmMat4Inverse(&out, &a));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_kmMat4Inverse);

}  // namespace
