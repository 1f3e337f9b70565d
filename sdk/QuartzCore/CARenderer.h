#ifndef SDK_QUARTZCORE_CARENDERER_H
#define SDK_QUARTZCORE_CARENDERER_H

#include "Foundation/CGGeometry.h"
#include "Foundation/NSObject.h"

#include <GLES2/gl2.h>
#include <map>
#include <vector>

class CALayer;
class CAEmitterLayer;
class CGImage;
class EAGLContext;

// Draws a layer tree with OpenGL ES 2.0 into whatever frame buffer is
// bound in its context: background colours and contents as (rounded)
// textured quads, emitter layers' particles as quads blended by their
// render mode (additive or over), sublayers clipped by scissor where a
// layer masks to its bounds (layers carry no transforms, so every clip is
// an axis-aligned rectangle). Frames go:
//   beginFrameAtTime(t) -- emitter layers simulate up to t
//   render()            -- draws into the bound frame buffer
//   endFrame()          -- drops textures of images no longer shown
// The renderer's context must be current for all three.
class CARenderer : public NSObject {
public:
    // Autoreleased; the context is retained.
    static CARenderer* rendererWithEAGLContext(EAGLContext* context);
    ~CARenderer() override;

    CALayer* layer() const { return m_pLayer; }
    void setLayer(CALayer* layer);  // retained
    // The part of the root layer drawn, in points, and the points to
    // pixels factor; the frame buffer is bounds × scale pixels. Until set,
    // the root layer's bounds and contents scale.
    CGRect bounds() const;
    void setBounds(const CGRect& bounds) { m_tBounds = bounds; m_bBoundsSet = true; }
    CGFloat scale() const;
    void setScale(CGFloat scale) { m_fScale = scale; }

    void beginFrameAtTime(double t);
    void render();
    void endFrame();

    // Particles drawn by the last render().
    size_t particlesDrawn() const { return m_nParticlesDrawn; }

    const char* className() const override { return "CARenderer"; }

private:
    struct Vertex {
        GLfloat x, y, u, v, r, g, b, a;
    };
    struct Clip {
        bool on = false;
        GLint x = 0, y = 0, w = 0, h = 0;
    };
    explicit CARenderer(EAGLContext* context);
    bool prepare();
    void drawLayer(CALayer* layer, double originX, double originY, const CGRect& rect, float opacity, Clip clip);
    void drawParticles(CAEmitterLayer* layer, double originX, double originY, float opacity);
    void drawQuads(const std::vector<Vertex>& vertices, GLuint texture, double radius, const CGRect& rect);
    void advanceEmitters(CALayer* layer, double t);
    GLuint textureFor(const CGImage* image);
    void applyClip(const Clip& clip);

    EAGLContext* m_pContext;
    CALayer* m_pLayer = nullptr;
    CGRect m_tBounds;
    bool m_bBoundsSet = false;
    CGFloat m_fScale = 0;
    GLuint m_uProgram = 0, m_uBuffer = 0;
    GLint m_nViewportUniform = -1, m_nTexturedUniform = -1, m_nRoundUniform = -1, m_nRadiusUniform = -1,
          m_nSamplerUniform = -1;
    bool m_bPrepared = false, m_bBroken = false;
    int m_nWidth = 0, m_nHeight = 0;
    double m_dScale = 1;
    struct Texture {
        GLuint name = 0;
        bool used = false;
    };
    std::map<unsigned long long, Texture> m_textures;  // by image serial
    std::vector<Vertex> m_vertices;
    size_t m_nParticlesDrawn = 0;
};

#endif
