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
    EAGLContext* context() override { return m_pContext; }
    CGSize backingSize() override;
    GLuint colorRenderBuffer() override { return m_uColorRenderbuffer; }
    GLuint defaultFrameBuffer() override { return m_uDefaultFramebuffer; }
    GLuint msaaFrameBuffer() override { return m_uMsaaFramebuffer; }
    GLuint msaaColorBuffer() override { return m_uMsaaColorbuffer; }
    GLuint depthBuffer() const { return m_uDepthBuffer; }
    unsigned int samplesToUse() const { return m_uSamplesToUse; }

    std::string description() const override;
    const char* className() const override { return "CCES2Renderer"; }
    ~CCES2Renderer() override;

private:
    GLint m_nBackingWidth;
    GLint m_nBackingHeight;
    unsigned int m_uSamplesToUse;
    bool m_bMultiSampling;
    unsigned int m_uDepthFormat;
    unsigned int m_uPixelFormat;
    GLuint m_uDefaultFramebuffer;
    GLuint m_uColorRenderbuffer;
    GLuint m_uDepthBuffer;
    GLuint m_uMsaaFramebuffer;
    GLuint m_uMsaaColorbuffer;
    EAGLContext* m_pContext;
};

}  // namespace talvo2d

#endif
