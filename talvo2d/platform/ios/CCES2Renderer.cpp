/*
 * Owns the GL ES 2 context and the framebuffer objects behind a view's layer. Set-up makes the
 * context and the object names but no storage; resizeFromLayer then sizes the storage from the
 * layer, and has to succeed before anything can be drawn. With multisampling there are two
 * framebuffers: the default one holds the layer's colour buffer, while the other holds the
 * multisampled colour buffer and the depth buffer. A name of zero means "not made", which lets the
 * destructor clean up after a set-up that stopped halfway.
 */
#include "platform/ios/CCES2Renderer.h"

#include <EGL/egl.h>
#include <GLES2/gl2ext.h>
#include <cstdio>

#include "EAGL/EAGLContext.h"
#include "Foundation/NSLog.h"
#include "QuartzCore/CAEAGLLayer.h"

namespace talvo2d {

// The surface's set-up and resize: a pending GL error is printed in both
// flavours (unlike the engine's CHECK_GL_ERROR_DEBUG, the plug-in's
// only), since a surface that failed shows nothing.
static void printSurfaceGLError(const char* where, int line)
{
    // Reading the error also clears it, so a later check does not report it again.
    GLenum error = glGetError();
    if (error) {
        printf("OpenGL error 0x%04X in %s %d\n", error, where, line);
    }
}

// The multisample entry points are extensions: looked up through EGL. Only
// resizeFromLayer calls it, for the screen's own storage.
using MultisampleStorage = PFNGLRENDERBUFFERSTORAGEMULTISAMPLEAPPLEPROC;  // driver: the screen's own storage
static MultisampleStorage multisampleStorage()
{
    // Looked up once per process. A null result is kept as well, and sends resizeFromLayer to
    // plain single-sample storage.
    static MultisampleStorage f = reinterpret_cast<MultisampleStorage>(
        eglGetProcAddress("glRenderbufferStorageMultisampleAPPLE"));  // driver: the screen's own storage
    return f;
}

CCES2Renderer::CCES2Renderer()
    : backingWidth_(0)
    , backingHeight_(0)
    , samplesToUse_(0)
    , multiSampling_(false)
    , depthFormat_(0)
    , pixelFormat_(0)
    , defaultFramebuffer_(0)
    , colorRenderbuffer_(0)
    , depthBuffer_(0)
    , msaaFramebuffer_(0)
    , msaaColorbuffer_(0)
    , context_(nullptr)
{
}

// Second step of construction: callers must go on with the returned pointer. On failure the object
// has released itself and null comes back, so the old pointer must not be used again.
CCES2Renderer* CCES2Renderer::initWithDepthFormatWithPixelFormatWithSharegroupWithMultiSamplingWithNumberOfSamples(
    unsigned int depthFormat, unsigned int pixelFormat, EAGLSharegroup* sharegroup, bool multiSampling,
    unsigned int requestedSamples)
{
    EAGLContext* context = new EAGLContext();
    context_ = sharegroup ? context->initWithAPISharegroup(kEAGLRenderingAPIOpenGLES2, sharegroup)
                            : context->initWithAPI(kEAGLRenderingAPIOpenGLES2);
    // The context has to be current before the first glGen call, because GL makes names in
    // whichever context is current.
    if (!context_ || !EAGLContext::setCurrentContext(context_)) {
        release();
        return nullptr;
    }

    depthFormat_ = depthFormat;
    pixelFormat_ = pixelFormat;
    multiSampling_ = multiSampling;

    glGenFramebuffers(1, &defaultFramebuffer_);
    glGenRenderbuffers(1, &colorRenderbuffer_);
    if (!defaultFramebuffer_ || !colorRenderbuffer_) {
        NSLog("%s", !defaultFramebuffer_ ? "Can't create default frame buffer" : "Can't create default render buffer");
        release();
        return nullptr;
    }

    glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, colorRenderbuffer_);
    // The attachment has no storage yet, so completeness is checked in resizeFromLayer and not
    // here.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRenderbuffer_);

    if (multiSampling_) {
        // Starts at zero because a failed query leaves it unwritten; the sample count then becomes
        // zero too.
        GLint maxSamplesAllowed = 0;
        glGetIntegerv(GL_MAX_SAMPLES_APPLE, &maxSamplesAllowed);
        glGetError();  // the query fails where the extension is missing
        // Takes the smaller of request and limit: 4 requested with a limit of 8 gives 4, and 16
        // with a limit of 4 gives 4.
        samplesToUse_ = requestedSamples < (unsigned int)maxSamplesAllowed ? requestedSamples : (unsigned int)maxSamplesAllowed;
        glGenFramebuffers(1, &msaaFramebuffer_);
        if (!msaaFramebuffer_) {
            NSLog("Can't create default MSAA frame buffer");
            release();
            return nullptr;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, msaaFramebuffer_);
    }

    printSurfaceGLError("-[CCES2Renderer initWithDepthFormat:withPixelFormat:withSharegroup:withMultiSampling:withNumberOfSamples:]", 90);
    return this;
}

