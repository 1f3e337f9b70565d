#ifndef TOOLS_GLTARGET_OFFSCREENTARGET_H
#define TOOLS_GLTARGET_OFFSCREENTARGET_H

// The one headless GL target of the tests and benchmarks: an ES 2 context
// over EGL on a surfaceless display (Mesa's llvmpipe here) drawing into an
// RGBA frame buffer of its own, whose pixels are read back.

#include "Image.h"

#include <GLES2/gl2.h>

#include <string>

class EAGLContext;

namespace talvogl {

class OffscreenTarget {
public:
    OffscreenTarget() = default;
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;
    ~OffscreenTarget() { close(); }

    // Makes the context current (creating it the first time) and binds a
    // width x height frame buffer; a target already open at another size
    // keeps its context, so programs and textures made in it stay valid.
    // False, with the reason, when there is no headless GL.
    bool open(int width, int height, std::string* why);
    void close();
    // Gives the frame buffer a depth-stencil attachment (24-bit depth,
    // 8-bit stencil), kept when the target is opened again at another
    // size, for drawing that masks with the stencil buffer. False, with
    // the reason, when the context offers none.
    bool addDepthStencil(std::string* why);
    bool isOpen() const { return m_pContext != nullptr; }
    int width() const { return m_nWidth; }
    int height() const { return m_nHeight; }
    EAGLContext* context() const { return m_pContext; }

    void clear(Rgba colour) const;
    // The frame buffer, top row first.
    Image read() const;
    // One pixel at GL coordinates (x from the left, y from the bottom).
    Rgba pixelAt(int x, int y) const;

private:
    bool attachDepthStencil(std::string* why);

    EAGLContext* m_pContext = nullptr;
    GLuint m_uFramebuffer = 0;
    GLuint m_uColour = 0;
    GLuint m_uDepthStencil = 0;
    bool m_bDepthStencil = false;
    int m_nWidth = 0;
    int m_nHeight = 0;
};

}  // namespace talvogl

#endif
