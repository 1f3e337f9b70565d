/*
 * Implements rendering contexts on EGL, from creation to presenting and reading back a frame. Each
 * context holds a reference on a share group, and the group, not the context, destroys the EGL
 * context that the first member made. Making a context current also stores it, retained, in a
 * per-thread pointer, which allocating storage and presenting check before they touch GL.
 * Presenting flushes, counts the frame and runs a copy of the process-wide hook on the same
 * thread, so the hook can read the pixels.
 */
#include "EAGL/EAGLContext.h"

#include "EAGL/EAGLDrawable.h"
#include "EAGL/SDKEGLDisplay.h"
#include "ImageIO/SDKPNGWriter.h"
#include "Foundation/NSLog.h"
#include "ProcessAllocator/HeapCount.h"

#include <EGL/eglext.h>
#include <GLES2/gl2ext.h>
#include <atomic>
#include <mutex>

namespace {
std::mutex g_hookMutex;
sdk::PresentHook g_hook;
std::atomic<unsigned long long> g_presented{0};
thread_local EAGLContext* t_current = nullptr;

EGLDisplay display() { return sdk::eglDisplayInfo().display; }
}  // namespace

namespace sdk {

PresentHook setPresentHook(PresentHook hook) {
    std::lock_guard<std::mutex> lock(g_hookMutex);
    // The old hook goes back to the caller rather than being destroyed under the lock. A present
    // that has already copied it may still run it after this returns.
    PresentHook old = std::move(g_hook);
    g_hook = std::move(hook);
    return old;
}

unsigned long long presentedFrameCount() { return g_presented.load(); }

bool glAvailable(std::string* reason) {
    // Asked once per process: making a context is slow on a software driver.
    static std::string s_reason;
    // The static's initialiser runs once even with several threads asking; s_reason is declared
    // first because the lambda writes to it.
    static bool s_available = [] {
        const EGLDisplayInfo& info = eglDisplayInfo();
        if (info.display == EGL_NO_DISPLAY) {
            s_reason = info.error;
            return false;
        }
        EGLContext c = createGLESContext(2, EGL_NO_CONTEXT);
        if (c == EGL_NO_CONTEXT) {
            s_reason = "no OpenGL ES 2 context";
            return false;
        }
        eglDestroyContext(info.display, c);
        return true;
    }();
    if (!s_available && reason) *reason = s_reason;
    return s_available;
}

std::vector<uint8_t> PresentedFrame::readPixels() const {
    std::vector<uint8_t> out;
    if (m_nWidth <= 0 || m_nHeight <= 0 || !m_uRenderbuffer) return out;
    GLint oldFramebuffer = 0, oldPack = 4;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &oldFramebuffer);
    glGetIntegerv(GL_PACK_ALIGNMENT, &oldPack);
    // A frame buffer of our own, so that whatever the engine has bound
    // (or attached) stays untouched.
    GLuint fb = 0;
    glGenFramebuffers(1, &fb);
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_uRenderbuffer);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        size_t row = static_cast<size_t>(m_nWidth) * 4;
        std::vector<uint8_t> bottomUp(row * static_cast<size_t>(m_nHeight));
        // Rows are packed without padding: at width 3 a row is 12 bytes, which an alignment of 8
        // would stretch to 16, past what bottomUp holds.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, m_nWidth, m_nHeight, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
        if (glGetError() == GL_NO_ERROR) {
            out.resize(bottomUp.size());
            // GL hands over the bottom row first, so rows are copied in reverse: at height 3,
            // output row 0 comes from row 2 and row 2 from row 0.
            for (int y = 0; y < m_nHeight; ++y)
                std::copy_n(bottomUp.data() + row * static_cast<size_t>(m_nHeight - 1 - y), row,
                            out.data() + row * static_cast<size_t>(y));
        }
        glPixelStorei(GL_PACK_ALIGNMENT, oldPack);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(oldFramebuffer));
    glDeleteFramebuffers(1, &fb);
    return out;
}

bool PresentedFrame::writePNG(const std::string& path) const {
    std::vector<uint8_t> pixels = readPixels();
    if (pixels.empty()) {
        NSLog("EAGL: could not read the presented frame for %s", path.c_str());
        return false;
    }
    return writeRGBAPNG(path, m_nWidth, m_nHeight, pixels);
}

}  // namespace sdk

EAGLSharegroup::EAGLSharegroup() : m_pRoot(nullptr) {}

// Only the first call takes effect, so a later member can't displace the root that the others
// share with.
void EAGLSharegroup::adoptRoot(void* context) {
    if (!m_pRoot) m_pRoot = context;
}

EAGLSharegroup::~EAGLSharegroup() {
    if (m_pRoot) eglDestroyContext(display(), static_cast<EGLContext>(m_pRoot));
}

EAGLContext::EAGLContext() = default;

EAGLContext::~EAGLContext() {
    EGLDisplay d = display();
    // Unbound first because EGL puts off destroying a context that is current. The null test
    // matters: with nothing current, a context that was never created would compare equal.
    if (eglGetCurrentContext() == static_cast<EGLContext>(m_pContext) && m_pContext)
        eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (m_pSurface) eglDestroySurface(d, static_cast<EGLSurface>(m_pSurface));
    // The group's first context is its share root: the group ends it.
    bool isRoot = m_pSharegroup && m_pSharegroup->shareRoot() == m_pContext;
    if (m_pContext && !isRoot) eglDestroyContext(d, static_cast<EGLContext>(m_pContext));
    // Released last: this may end the group and with it the root, which the comparison above still
    // reads.
    if (m_pSharegroup) m_pSharegroup->release();
}

