#include "platform/ios/CCES2Renderer.h"

#include <EGL/egl.h>
#include <GLES2/gl2ext.h>
#include <cstdio>

#include "EAGL/EAGLContext.h"
#include "Foundation/NSLog.h"
#include "QuartzCore/CAEAGLLayer.h"

namespace talvo2d {

static void checkGLError(const char* where, int line)
{
    GLenum error = glGetError();
    if (error) {
        printf("OpenGL error 0x%04X in %s %d\n", error, where, line);
    }
}

// The multisample entry points are extensions: looked up through EGL.
static PFNGLRENDERBUFFERSTORAGEMULTISAMPLEAPPLEPROC multisampleStorage()
{
    static PFNGLRENDERBUFFERSTORAGEMULTISAMPLEAPPLEPROC f = reinterpret_cast<PFNGLRENDERBUFFERSTORAGEMULTISAMPLEAPPLEPROC>(
        eglGetProcAddress("glRenderbufferStorageMultisampleAPPLE"));
    return f;
}

CCES2Renderer::CCES2Renderer()
    : m_nBackingWidth(0)
    , m_nBackingHeight(0)
    , m_uSamplesToUse(0)
    , m_bMultiSampling(false)
    , m_uDepthFormat(0)
    , m_uPixelFormat(0)
    , m_uDefaultFramebuffer(0)
    , m_uColorRenderbuffer(0)
    , m_uDepthBuffer(0)
    , m_uMsaaFramebuffer(0)
    , m_uMsaaColorbuffer(0)
    , m_pContext(nullptr)
{
}

CCES2Renderer* CCES2Renderer::initWithDepthFormatWithPixelFormatWithSharegroupWithMultiSamplingWithNumberOfSamples(
    unsigned int depthFormat, unsigned int pixelFormat, EAGLSharegroup* sharegroup, bool multiSampling,
    unsigned int requestedSamples)
{
    EAGLContext* context = new EAGLContext();
    m_pContext = sharegroup ? context->initWithAPISharegroup(kEAGLRenderingAPIOpenGLES2, sharegroup)
                            : context->initWithAPI(kEAGLRenderingAPIOpenGLES2);
    if (!m_pContext || !EAGLContext::setCurrentContext(m_pContext)) {
        release();
        return nullptr;
    }

    m_uDepthFormat = depthFormat;
    m_uPixelFormat = pixelFormat;
    m_bMultiSampling = multiSampling;

    glGenFramebuffers(1, &m_uDefaultFramebuffer);
    glGenRenderbuffers(1, &m_uColorRenderbuffer);
    if (!m_uDefaultFramebuffer || !m_uColorRenderbuffer) {
        NSLog("%s", !m_uDefaultFramebuffer ? "Can't create default frame buffer" : "Can't create default render buffer");
        release();
        return nullptr;
    }

    glBindFramebuffer(GL_FRAMEBUFFER, m_uDefaultFramebuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, m_uColorRenderbuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_uColorRenderbuffer);

    if (m_bMultiSampling) {
        GLint maxSamplesAllowed = 0;
        glGetIntegerv(GL_MAX_SAMPLES_APPLE, &maxSamplesAllowed);
        glGetError();  // the query fails where the extension is missing
        m_uSamplesToUse = requestedSamples < (unsigned int)maxSamplesAllowed ? requestedSamples : (unsigned int)maxSamplesAllowed;
        glGenFramebuffers(1, &m_uMsaaFramebuffer);
        if (!m_uMsaaFramebuffer) {
            NSLog("Can't create default MSAA frame buffer");
            release();
            return nullptr;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, m_uMsaaFramebuffer);
    }

    checkGLError("-[CCES2Renderer initWithDepthFormat:withPixelFormat:withSharegroup:withMultiSampling:withNumberOfSamples:]", 90);
    return this;
}

bool CCES2Renderer::resizeFromLayer(CAEAGLLayer* layer)
{
    EAGLContext::setCurrentContext(m_pContext);
    glBindRenderbuffer(GL_RENDERBUFFER, m_uColorRenderbuffer);

    if (!m_pContext->renderbufferStorageFromDrawable(GL_RENDERBUFFER, layer)) {
        NSLog("failed to call context");
    }

    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &m_nBackingWidth);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &m_nBackingHeight);
    NSLog("talvo2d: surface size: %dx%d", (int)m_nBackingWidth, (int)m_nBackingHeight);

    if (m_bMultiSampling) {
        if (m_uMsaaColorbuffer) {
            glDeleteRenderbuffers(1, &m_uMsaaColorbuffer);
            m_uMsaaColorbuffer = 0;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, m_uMsaaFramebuffer);
        glGenRenderbuffers(1, &m_uMsaaColorbuffer);
        if (!m_uMsaaColorbuffer) {
            NSLog("Can't create MSAA color buffer");
            return false;
        }
        glBindRenderbuffer(GL_RENDERBUFFER, m_uMsaaColorbuffer);
        if (multisampleStorage()) {
            multisampleStorage()(GL_RENDERBUFFER, m_uSamplesToUse, m_uPixelFormat, m_nBackingWidth, m_nBackingHeight);
        } else {
            glRenderbufferStorage(GL_RENDERBUFFER, m_uPixelFormat, m_nBackingWidth, m_nBackingHeight);
        }
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_uMsaaColorbuffer);
        GLenum error = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        if (error != GL_FRAMEBUFFER_COMPLETE) {
            NSLog("Failed to make complete framebuffer object 0x%X", error);
            return false;
        }
    }

    checkGLError("-[CCES2Renderer resizeFromLayer:]", 142);

    if (m_uDepthFormat) {
        if (!m_uDepthBuffer) {
            glGenRenderbuffers(1, &m_uDepthBuffer);
            if (!m_uDepthBuffer) {
                NSLog("Can't create depth buffer");
                return false;
            }
        }
        glBindRenderbuffer(GL_RENDERBUFFER, m_uDepthBuffer);
        if (m_bMultiSampling && multisampleStorage()) {
            multisampleStorage()(GL_RENDERBUFFER, m_uSamplesToUse, m_uDepthFormat, m_nBackingWidth, m_nBackingHeight);
        } else {
            glRenderbufferStorage(GL_RENDERBUFFER, m_uDepthFormat, m_nBackingWidth, m_nBackingHeight);
        }
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_uDepthBuffer);
        if (m_uDepthFormat == GL_DEPTH24_STENCIL8_OES) {
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_uDepthBuffer);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, m_uColorRenderbuffer);
    }

    checkGLError("-[CCES2Renderer resizeFromLayer:]", 168);

    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        NSLog("Failed to make complete framebuffer object 0x%X", status);
        return false;
    }
    return true;
}

