// Figures of the platform stand-ins: a defaults change in a domain of
// many keys, a stepped second of display-link frames, a presented
// 640 × 1136 frame read back, and a text laid out in an alert's width
// (one unbroken word, or words), whose cost should grow as its length.
#include "EAGL/EAGLContext.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSUserDefaults.h"
#include "Foundation/SDKClock.h"
#include "Foundation/SDKPaths.h"
#include "QuartzCore/CADisplayLink.h"
#include "QuartzCore/CAEAGLLayer.h"
#include "UIKit/SDKViewCompositor.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <unistd.h>

// Fills the domain before timing, then changes one further key over and over: with an argument of
// 1000 the timed sets work on 1,001 keys.
static void DefaultsSetInDomainOfKeys(benchmark::State& state) {
    // The process id keeps two runs at once from sharing a directory, or one from deleting the
    // other's.
    std::string root = "/tmp/talvo-bench-defaults-" + std::to_string(getpid());
    sdk::setDeviceRoot(root);
    NSUserDefaults* d = (new NSUserDefaults())->initWithSuiteName("com.talvo.bench");
    for (int i = 0; i < state.range(0); ++i) d->setIntegerForKey(i, "key" + std::to_string(i));
    int n = 0;
    // The counter makes each value differ from the last, so no set repeats what is already stored.
    for (auto _ : state) d->setIntegerForKey(n++, "changing");
    d->release();
    std::system(("rm -rf '" + root + "'").c_str());
    sdk::setDeviceRoot("");
}
BENCHMARK(DefaultsSetInDomainOfKeys)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

static void TextLaidOutInAnAlertsWidth(benchmark::State& state) {
    std::string text(static_cast<size_t>(state.range(0)), 'w');
    // Spaces at 7, 15, 23 and so on cut the text into words of seven letters. 2,048 bytes hold 256
    // of them, the last space being the final byte.
    if (state.range(1))
        for (size_t i = 7; i < text.size(); i += 8) text[i] = ' ';
    double height = 0;
    for (auto _ : state) height = sdk::measureText(text, 13, false, 238).height;
    state.counters["height"] = height;
    // The library multiplies the size by the iterations and divides by the time. 2,048 bytes laid
    // out in 1 ms give 2,048,000 a second, and the rate stays level across the sizes while cost
    // grows in line with length.
    state.counters["bytes_per_second"] = benchmark::Counter(static_cast<double>(text.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(TextLaidOutInAnAlertsWidth)
    ->ArgsProduct({{2048, 16384, 65536}, {0, 1}})
    ->ArgNames({"bytes", "words"})
    ->Unit(benchmark::kMillisecond);

static void SteppedSecondOfDisplayLinkFrames(benchmark::State& state) {
    sdk::Clock::useSteppedClock();
    long frames = 0;
    // The callback writes to a local by reference, so the link must be invalidated before this
    // function returns.
    CADisplayLink* link = CADisplayLink::displayLinkWithAction([&](CADisplayLink*) { ++frames; });
    link->addToRunLoopForMode(NSRunLoop::mainRunLoop(), NSDefaultRunLoopMode);
    for (auto _ : state) NSRunLoop::mainRunLoop()->advanceBy(1.0);
    link->invalidate();
    NSRunLoop::mainRunLoop()->advanceBy(0.1);
    // The total over all iterations of the run, not the frames of one second.
    state.counters["frames"] = static_cast<double>(frames);
    sdk::Clock::useRealClock();
}
BENCHMARK(SteppedSecondOfDisplayLinkFrames)->Unit(benchmark::kMicrosecond);

static void PresentAndReadBackFullScreen(benchmark::State& state) {
    if (!sdk::glAvailable()) {
        state.SkipWithError("no headless GL");
        return;
    }
    EAGLContext* c = (new EAGLContext())->initWithAPI(kEAGLRenderingAPIOpenGLES2);
    EAGLContext::setCurrentContext(c);
    CAEAGLLayer* layer = new CAEAGLLayer();
    // 320 x 568 points at a scale of 2 make the 640 x 1136 pixels. Both are set before the
    // renderbuffer takes its storage from the layer, since that fixes its size.
    layer->setBounds(CGRectMake(0, 0, 320, 568));
    layer->setContentsScale(2);
    GLuint fb, rb;
    glGenFramebuffers(1, &fb);
    glGenRenderbuffers(1, &rb);
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb);
    c->renderbufferStorageFromDrawable(GL_RENDERBUFFER, layer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb);
    size_t bytes = 0;
    // The read back is part of the figure because it happens in this hook, during the present. The
    // hook refers to a local, so it is taken off again before the function ends.
    sdk::setPresentHook([&](const sdk::PresentedFrame& f) { bytes = f.readPixels().size(); });
    for (auto _ : state) {
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        c->presentRenderbuffer(GL_RENDERBUFFER);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    sdk::setPresentHook(nullptr);
    // Deleting GL objects needs their context current, so this comes before the context is unset
    // and released.
    glDeleteFramebuffers(1, &fb);
    glDeleteRenderbuffers(1, &rb);
    EAGLContext::setCurrentContext(nullptr);
    c->release();
    layer->release();
}
BENCHMARK(PresentAndReadBackFullScreen)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
