/*
 * Limits how far the GL driver may fall behind, using EGL fences. glFrameEnds() keeps one fence
 * per thread and waits for the previous frame's before setting its own, while glDrawnWithin() and
 * GLDrawnMark make separate fences and leave that one alone. All three get the fence calls through
 * fenceCalls() and fall back to glFinish() when no fence can be made.
 */
#include "EAGL/GLFrameFence.h"

#include "EAGL/SDKEGLDisplay.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <cstring>

namespace sdk {

namespace {

// The display's fence calls (EGL_KHR_fence_sync); all null where it has
// none.
struct FenceCalls {
    PFNEGLCREATESYNCKHRPROC create = nullptr;
    PFNEGLDESTROYSYNCKHRPROC destroy = nullptr;
    PFNEGLCLIENTWAITSYNCKHRPROC wait = nullptr;
};

// Matches whole names only in the space-separated list. A hit inside a longer name, such as one
// with "_x" after it, is passed over and the search goes on behind it.
bool listsExtension(const char* extensions, const char* name) {
    const size_t length = std::strlen(name);
    for (const char* at = extensions; (at = std::strstr(at, name)) != nullptr; at += length) {
        const bool starts = at == extensions || at[-1] == ' ';
        const bool ends = at[length] == '\0' || at[length] == ' ';
        if (starts && ends) return true;
    }
    return false;
}

const FenceCalls& fenceCalls() {
    static const FenceCalls calls = [] {
        FenceCalls c;
        const EGLDisplay display = eglDisplayInfo().display;
        const char* extensions = display == EGL_NO_DISPLAY ? nullptr : eglQueryString(display, EGL_EXTENSIONS);
        if (!extensions || !listsExtension(extensions, "EGL_KHR_fence_sync")) return c;
        c.create = reinterpret_cast<PFNEGLCREATESYNCKHRPROC>(eglGetProcAddress("eglCreateSyncKHR"));
        c.destroy = reinterpret_cast<PFNEGLDESTROYSYNCKHRPROC>(eglGetProcAddress("eglDestroySyncKHR"));
        c.wait = reinterpret_cast<PFNEGLCLIENTWAITSYNCKHRPROC>(eglGetProcAddress("eglClientWaitSyncKHR"));
        // All or nothing, so callers need to test only create before using the other two.
        if (!c.create || !c.destroy || !c.wait) c = FenceCalls();
        return c;
    }();
    return calls;
}

// The fence set as the thread's last frame ended, not waited for yet.
thread_local EGLSyncKHR t_lastFrame = EGL_NO_SYNC_KHR;

}  // namespace

void glFrameEnds() {
    if (eglGetCurrentContext() == EGL_NO_CONTEXT) return;
    const FenceCalls& calls = fenceCalls();
    if (!calls.create) {
        glFinish();
        return;
    }
    const EGLDisplay display = eglDisplayInfo().display;
    // The first frame on a thread has no fence to wait for, nor does one after a frame that ended
    // in glFinish().
    if (t_lastFrame != EGL_NO_SYNC_KHR) {
        // The fence may sit in a context's commands not yet sent to the
        // driver: the wait sends them.
        calls.wait(display, t_lastFrame, EGL_SYNC_FLUSH_COMMANDS_BIT_KHR, EGL_FOREVER_KHR);
        calls.destroy(display, t_lastFrame);
        t_lastFrame = EGL_NO_SYNC_KHR;
    }
    t_lastFrame = calls.create(display, EGL_SYNC_FENCE_KHR, nullptr);
    // No fence (the driver refused one): this frame is drawn now instead.
    if (t_lastFrame == EGL_NO_SYNC_KHR) glFinish();
}

bool glDrawnWithin(double seconds) {
    if (eglGetCurrentContext() == EGL_NO_CONTEXT) return true;
    const FenceCalls& calls = fenceCalls();
    const EGLDisplay display = eglDisplayInfo().display;
    const EGLSyncKHR fence = calls.create ? calls.create(display, EGL_SYNC_FENCE_KHR, nullptr) : EGL_NO_SYNC_KHR;
    if (fence == EGL_NO_SYNC_KHR) {
        glFinish();
        return true;
    }
    // EGL counts in nanoseconds: 0.5 becomes 500000000. Zero or a negative figure gives 0, which
    // asks without waiting.
    const EGLTimeKHR timeout = seconds > 0 ? EGLTimeKHR(seconds * 1e9) : 0;
    const EGLint waited = calls.wait(display, fence, EGL_SYNC_FLUSH_COMMANDS_BIT_KHR, timeout);
    calls.destroy(display, fence);
    return waited == EGL_CONDITION_SATISFIED_KHR;
}

GLDrawnMark::GLDrawnMark() {
    if (eglGetCurrentContext() == EGL_NO_CONTEXT) return;
    const FenceCalls& calls = fenceCalls();
    const EGLSyncKHR fence = calls.create ? calls.create(eglDisplayInfo().display, EGL_SYNC_FENCE_KHR, nullptr)
                                          : EGL_NO_SYNC_KHR;
    if (fence == EGL_NO_SYNC_KHR) {
        glFinish();
        return;
    }
    // A mark left without a fence counts as drawn, which drawnWithin() reports at once.
    m_fence = fence;
}

GLDrawnMark::~GLDrawnMark() {
    if (m_fence) fenceCalls().destroy(eglDisplayInfo().display, static_cast<EGLSyncKHR>(m_fence));
}

bool GLDrawnMark::drawnWithin(double seconds) {
    if (!m_fence) return true;
    const EGLTimeKHR timeout = seconds > 0 ? EGLTimeKHR(seconds * 1e9) : 0;
    const EGLint waited = fenceCalls().wait(eglDisplayInfo().display, static_cast<EGLSyncKHR>(m_fence),
                                            EGL_SYNC_FLUSH_COMMANDS_BIT_KHR, timeout);
    // The fence is kept on a timeout, so the mark can be asked again. Once passed, it is destroyed
    // and cleared, so later calls return true and the destructor doesn't destroy it twice.
    if (waited != EGL_CONDITION_SATISFIED_KHR) return false;
    fenceCalls().destroy(eglDisplayInfo().display, static_cast<EGLSyncKHR>(m_fence));
    m_fence = nullptr;
    return true;
}

}  // namespace sdk
