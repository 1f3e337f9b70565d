/*
 * Owns an ES 2 context and a frame buffer built from renderbuffers, and reads the drawn pixels
 * back to memory. open() creates the context once and rebuilds the buffers when the size changes;
 * close() releases both and returns the object to its unopened state. Clearing and reading act on
 * whichever frame buffer is bound, so they rely on open() having bound this one and on nothing
 * else being bound since.
 */
#include "OffscreenTarget.h"

#include "EAGL/EAGLContext.h"

#include <GLES2/gl2ext.h>

#include <cstring>

namespace talvogl {

bool OffscreenTarget::open(int width, int height, std::string* why) {
    std::string reason;
    // Callers may pass null; pointing at a local string lets every failure path write its reason
    // without a test.
    if (!why) why = &reason;
    if (!m_pContext) {
        if (!sdk::glAvailable(why)) return false;
        m_pContext = (new EAGLContext())->initWithAPI(kEAGLRenderingAPIOpenGLES2);
        if (!m_pContext) {
            *why = "no ES 2 context";
            return false;
        }
    }
    if (!EAGLContext::setCurrentContext(m_pContext)) {
        *why = "cannot make the context current";
        return false;
    }
    // Reopening at the same size keeps the buffers and what was drawn in them.
    if (width != m_nWidth || height != m_nHeight || !m_uFramebuffer) {
        if (m_uFramebuffer) {
            glDeleteFramebuffers(1, &m_uFramebuffer);
            glDeleteRenderbuffers(1, &m_uColour);
            if (m_uDepthStencil) glDeleteRenderbuffers(1, &m_uDepthStencil);
            // The colour name is overwritten just below, but a depth-stencil one is made again
            // only if it was asked for, so the old name must not linger.
            m_uDepthStencil = 0;
        }
        glGenFramebuffers(1, &m_uFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, m_uFramebuffer);
        glGenRenderbuffers(1, &m_uColour);
        glBindRenderbuffer(GL_RENDERBUFFER, m_uColour);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_uColour);
        // Stored before attachDepthStencil(), which sizes its storage from these members; it has
        // to match the colour buffer.
        m_nWidth = width;
        m_nHeight = height;
        if (m_bDepthStencil && !attachDepthStencil(why)) {
            close();
            return false;
        }
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            *why = "incomplete frame buffer";
            // Failure here drops the context too, along with the programs and textures made in it.
            close();
            return false;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, m_uFramebuffer);
    glViewport(0, 0, width, height);
    return true;
}

bool OffscreenTarget::addDepthStencil(std::string* why) {
    std::string reason;
    if (!why) why = &reason;
    if (!m_uFramebuffer) {
        *why = "the target is not open";
        return false;
    }
    // Remembered so that open() attaches a new buffer after a change of size.
    m_bDepthStencil = true;
    if (m_uDepthStencil) return true;
    glBindFramebuffer(GL_FRAMEBUFFER, m_uFramebuffer);
    if (!attachDepthStencil(why) || glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        if (why->empty()) *why = "incomplete frame buffer with a depth-stencil attachment";
        m_bDepthStencil = false;
        return false;
    }
    return true;
}

// Expects the target's frame buffer to be bound. One packed renderbuffer serves both attachment
// points, as core ES 2 has no combined one.
bool OffscreenTarget::attachDepthStencil(std::string* why) {
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!extensions || !std::strstr(extensions, "GL_OES_packed_depth_stencil")) {
        *why = "no packed depth-stencil format";
        return false;
    }
    glGenRenderbuffers(1, &m_uDepthStencil);
    glBindRenderbuffer(GL_RENDERBUFFER, m_uDepthStencil);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, m_nWidth, m_nHeight);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_uDepthStencil);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_uDepthStencil);
    return true;
}

void OffscreenTarget::close() {
    // Makes a second close(), or the destructor after one, do nothing.
    if (!m_pContext) return;
    if (m_uFramebuffer) {
        glDeleteRenderbuffers(1, &m_uColour);
        if (m_uDepthStencil) glDeleteRenderbuffers(1, &m_uDepthStencil);
        glDeleteFramebuffers(1, &m_uFramebuffer);
    }
    m_uFramebuffer = m_uColour = m_uDepthStencil = 0;
    m_bDepthStencil = false;
    m_nWidth = m_nHeight = 0;
    EAGLContext::setCurrentContext(nullptr);
    m_pContext->release();
    m_pContext = nullptr;
}

void OffscreenTarget::clear(Rgba c) const {
    // Scales 0..255 to GL's 0..1, so 51 becomes 0.2. Depth and stencil values are left as they
    // were.
    glClearColor(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

Image OffscreenTarget::read() const {
    std::vector<uint8_t> raw(static_cast<size_t>(m_nWidth) * m_nHeight * 4);
    // Rows must be packed tightly: at an alignment of 8, a 3-pixel row of 12 bytes would take 16
    // and overrun raw.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glFinish();
    glReadPixels(0, 0, m_nWidth, m_nHeight, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    return fromBottomUp(m_nWidth, m_nHeight, raw);
}

Rgba OffscreenTarget::pixelAt(int x, int y) const {
    // If GL refuses the read, p is not written and the result is transparent black.
    uint8_t p[4] = {0, 0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return Rgba{p[0], p[1], p[2], p[3]};
}

}  // namespace talvogl
