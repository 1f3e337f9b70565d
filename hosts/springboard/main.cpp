// The home-screen host. For now it plays the part of the home screen's
// GL surface only: it makes the GL context and a full-screen drawable,
// lets the display link clear and present frames, and writes them as PNG.
#include "EAGL/EAGLContext.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/SDKClock.h"
#include "Foundation/SDKPaths.h"
#include "QuartzCore/CADisplayLink.h"
#include "QuartzCore/CAEAGLLayer.h"
#include "UIKit/UIScreen.h"

#include <GLES2/gl2.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {
// Exit status when this machine has no headless OpenGL ES 2.
constexpr int kExitNoGL = 3;

struct Options {
    std::string outDir;
    int frames = 1;
    bool realTime = false;
    bool window = false;
};

void usage() {
    std::fprintf(stderr,
                 "usage: springboard [--out DIR] [--frames N] [--real-time] [--device-root DIR] [--window]\n"
                 "  --out DIR    write each presented frame as DIR/frame-NNNN.png\n"
                 "  --frames N   present N frames, then quit (default 1)\n"
                 "  --real-time  run the display link on the real clock instead of the stepped one\n"
                 "  --device-root DIR  the folder that stands for the phone's /var/mobile\n"
                 "  --window     show a window (not available yet; runs headless)\n");
}

bool parse(int argc, char** argv, Options* o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--out" && i + 1 < argc) {
            o->outDir = argv[++i];
        } else if (a == "--frames" && i + 1 < argc) {
            char* end = nullptr;
            long n = std::strtol(argv[++i], &end, 10);
            if (!end || *end || n < 1 || n > 100000) return false;
            o->frames = static_cast<int>(n);
        } else if (a == "--real-time") {
            o->realTime = true;
        } else if (a == "--device-root" && i + 1 < argc) {
            sdk::setDeviceRoot(argv[++i]);
        } else if (a == "--window") {
            o->window = true;
        } else {
            return false;
        }
    }
    return true;
}

bool makeDirs(const std::string& path) {
    std::string cur;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            if (!cur.empty() && mkdir(cur.c_str(), 0755) != 0 && errno != EEXIST) return false;
        }
        if (i < path.size()) cur += path[i];
    }
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    Options opt;
    if (!parse(argc, argv, &opt)) {
        usage();
        return 2;
    }
    if (opt.window) NSLog("springboard: --window is not available yet; running headless");
    if (!opt.outDir.empty() && !makeDirs(opt.outDir)) {
        NSLog("springboard: cannot create %s", opt.outDir.c_str());
        return 1;
    }
    if (!opt.realTime) sdk::Clock::useSteppedClock();

    EAGLContext* context = (new EAGLContext())->initWithAPI(kEAGLRenderingAPIOpenGLES2);
    if (!context || !EAGLContext::setCurrentContext(context)) {
        NSLog("springboard: cannot make an OpenGL ES 2 context");
        return kExitNoGL;
    }
    // The wallpaper's drawable: the whole screen in pixels.
    CAEAGLLayer* layer = new CAEAGLLayer();
    layer->setBounds(UIScreen::mainScreen()->bounds());
    layer->setContentsScale(UIScreen::mainScreen()->scale());
    layer->setOpaque(true);
    GLuint framebuffer = 0, colorbuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glGenRenderbuffers(1, &colorbuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, colorbuffer);
    context->renderbufferStorageFromDrawable(GL_RENDERBUFFER, layer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorbuffer);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        NSLog("springboard: the frame buffer is incomplete");
        return 1;
    }
    sdk::DrawableDescription d = layer->drawableDescription();
    NSLog("springboard: drawable %dx%d", d.pixelWidth, d.pixelHeight);

    int written = 0;
    bool failed = false;
    sdk::setPresentHook([&](const sdk::PresentedFrame& f) {
        if (opt.outDir.empty()) return;
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%04d.png", written);
        if (f.writePNG(opt.outDir + name))
            ++written;
        else
            failed = true;
    });

    int presented = 0;
    NSRunLoop* loop = NSRunLoop::mainRunLoop();
    CADisplayLink* link = CADisplayLink::displayLinkWithAction([&](CADisplayLink*) {
        glViewport(0, 0, d.pixelWidth, d.pixelHeight);
        glClearColor(0.12f, 0.14f, 0.22f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        context->presentRenderbuffer(GL_RENDERBUFFER);
        if (++presented >= opt.frames) loop->stop();
    });
    link->addToRunLoopForMode(loop, NSDefaultRunLoopMode);
    loop->run();
    link->invalidate();
    sdk::setPresentHook(nullptr);

    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &colorbuffer);
    EAGLContext::setCurrentContext(nullptr);
    context->release();
    layer->release();
    NSAutoreleasePool::drain();
    if (!opt.outDir.empty()) NSLog("springboard: %d frame(s) written to %s", written, opt.outDir.c_str());
    return failed ? 1 : 0;
}
