#ifndef TALVO2D_PLATFORM_IOS_CCES2RENDERER_H
#define TALVO2D_PLATFORM_IOS_CCES2RENDERER_H

#include <string>

#include "platform/ios/CCESRenderer.h"

namespace talvo2d {

// Owns the GL ES 2 context of the GL view and the buffers the engine draws
// into: a default frame buffer whose colour storage is the view's layer,
// an optional depth (and stencil) buffer, and, with multisampling, a
// multisample frame buffer resolved into the default one when presenting.
class CCES2Renderer : public CCESRenderer
{
public:
    CCES2Renderer();
    // Null (the renderer released) when no context can be made current.
    CCES2Renderer* initWithDepthFormatWithPixelFormatWithSharegroupWithMultiSamplingWithNumberOfSamples(
        unsigned int depthFormat, unsigned int pixelFormat, EAGLSharegroup* sharegroup, bool multiSampling,
        unsigned int requestedSamples);

    bool resizeFromLayer(CAEAGLLayer* layer) override;
    EAGLContext* context() override { return context_; }
    CGSize backingSize() override;
    GLuint colorRenderBuffer() override { return colorRenderbuffer_; }
    GLuint defaultFrameBuffer() override { return defaultFramebuffer_; }
    GLuint msaaFrameBuffer() override { return msaaFramebuffer_; }
    GLuint msaaColorBuffer() override { return msaaColorbuffer_; }
    GLuint defaultFramebuffer() const { return defaultFramebuffer_; }
    GLuint colorRenderbuffer() const { return colorRenderbuffer_; }
    GLuint msaaFramebuffer() const { return msaaFramebuffer_; }
    GLuint msaaColorbuffer() const { return msaaColorbuffer_; }
    GLuint depthBuffer() const { return depthBuffer_; }
    unsigned int samplesToUse() const { return samplesToUse_; }

    std::string description() const override;
    const char* className() const override { return "CCES2Renderer"; }
    ~CCES2Renderer() override;

private:
    GLint backingWidth_;
    GLint backingHeight_;
    unsigned int samplesToUse_;
    bool multiSampling_;
    unsigned int depthFormat_;
    unsigned int pixelFormat_;
    GLuint defaultFramebuffer_;
    GLuint colorRenderbuffer_;
    GLuint depthBuffer_;
    GLuint msaaFramebuffer_;
    GLuint msaaColorbuffer_;
    EAGLContext* context_;
};

}  // namespace talvo2d

#endif