EAGLContext* EAGLContext::initWithAPI(EAGLRenderingAPI api) { return initWithAPISharegroup(api, nullptr); }

// Every failure releases this object, so the caller's reference is gone once null comes back. The
// destructor copes with a half-made object because members not yet set are null.
EAGLContext* EAGLContext::initWithAPISharegroup(EAGLRenderingAPI api, EAGLSharegroup* sharegroup) {
    // The engine draws with OpenGL ES 2 only; the fixed-function API is
    // not offered.
    if (api != kEAGLRenderingAPIOpenGLES2 && api != kEAGLRenderingAPIOpenGLES3) {
        NSLog("EAGLContext: rendering API %d is not supported", static_cast<int>(api));
        release();
        return nullptr;
    }
    const sdk::EGLDisplayInfo& info = sdk::eglDisplayInfo();
    if (info.display == EGL_NO_DISPLAY) {
        NSLog("EAGLContext: %s", info.error.c_str());
        release();
        return nullptr;
    }
    m_eAPI = api;
    if (sharegroup) {
        sharegroup->retain();
        m_pSharegroup = sharegroup;
    } else {
        m_pSharegroup = new EAGLSharegroup();
    }
    EGLContext share = m_pSharegroup->shareRoot() ? static_cast<EGLContext>(m_pSharegroup->shareRoot()) : EGL_NO_CONTEXT;
    EGLContext c = sdk::createGLESContext(api == kEAGLRenderingAPIOpenGLES3 ? 3 : 2, share);
    if (c == EGL_NO_CONTEXT) {
        NSLog("EAGLContext: eglCreateContext failed (0x%04X)", eglGetError());
        release();
        return nullptr;
    }
    m_pContext = c;
    m_pSharegroup->adoptRoot(c);
    // With both extensions a context can be current without a surface. Otherwise it needs one, and
    // info.config is set then, since eglDisplayInfo() reports no display when it finds neither a
    // config nor both extensions.
    if (!(info.noConfigContext && info.surfaceless)) {
        const EGLint attrs[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        EGLSurface s = eglCreatePbufferSurface(info.display, info.config, attrs);
        if (s == EGL_NO_SURFACE) {
            NSLog("EAGLContext: eglCreatePbufferSurface failed (0x%04X)", eglGetError());
            release();
            return nullptr;
        }
        m_pSurface = s;
    }
    return this;
}

bool EAGLContext::setCurrentContext(EAGLContext* context) {
    EGLDisplay d = display();
    if (context) {
        EGLSurface s = context->m_pSurface ? static_cast<EGLSurface>(context->m_pSurface) : EGL_NO_SURFACE;
        if (!eglMakeCurrent(d, s, s, static_cast<EGLContext>(context->m_pContext))) {
            NSLog("EAGLContext: eglMakeCurrent failed (0x%04X)", eglGetError());
            return false;
        }
        context->retain();
    } else if (d != EGL_NO_DISPLAY) {
        eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    // The new context was retained before the old one is released, so setting the current context
    // again doesn't drop its last reference. t_current changes first, so a destructor run by the
    // release no longer finds its object there.
    EAGLContext* old = t_current;
    t_current = context;
    if (old) old->release();
    return true;
}

EAGLContext* EAGLContext::currentContext() { return t_current; }

bool EAGLContext::renderbufferStorageFromDrawable(GLenum target, EAGLDrawable* drawable) {
    if (t_current != this) {
        NSLog("EAGLContext: renderbufferStorage with a context that is not current");
        return false;
    }
    if (!drawable) return false;
    sdk::DrawableDescription d = drawable->drawableDescription();
    // Any format name other than RGB565, an empty one included, gets RGBA8.
    GLenum format = d.colorFormat == kEAGLColorFormatRGB565 ? GL_RGB565 : GL_RGBA8_OES;
    // Clears errors left by earlier calls, so that the check below speaks for the storage call.
    // The limit of 16 ends the loop if GL keeps reporting errors.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
    glRenderbufferStorage(target, format, d.pixelWidth, d.pixelHeight);
    GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
        NSLog("EAGLContext: glRenderbufferStorage %dx%d failed (0x%04X)", d.pixelWidth, d.pixelHeight, err);
        return false;
    }
    return true;
}

bool EAGLContext::presentRenderbuffer(GLenum target) {
    if (t_current != this || target != GL_RENDERBUFFER) return false;
    GLint rb = 0, w = 0, h = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &rb);
    if (rb == 0) return false;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &w);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &h);
    glFlush();
    ++g_presented;
    sdk::PresentHook hook;
    {
        // Copied under the lock but called outside it, so a hook can itself call setPresentHook
        // without deadlocking.
        std::lock_guard<std::mutex> lock(g_hookMutex);
        hook = g_hook;
    }
    if (hook) {
        // What the host does with the frame (the application's picture of
        // it for its page, a file, a window) is its own work, not the
        // package's whose frame it is.
        struct HostsOwn {
            HostsOwn() : before(sdk::countHeapOnThisThread(false)) {}
            ~HostsOwn() { sdk::countHeapOnThisThread(before); }
            bool before;
        } hostsOwn;
        hook(sdk::PresentedFrame(this, static_cast<GLuint>(rb), w, h));
    }
    return true;
}
