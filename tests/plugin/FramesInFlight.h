#ifndef TESTS_PLUGIN_FRAMESINFLIGHT_H
#define TESTS_PLUGIN_FRAMESINFLIGHT_H

// How far the GL driver's drawing lags behind the frames presented, seen
// from the present hook: a fence of the test's own after each presented
// frame, and at each present a look at the fences of the frames before.
// With one frame in flight, the frame before is drawn by the time the
// next is presented, whatever the machine's speed: the engine waited for
// it as the next one ended (nothing is queued between that frame's end
// and the fence after its present). Counts the frames presented too; the
// hook in place before it runs after its own, and is put back.

#include "EAGL/EAGLContext.h"
#include "EAGL/SDKEGLDisplay.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <algorithm>
#include <vector>

namespace talvotest {

class FramesInFlight {
public:
    FramesInFlight() {
        m_create = reinterpret_cast<PFNEGLCREATESYNCKHRPROC>(eglGetProcAddress("eglCreateSyncKHR"));
        m_destroy = reinterpret_cast<PFNEGLDESTROYSYNCKHRPROC>(eglGetProcAddress("eglDestroySyncKHR"));
        m_status = reinterpret_cast<PFNEGLGETSYNCATTRIBKHRPROC>(eglGetProcAddress("eglGetSyncAttribKHR"));
        m_before = sdk::setPresentHook([this](const sdk::PresentedFrame& frame) {
            presented();
            if (m_before) m_before(frame);
        });
    }
    ~FramesInFlight() {
        sdk::setPresentHook(m_before);
        for (EGLSyncKHR fence : m_fences) m_destroy(display(), fence);
    }
    FramesInFlight(const FramesInFlight&) = delete;
    FramesInFlight& operator=(const FramesInFlight&) = delete;

    // Whether fences can be made here (else nothing is measured).
    bool measures() const { return m_create && m_destroy && m_status; }
    unsigned long frames() const { return m_frames; }
    // The most frames, at any present, that were presented before it and
    // were not drawn yet.
    int mostBehind() const { return m_mostBehind; }

private:
    static EGLDisplay display() { return sdk::eglDisplayInfo().display; }

    void presented() {
        ++m_frames;
        if (!measures()) return;
        // Those drawn are forgotten; the rest stay to be looked at again.
        std::vector<EGLSyncKHR> kept;
        for (EGLSyncKHR fence : m_fences) {
            EGLint status = EGL_UNSIGNALED_KHR;
            m_status(display(), fence, EGL_SYNC_STATUS_KHR, &status);
            if (status == EGL_SIGNALED_KHR)
                m_destroy(display(), fence);
            else
                kept.push_back(fence);
        }
        m_fences.swap(kept);
        m_mostBehind = std::max(m_mostBehind, int(m_fences.size()));
        EGLSyncKHR fence = m_create(display(), EGL_SYNC_FENCE_KHR, nullptr);
        // Sent to the driver at once, so that it signals with the frame it
        // follows, not with the next frame's commands.
        glFlush();
        if (fence != EGL_NO_SYNC_KHR) m_fences.push_back(fence);
    }

    sdk::PresentHook m_before;
    PFNEGLCREATESYNCKHRPROC m_create = nullptr;
    PFNEGLDESTROYSYNCKHRPROC m_destroy = nullptr;
    PFNEGLGETSYNCATTRIBKHRPROC m_status = nullptr;
    std::vector<EGLSyncKHR> m_fences;
    unsigned long m_frames = 0;
    int m_mostBehind = 0;
};

}  // namespace talvotest

#endif
