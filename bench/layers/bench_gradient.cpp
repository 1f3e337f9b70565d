// Prints the CPU time of one frame (clear, draw, finish) of a full-screen
// layer at the device's 640 x 1136: a colour layer, the sky's gentle
// gradient as it is drawn now, the same gradient under the per-pixel
// dither it had before (its fragment shader kept here for the
// comparison), the same under the least shader that is not the plain one
// (no dither at all), and a steep gradient. The process's CPU time counts the
// software rasteriser's threads too. The cases take turns frame by frame
// and each figure is the median frame; the ratios are to the colour layer. The largest
// jump between the averages of two neighbouring rows of the red channel
// says whether bands show (1 when each row is rounded alike, under 0.5
// wanted).
//
//   build/release/bench/layers/bench_gradient [frames]

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "EngineGL.h"
#include "cocoa/CCPoolManager.h"
#include "layers_scenes_transitions_nodes/CCLayerColor.h"
#include "layers_scenes_transitions_nodes/CCLayerGradient.h"
#include "shaders/CCGLProgram.h"
#include "shaders/ccShaders.h"

#include <GLES2/gl2.h>

using namespace talvo2d;
using namespace talvogl;

namespace {

const int kWidth = 640;
const int kHeight = 1136;

// The dither before: a noise worked out from gl_FragCoord in each fragment.
const char* kFragCoordDither =
    "#ifdef GL_ES\n"
    "precision highp float;\n"
    "#endif\n"
    "varying vec4 v_fragmentColor;\n"
    "void main()\n"
    "{\n"
    "    vec2 p = floor(gl_FragCoord.xy);\n"
    "    float n = fract(52.9829189 * fract(dot(p, vec2(0.06711056, 0.00583715)))) - 0.5;\n"
    "    float a = v_fragmentColor.a;\n"
    "    vec3 c = v_fragmentColor.rgb + vec3(n / 255.0 / max(a, 0.25));\n"
    "    gl_FragColor = vec4(clamp(c, 0.0, 1.0), a);\n"
    "}\n";

// The least a fragment shader other than the plain one can do: on the
// software rasteriser the plain per-vertex colour takes a fast path that
// any other shader leaves, so this is the floor of every dither done in
// the fragment shader.
const char* kLeastShader =
    "#ifdef GL_ES\n"
    "precision highp float;\n"
    "#endif\n"
    "varying vec4 v_fragmentColor;\n"
    "void main()\n"
    "{\n"
    "    gl_FragColor = v_fragmentColor * 1.0001;\n"
    "}\n";

CCGLProgram* program(const char* fragment)
{
    CCGLProgram* p = new CCGLProgram();
    p->initWithVertexShaderByteArray(ccPositionColor_vert, fragment);
    p->addAttribute(kCCAttributeNamePosition, kCCVertexAttrib_Position);
    p->addAttribute(kCCAttributeNameColor, kCCVertexAttrib_Color);
    p->link();
    p->updateUniforms();
    return p;
}

OffscreenTarget& target()
{
    static OffscreenTarget* shared = new OffscreenTarget();
    return *shared;
}

double cpuMs()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// One frame, as the process's CPU time.
double frameMs(CCNode* layer)
{
    const double start = cpuMs();
    target().clear({0, 0, 0, 255});
    drawNode(layer);
    return cpuMs() - start;
}

double largestRowJump(CCNode* layer)
{
    target().clear({0, 0, 0, 255});
    drawNode(layer);
    const Image px = target().read();
    double previous = -1, largest = 0;
    for (int y = 0; y < kHeight; ++y) {
        double sum = 0;
        for (int x = 0; x < kWidth; ++x) sum += px.at(x, y).r;
        const double mean = sum / kWidth;
        if (previous >= 0) largest = std::max(largest, std::fabs(mean - previous));
        previous = mean;
    }
    return largest;
}

}  // namespace

int main(int argc, char** argv)
{
    const int frames = argc > 1 && std::atoi(argv[1]) > 0 ? std::atoi(argv[1]) : 300;
    if (!openEngineTarget(target(), kWidth, kHeight, nullptr)) {
        std::fprintf(stderr, "bench_gradient: no GL context\n");
        return 1;
    }
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);

    const ccColor4B skyTop = ccc4(20, 10, 60, 130), skyBottom = ccc4(40, 20, 80, 130);
    CCLayerColor* colour = CCLayerColor::create(skyTop, kWidth, kHeight);
    CCLayerGradient* gradient = CCLayerGradient::create(skyTop, skyBottom);
    CCLayerGradient* before = CCLayerGradient::create(skyTop, skyBottom);
    CCLayerGradient* steep = CCLayerGradient::create(ccc4(0, 0, 0, 255), ccc4(255, 255, 255, 255));
    CCLayerGradient* least = CCLayerGradient::create(skyTop, skyBottom);
    CCGLProgram* old = program(kFragCoordDither);
    CCGLProgram* floor = program(kLeastShader);
    before->setShaderProgram(old);
    least->setShaderProgram(floor);
    struct Case {
        const char* name;
        CCLayer* layer;
    } cases[] = {{"colour layer", colour}, {"gradient", gradient}, {"gradient, dither before", before},
                 {"gradient, least shader", least}, {"steep gradient", steep}};
    for (Case& c : cases) {
        c.layer->setContentSize(CCSizeMake(kWidth, kHeight));
        c.layer->retain();
    }
    CCPoolManager::sharedPoolManager()->pop();

    // The cases take turns frame by frame, so that whatever else the
    // machine runs weighs on each alike; each figure is the median frame.
    const int n = sizeof cases / sizeof cases[0];
    for (int i = 0; i < n; ++i)
        for (int f = 0; f < 3; ++f) frameMs(cases[i].layer);
    std::vector<std::vector<double>> ms(n);
    for (int f = 0; f < frames; ++f)
        for (int i = 0; i < n; ++i) ms[i].push_back(frameMs(cases[i].layer));
    double median[n];
    for (int i = 0; i < n; ++i) {
        std::sort(ms[i].begin(), ms[i].end());
        median[i] = ms[i][frames / 2];
    }
    std::printf("%-26s %14s %8s %18s\n", "full-screen layer", "CPU ms/frame", "ratio", "largest row jump");
    for (int i = 0; i < n; ++i)
        std::printf("%-26s %14.2f %8.2f %18.3f\n", cases[i].name, median[i], median[i] / median[0],
                    largestRowJump(cases[i].layer));
    std::printf("(median of %d frames each, the cases taking turns; goal: gradient at most 1.2 x the colour\n"
                " layer, largest row jump under 0.5)\n", frames);
    for (Case& c : cases) c.layer->release();
    old->release();
    floor->release();
    return 0;
}
