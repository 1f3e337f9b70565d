// What the GL driver's rasteriser spends on triangles of different shapes,
// measured as the process's CPU time (the driver's threads included) over
// many triangles drawn and waited for. It shows which rule bounds the work
// of a triangle: its pixels, the bins of the target its edges cross, or the
// box it spans; and what one crossed bin costs next to a covered pixel.
// The drawing count (talvo2d/support/RasterWork.h) holds the figures this
// prints on the machine it was written on.

#include "OffscreenTarget.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace {

const int kWidth = 640;
const int kHeight = 960;

double processCpu() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

GLuint compile(GLenum kind, const char* source) {
    const GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    return s;
}

GLuint plainProgram() {
    const GLuint p = glCreateProgram();
    glAttachShader(p, compile(GL_VERTEX_SHADER,
                              "attribute vec2 a; uniform vec2 k;\n"
                              "void main() { gl_Position = vec4(a * k - 1.0, 0.0, 1.0); }\n"));
    glAttachShader(p, compile(GL_FRAGMENT_SHADER,
                              "precision mediump float;\n"
                              "void main() { gl_FragColor = vec4(0.5, 0.2, 0.9, 0.5); }\n"));
    glBindAttribLocation(p, 0, "a");
    glLinkProgram(p);
    return p;
}

// Triangles in target pixels, x y pairs, three corners each.
using Triangles = std::vector<float>;

// The CPU seconds one draw of the triangles costs, the least of a few.
double cost(const Triangles& t) {
    double best = 1e9;
    for (int round = 0; round < 3; ++round) {
        glFinish();
        const double before = processCpu();
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, t.data());
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(t.size() / 2));
        glFinish();
        best = std::min(best, processCpu() - before);
    }
    return best;
}

void add(Triangles& t, float x0, float y0, float x1, float y1, float x2, float y2) {
    t.insert(t.end(), {x0, y0, x1, y1, x2, y2});
}

// A sliver from (x0, y0) to (x1, y1), width pixels across: two triangles.
void sliver(Triangles& t, float x0, float y0, float x1, float y1, float width) {
    const float dx = x1 - x0, dy = y1 - y0, len = std::sqrt(dx * dx + dy * dy);
    const float nx = -dy / len * width, ny = dx / len * width;
    add(t, x0, y0, x1, y1, x1 + nx, y1 + ny);
    add(t, x0, y0, x1 + nx, y1 + ny, x0 + nx, y0 + ny);
}

void report(const char* what, const Triangles& t, double units, const char* unit) {
    const double seconds = cost(t);
    std::printf("%-58s %8.2f ms  %9.1f ns a %s\n", what, seconds * 1e3, seconds * 1e9 / units, unit);
}

}  // namespace

int main() {
    talvogl::OffscreenTarget target;
    std::string why;
    if (!target.open(kWidth, kHeight, &why)) {
        std::printf("no headless GL: %s\n", why.c_str());
        return 0;
    }
    const GLuint program = plainProgram();
    glUseProgram(program);
    glUniform2f(glGetUniformLocation(program, "k"), 2.0f / kWidth, 2.0f / kHeight);
    glEnableVertexAttribArray(0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    std::printf("target %d x %d\n", kWidth, kHeight);

    // Pixels: whole targets, two triangles each.
    {
        Triangles t;
        for (int i = 0; i < 100; ++i) {
            add(t, 0, 0, kWidth, 0, 0, kHeight);
            add(t, kWidth, 0, kWidth, kHeight, 0, kHeight);
        }
        report("100 whole targets", t, 100.0 * kWidth * kHeight, "pixel");
    }
    // A triangle that covers almost nothing, inside one bin.
    {
        Triangles t;
        for (int i = 0; i < 200000; ++i) add(t, 10, 10, 10.5f, 10, 10, 10.5f);
        report("200,000 triangles of an eighth of a pixel", t, 200000, "triangle");
    }
    // Short slivers: where they start decides the bins they cross; the
    // bins' size shows where the cost steps.
    const int offsets[] = {4, 12, 28, 60, 124};
    for (int length : {8, 16}) {
        for (int at : offsets) {
            Triangles t;
            for (int i = 0; i < 100000; ++i) sliver(t, float(at), 200.5f, float(at + length), 200.5f, 0.005f);
            char what[96];
            std::snprintf(what, sizeof what, "100,000 slivers %d px along x from x = %d", length, at);
            report(what, t, 100000, "sliver");
        }
    }
    for (int at : offsets) {
        Triangles t;
        for (int i = 0; i < 100000; ++i) sliver(t, 200.5f, float(at), 200.5f, float(at + 8), 0.005f);
        char what[96];
        std::snprintf(what, sizeof what, "100,000 slivers 8 px along y from y = %d", at);
        report(what, t, 100000, "sliver");
    }
    // Long slivers: across the target, along its diagonal, and along a row
    // (one bin high): the same length crossing many bins in a box of the
    // whole target, or as many bins in a box one bin high.
    {
        Triangles t;
        for (int i = 0; i < 4000; ++i) sliver(t, 0, 0, kWidth, kHeight, 0.005f);
        // 10 + 15 bins of 64 each way, a bin counted once per edge crossing.
        report("4,000 slivers along the diagonal (25 bins of 64 each)", t, 4000.0 * 2 * 25, "triangle-bin");
    }
    {
        Triangles t;
        for (int i = 0; i < 4000; ++i) sliver(t, 0, 100.5f, kWidth, 100.5f, 0.005f);
        report("4,000 slivers along a row (10 bins of 64)", t, 4000.0 * 2 * 10, "triangle-bin");
    }
    {
        Triangles t;
        for (int i = 0; i < 4000; ++i) sliver(t, 100.5f, 0, 100.5f, kHeight, 0.005f);
        report("4,000 slivers along a column (15 bins of 64)", t, 4000.0 * 2 * 15, "triangle-bin");
    }
    {
        // Thin but a pixel wide: pixels shaded along the diagonal.
        Triangles t;
        for (int i = 0; i < 4000; ++i) sliver(t, 0, 0, kWidth, kHeight, 1.0f);
        report("4,000 strips one pixel wide along the diagonal", t, 4000.0 * 2 * 25, "triangle-bin");
    }
    return 0;
}