CGSize CCES2Renderer::backingSize()
{
    return CGSizeMake(m_nBackingWidth, m_nBackingHeight);
}

std::string CCES2Renderer::description() const
{
    char text[96];
    snprintf(text, sizeof(text), "<%s = %08X | size = %ix%i>", className(),
             (unsigned int)(uintptr_t)this, (int)m_nBackingWidth, (int)m_nBackingHeight);
    return text;
}

CCES2Renderer::~CCES2Renderer()
{
    NSLog("talvo2d: deallocing %s", description().c_str());
    if (m_pContext) {
        // The names belong to this context: delete them with it current.
        EAGLContext::setCurrentContext(m_pContext);
    }
    if (m_uDefaultFramebuffer) {
        glDeleteFramebuffers(1, &m_uDefaultFramebuffer);
        m_uDefaultFramebuffer = 0;
    }
    if (m_uColorRenderbuffer) {
        glDeleteRenderbuffers(1, &m_uColorRenderbuffer);
        m_uColorRenderbuffer = 0;
    }
    if (m_uDepthBuffer) {
        glDeleteRenderbuffers(1, &m_uDepthBuffer);
        m_uDepthBuffer = 0;
    }
    if (m_uMsaaColorbuffer) {
        glDeleteRenderbuffers(1, &m_uMsaaColorbuffer);
        m_uMsaaColorbuffer = 0;
    }
    if (m_uMsaaFramebuffer) {
        glDeleteFramebuffers(1, &m_uMsaaFramebuffer);
        m_uMsaaFramebuffer = 0;
    }
    if (m_pContext && EAGLContext::currentContext() == m_pContext) {
        EAGLContext::setCurrentContext(nullptr);
    }
    sdkRelease(m_pContext);
    m_pContext = nullptr;
}

}  // namespace talvo2d