bool CCES2Renderer::resizeFromLayer(CAEAGLLayer* layer)
{
    EAGLContext::setCurrentContext(context_);
    // The layer's storage goes to the bound renderbuffer, so the colour buffer must be bound
    // before the next call.
    glBindRenderbuffer(GL_RENDERBUFFER, colorRenderbuffer_);

    if (!context_->renderbufferStorageFromDrawable(GL_RENDERBUFFER, layer)) {
        NSLog("failed to call context");
    }

    // The size is read back from the buffer the layer supplied, in pixels. The multisample and
    // depth storage below use the same numbers, since ES 2 attachments must match in size.
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &backingWidth_);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &backingHeight_);
    sdk::traceLog("talvo2d: surface size: %dx%d", (int)backingWidth_, (int)backingHeight_);

    if (multiSampling_) {
        if (msaaColorbuffer_) {
            glDeleteRenderbuffers(1, &msaaColorbuffer_);
            msaaColorbuffer_ = 0;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, msaaFramebuffer_);
        glGenRenderbuffers(1, &msaaColorbuffer_);
        if (!msaaColorbuffer_) {
            NSLog("Can't create MSAA color buffer");
            return false;
        }
        glBindRenderbuffer(GL_RENDERBUFFER, msaaColorbuffer_);
        if (multisampleStorage()) {
            multisampleStorage()(GL_RENDERBUFFER, samplesToUse_, pixelFormat_, backingWidth_, backingHeight_);
        } else {
            // The screen's own storage, sized by the host's surface on a
            // resize: no script reaches it.
            glRenderbufferStorage(GL_RENDERBUFFER, pixelFormat_,  // driver: the screen's own storage
                                  backingWidth_, backingHeight_);
        }
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColorbuffer_);
        GLenum error = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        if (error != GL_FRAMEBUFFER_COMPLETE) {
            NSLog("Failed to make complete framebuffer object 0x%X", error);
            return false;
        }
    }

    printSurfaceGLError("-[CCES2Renderer resizeFromLayer:]", 142);

    if (depthFormat_) {
        // The depth name is made once and kept; setting its storage again on a later resize
        // replaces the old storage.
        if (!depthBuffer_) {
            glGenRenderbuffers(1, &depthBuffer_);
            if (!depthBuffer_) {
                NSLog("Can't create depth buffer");
                return false;
            }
        }
        glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
        // Depth takes the same sample count as colour, because a framebuffer whose attachments
        // differ in samples is incomplete.
        if (multiSampling_ && multisampleStorage()) {
            multisampleStorage()(GL_RENDERBUFFER, samplesToUse_, depthFormat_, backingWidth_, backingHeight_);
        } else {
            glRenderbufferStorage(GL_RENDERBUFFER, depthFormat_,  // driver: the screen's own storage
                                  backingWidth_, backingHeight_);
        }
        // Attaches to the framebuffer bound at this point. That is the multisample one, bound
        // above, when multisampling; otherwise this method binds none and relies on the default
        // framebuffer still being bound since set-up.
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
        // A packed format serves depth and stencil from one renderbuffer. Other depth formats get
        // no stencil attachment.
        if (depthFormat_ == GL_DEPTH24_STENCIL8_OES) {
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
        }
        // Presenting through EAGL shows the bound renderbuffer, so the layer's colour buffer
        // replaces the depth buffer there.
        glBindRenderbuffer(GL_RENDERBUFFER, colorRenderbuffer_);
    }

    printSurfaceGLError("-[CCES2Renderer resizeFromLayer:]", 168);

    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        NSLog("Failed to make complete framebuffer object 0x%X", status);
        return false;
    }
    return true;
}

CGSize CCES2Renderer::backingSize()
{
    // Zero by zero until the first resize.
    return CGSizeMake(backingWidth_, backingHeight_);
}

std::string CCES2Renderer::description() const
{
    char text[96];
    // Only the low 32 bits of the address are printed: 0x1234567890 shows as 34567890.
    snprintf(text, sizeof(text), "<%s = %08X | size = %ix%i>", className(),
             (unsigned int)(uintptr_t)this, (int)backingWidth_, (int)backingHeight_);
    return text;
}

CCES2Renderer::~CCES2Renderer()
{
    sdk::traceLog("talvo2d: deallocing %s", description().c_str());
    // The view of this renderer may be freed long after another view made
    // its own context current (at the drain of the pool that held it):
    // that context is current again afterwards, or the other view's
    // frames would go nowhere.
    EAGLContext* previous = EAGLContext::currentContext();
    // When this renderer's own context is current there is nothing to restore, and the end of the
    // destructor leaves no context current.
    if (previous == context_) previous = nullptr;
    // Our own reference keeps the other context alive while context_ takes its place.
    if (previous) previous->retain();
    if (context_) {
        // The names belong to this context: delete them with it current.
        EAGLContext::setCurrentContext(context_);
    }
    if (defaultFramebuffer_) {
        glDeleteFramebuffers(1, &defaultFramebuffer_);
        defaultFramebuffer_ = 0;
    }
    if (colorRenderbuffer_) {
        glDeleteRenderbuffers(1, &colorRenderbuffer_);
        colorRenderbuffer_ = 0;
    }
    if (depthBuffer_) {
        glDeleteRenderbuffers(1, &depthBuffer_);
        depthBuffer_ = 0;
    }
    if (msaaColorbuffer_) {
        glDeleteRenderbuffers(1, &msaaColorbuffer_);
        msaaColorbuffer_ = 0;
    }
    if (msaaFramebuffer_) {
        glDeleteFramebuffers(1, &msaaFramebuffer_);
        msaaFramebuffer_ = 0;
    }
    // Restores only if the switch above took effect; if it did not, the other context was never
    // displaced.
    if (context_ && EAGLContext::currentContext() == context_) {
        EAGLContext::setCurrentContext(previous);
    }
    if (previous) previous->release();
    // Released last, after its names are deleted and it is no longer current.
    sdkRelease(context_);
    context_ = nullptr;
}

}  // namespace talvo2d
