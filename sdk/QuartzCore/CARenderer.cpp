/*
 * Turns a layer tree into premultiplied, blended triangles for a single GL program. render() sets
 * the GL state and starts drawLayer at the root, which draws background, contents and particles,
 * then recurses into the sublayers, so later siblings cover earlier ones. Positions travel in
 * points in the root's space and become pixels through m_dScale just before they are stored as
 * vertices for drawQuads. Textures are cached by image serial: textureFor marks the ones a frame
 * uses and endFrame deletes the unmarked, so it must follow render().
 */
#include "QuartzCore/CARenderer.h"

#include "EAGL/EAGLContext.h"
#include "Foundation/NSLog.h"
#include "QuartzCore/CAEmitterLayer.h"
#include "QuartzCore/CALayer.h"
#include "QuartzCore/CGImage.h"

#include <algorithm>
#include <cmath>

namespace {
// In a 200 x 100 viewport, pixel (50, 25) becomes 50 / 200 * 2 - 1 = -0.5 across and 1 - 25 / 100
// * 2 = 0.5 up.
const char* kVertexShader = R"(
attribute vec2 aPosition;
attribute vec2 aTexCoord;
attribute vec4 aColor;
uniform vec2 uViewport;
varying vec2 vTexCoord;
varying vec4 vColor;
void main() {
    // Pixels with y down to clip space with y up.
    gl_Position = vec4(aPosition.x / uViewport.x * 2.0 - 1.0, 1.0 - aPosition.y / uViewport.y * 2.0, 0.0, 1.0);
    vTexCoord = aTexCoord;
    vColor = aColor;
}
)";

// Colours are premultiplied throughout. A positive radius rounds the
// corners of uRound (window pixels: min x, min y, max x, max y) with a
// one-pixel soft edge.
const char* kFragmentShader = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
varying vec2 vTexCoord;
varying vec4 vColor;
uniform sampler2D uTexture;
uniform float uTextured;
uniform vec4 uRound;
uniform float uRadius;
void main() {
    vec4 c = vColor;
    if (uTextured > 0.5) c *= texture2D(uTexture, vTexCoord);
    if (uRadius > 0.0) {
        vec2 centre = (uRound.xy + uRound.zw) * 0.5;
        vec2 halfSize = (uRound.zw - uRound.xy) * 0.5;
        vec2 q = abs(gl_FragCoord.xy - centre) - (halfSize - vec2(uRadius));
        float d = length(max(q, 0.0)) - uRadius;
        c *= clamp(0.5 - d, 0.0, 1.0);
    }
    gl_FragColor = c;
}
)";

// Gives 0 on failure, which prepare() tests for. The log buffer starts zeroed and its last byte is
// held back, so the text stays terminated.
GLuint compile(GLenum kind, const char* source) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = {0};
        glGetShaderInfoLog(s, sizeof log - 1, nullptr, log);
        NSLog("CARenderer: shader does not compile: %s", log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Slots that prepare() binds by name and drawQuads uses for its pointers, so attribute locations
// need no lookup after linking.
enum { kPosition = 0, kTexCoord = 1, kColor = 2 };
}  // namespace

CARenderer* CARenderer::rendererWithEAGLContext(EAGLContext* context) {
    if (!context) return nullptr;
    CARenderer* r = new CARenderer(context);
    r->autorelease();
    return r;
}

// Retains without a null check; the factory has already turned a null context away.
CARenderer::CARenderer(EAGLContext* context) : m_pContext(context) { context->retain(); }

CARenderer::~CARenderer() {
    if (m_pLayer) m_pLayer->release();
    // GL objects exist only once prepare() has succeeded, since textures are made only while
    // render() draws.
    if (m_bPrepared) {
        // GL names belong to the renderer's context.
        EAGLContext* previous = EAGLContext::currentContext();
        // Keeps the caller's context alive across the switch, so that it can be made current
        // again.
        if (previous) previous->retain();
        EAGLContext::setCurrentContext(m_pContext);
        for (auto& t : m_textures) glDeleteTextures(1, &t.second.name);
        glDeleteBuffers(1, &m_uBuffer);
        glDeleteProgram(m_uProgram);
        EAGLContext::setCurrentContext(previous);
        if (previous) previous->release();
    }
    m_pContext->release();
}

void CARenderer::setLayer(CALayer* layer) {
    // Setting the same layer again changes nothing. For a new one, the retain comes before the
    // release because the old layer may hold the last reference to it, for instance as its
    // sublayer.
    if (layer == m_pLayer) return;
    if (layer) layer->retain();
    if (m_pLayer) m_pLayer->release();
    m_pLayer = layer;
}

CGRect CARenderer::bounds() const {
    if (m_bBoundsSet || !m_pLayer) return m_tBounds;
    return m_pLayer->bounds();
}

// A positive scale that was set wins, then the root layer's positive contents scale, then 1, so
// the result is above zero.
CGFloat CARenderer::scale() const {
    if (m_fScale > 0 || !m_pLayer) return m_fScale > 0 ? m_fScale : 1;
    return m_pLayer->contentsScale() > 0 ? m_pLayer->contentsScale() : 1;
}

// Builds the program and vertex buffer on first use and needs the context current. A failure is
// remembered in m_bBroken, so later frames give up at once instead of compiling and logging again.
bool CARenderer::prepare() {
    if (m_bPrepared) return true;
    if (m_bBroken) return false;
    GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
    GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    if (!vs || !fs) {
        m_bBroken = true;
        return false;
    }
    m_uProgram = glCreateProgram();
    glAttachShader(m_uProgram, vs);
    glAttachShader(m_uProgram, fs);
    // Bound locations take effect at the next link, so these calls have to precede glLinkProgram.
    glBindAttribLocation(m_uProgram, kPosition, "aPosition");
    glBindAttribLocation(m_uProgram, kTexCoord, "aTexCoord");
    glBindAttribLocation(m_uProgram, kColor, "aColor");
    glLinkProgram(m_uProgram);
    // The program keeps attached shaders alive; deleting them here only lets them go together with
    // it.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(m_uProgram, GL_LINK_STATUS, &ok);
    if (!ok) {
        NSLog("CARenderer: shader program does not link");
        glDeleteProgram(m_uProgram);
        m_bBroken = true;
        return false;
    }
    m_nViewportUniform = glGetUniformLocation(m_uProgram, "uViewport");
    m_nTexturedUniform = glGetUniformLocation(m_uProgram, "uTextured");
    m_nRoundUniform = glGetUniformLocation(m_uProgram, "uRound");
    m_nRadiusUniform = glGetUniformLocation(m_uProgram, "uRadius");
    m_nSamplerUniform = glGetUniformLocation(m_uProgram, "uTexture");
    glGenBuffers(1, &m_uBuffer);
    m_bPrepared = true;
    return true;
}

void CARenderer::beginFrameAtTime(double t) {
    if (m_pLayer) advanceEmitters(m_pLayer, t);
}

// Walks the whole tree and does not test isHidden, so emitters in hidden layers keep simulating
// though drawLayer skips them.
void CARenderer::advanceEmitters(CALayer* layer, double t) {
    if (CAEmitterLayer* e = dynamic_cast<CAEmitterLayer*>(layer)) e->advanceToTime(t);
    for (CALayer* l : layer->sublayers()) advanceEmitters(l, t);
}

void CARenderer::render() {
    m_nParticlesDrawn = 0;
    if (!m_pLayer || !prepare()) return;
    const CGRect b = bounds();
    m_dScale = scale();
    // Rounded to whole pixels: 33.3 points at scale 1.5 are 49.95, hence 50. m_nHeight also serves
    // later to flip y for the scissor and the rounded corners.
    m_nWidth = static_cast<int>(std::lround(b.size.width * m_dScale));
    m_nHeight = static_cast<int>(std::lround(b.size.height * m_dScale));
    // An empty size leaves before the clear, so the frame buffer keeps what it held.
    if (m_nWidth <= 0 || m_nHeight <= 0) return;
    glViewport(0, 0, m_nWidth, m_nHeight);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_STENCIL_TEST);
    // glClear obeys both the scissor box and the colour mask, so both are reset before it to reach
    // the whole buffer.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glUseProgram(m_uProgram);
    glUniform2f(m_nViewportUniform, static_cast<GLfloat>(m_nWidth), static_cast<GLfloat>(m_nHeight));
    glUniform1i(m_nSamplerUniform, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindBuffer(GL_ARRAY_BUFFER, m_uBuffer);
    glEnableVertexAttribArray(kPosition);
    glEnableVertexAttribArray(kTexCoord);
    glEnableVertexAttribArray(kColor);
    // The root layer fills the frame; its bounds' origin is what the
    // renderer's bounds say is at the top left.
    const CGRect rootRect = CGRectMake(0, 0, m_pLayer->bounds().size.width, m_pLayer->bounds().size.height);
    // With a renderer bounds origin of x = 10, a sublayer whose frame starts at x = 10 lands at
    // the left edge.
    drawLayer(m_pLayer, -b.origin.x, -b.origin.y, rootRect, 1.0f, Clip());
    glDisable(GL_SCISSOR_TEST);
    glDisableVertexAttribArray(kPosition);
    glDisableVertexAttribArray(kTexCoord);
    glDisableVertexAttribArray(kColor);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

// A texture goes at the end of the first frame that did not draw it. Clearing the mark on the
// others makes them prove their use again in the next frame.
void CARenderer::endFrame() {
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        if (it->second.used) {
            it->second.used = false;
            ++it;
        } else {
            glDeleteTextures(1, &it->second.name);
            it = m_textures.erase(it);
        }
    }
}

// Expects window pixels with y up, as glScissor does; drawLayer has already flipped them.
void CARenderer::applyClip(const Clip& clip) {
    if (clip.on) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(clip.x, clip.y, clip.w, clip.h);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
}

// rect: the layer in the root's space (points, y down); origin: where
// the layer's own space (its bounds' origin) lies in the root's space.
void CARenderer::drawLayer(CALayer* layer, double originX, double originY, const CGRect& rect, float opacity,
                           Clip clip) {
    if (layer->isHidden()) return;
    // Opacity multiplies down the tree: 0.5 inside 0.5 draws at 0.25. At zero the whole subtree is
    // skipped, as it is for a hidden layer.
    opacity *= std::max(0.0f, std::min(1.0f, layer->opacity()));
    if (!(opacity > 0)) return;
    // An earlier sibling's subtree may have left its own scissor box in GL, so each layer sets the
    // one it was handed.
    applyClip(clip);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    const double radius = std::max<CGFloat>(0, layer->cornerRadius());
    const double x0 = rect.origin.x * m_dScale, y0 = rect.origin.y * m_dScale;
    const double x1 = (rect.origin.x + rect.size.width) * m_dScale, y1 = (rect.origin.y + rect.size.height) * m_dScale;
    // Replaces m_vertices with two triangles. Texture v is 0 at the top edge, where the image's
    // first row belongs.
    auto quad = [this](double ax, double ay, double bx, double by, const float c[4]) {
        m_vertices.clear();
        const Vertex tl{GLfloat(ax), GLfloat(ay), 0, 0, c[0], c[1], c[2], c[3]};
        const Vertex tr{GLfloat(bx), GLfloat(ay), 1, 0, c[0], c[1], c[2], c[3]};
        const Vertex bl{GLfloat(ax), GLfloat(by), 0, 1, c[0], c[1], c[2], c[3]};
        const Vertex br{GLfloat(bx), GLfloat(by), 1, 1, c[0], c[1], c[2], c[3]};
        m_vertices.insert(m_vertices.end(), {tl, tr, bl, tr, br, bl});
    };
    const CGColor& bg = layer->backgroundColor();
    if (bg.alpha > 0) {
        // Straight alpha is premultiplied here: red 1 with alpha 0.5 at opacity 0.5 gives (0.25,
        // 0, 0, 0.25).
        const float a = static_cast<float>(std::min<CGFloat>(1, bg.alpha)) * opacity;
        const float c[4] = {static_cast<float>(bg.red) * a, static_cast<float>(bg.green) * a,
                            static_cast<float>(bg.blue) * a, a};
        quad(x0, y0, x1, y1, c);
        drawQuads(m_vertices, 0, radius, rect);
    }
    if (CGImage* image = layer->contents()) {
        // The texels are already premultiplied, so opacity has to scale all four channels alike.
        const float c[4] = {opacity, opacity, opacity, opacity};
        quad(x0, y0, x1, y1, c);
        // The background is rounded whenever there is a radius, the contents only if the layer
        // masks.
        drawQuads(m_vertices, textureFor(image), layer->masksToBounds() ? radius : 0, rect);
    }
    // Set after the layer's own background and contents, so it limits only its particles and
    // sublayers. Being a scissor box, it does not follow rounded corners.
    if (layer->masksToBounds()) {
        // The clip is the intersection with any clip of the ancestors.
        const GLint left = static_cast<GLint>(std::floor(x0)), right = static_cast<GLint>(std::ceil(x1));
        // Flips to GL's y-up window: in a 100 pixel high frame, y from 10 to 30 gives bottom 70,
        // top 90 and height 20. Floor and ceil widen the box to include partly covered pixels.
        const GLint bottom = m_nHeight - static_cast<GLint>(std::ceil(y1));
        const GLint top = m_nHeight - static_cast<GLint>(std::floor(y0));
        Clip own{true, left, bottom, std::max(0, right - left), std::max(0, top - bottom)};
        if (clip.on) {
            const GLint l = std::max(own.x, clip.x), bt = std::max(own.y, clip.y);
            const GLint r = std::min(own.x + own.w, clip.x + clip.w), t = std::min(own.y + own.h, clip.y + clip.h);
            // Boxes that do not meet get size 0, which lets no pixel through.
            own = Clip{true, l, bt, std::max(0, r - l), std::max(0, t - bt)};
        }
        clip = own;
        applyClip(clip);
    }
    // Particles come before the sublayers, which therefore cover them.
    if (CAEmitterLayer* emitter = dynamic_cast<CAEmitterLayer*>(layer)) drawParticles(emitter, originX, originY, opacity);
    for (CALayer* sub : layer->sublayers()) {
        const CGRect f = sub->frame();
        const CGRect subRect = CGRectMake(originX + f.origin.x, originY + f.origin.y, f.size.width, f.size.height);
        // A sublayer placed at x = 120 whose bounds start at x = 5 gets origin 115, so its own
        // point 5 falls on its left edge. The clip is passed by value, so siblings do not see each
        // other's.
        drawLayer(sub, subRect.origin.x - sub->bounds().origin.x, subRect.origin.y - sub->bounds().origin.y, subRect,
                  opacity, clip);
    }
}

// Draws particles in list order and joins neighbours that share a texture: images A, A, B, A take
// three draw calls. Sorting by texture would save calls but change what overlaps what.
void CARenderer::drawParticles(CAEmitterLayer* layer, double originX, double originY, float opacity) {
    const std::vector<sdk::EmitterParticle>& particles = layer->particles();
    if (particles.empty()) return;
    if (layer->renderMode() == kCAEmitterLayerAdditive)
        glBlendFunc(GL_ONE, GL_ONE);
    else
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    m_vertices.clear();
    GLuint batchTexture = 0;
    for (const sdk::EmitterParticle& p : particles) {
        const CGImage* image = p.cell->contents();
        // Skipped particles are not counted in particlesDrawn().
        if (!image || !(p.scale > 0) || !(p.a > 0)) continue;
        const GLuint texture = textureFor(image);
        // Flushes with the old texture before the new one takes over the batch.
        if (texture != batchTexture && !m_vertices.empty()) {
            drawQuads(m_vertices, batchTexture, 0, CGRectZero);
            m_vertices.clear();
        }
        batchTexture = texture;
        const double pointsPerPixel = p.cell->contentsScale() > 0 ? 1.0 / p.cell->contentsScale() : 1.0;
        // Half the width in pixels: a 64 pixel image at contents scale 2, particle scale 1 and
        // renderer scale 2 gives 64 * 0.5 * 1 * 0.5 * 2 = 32.
        const double hw = image->width() * pointsPerPixel * p.scale * 0.5 * m_dScale;
        const double hh = image->height() * pointsPerPixel * p.scale * 0.5 * m_dScale;
        const double cx = (originX + p.x) * m_dScale, cy = (originY + p.y) * m_dScale;
        const double cs = std::cos(p.rotation), sn = std::sin(p.rotation);
        const float a = p.a * opacity;
        const GLfloat r = p.r * a, g = p.g * a, b = p.b * a;
        auto corner = [&](double ux, double uy, GLfloat u, GLfloat v) {
            // Rotates about the particle's centre; because y points down, a positive angle turns
            // clockwise on screen.
            return Vertex{GLfloat(cx + ux * cs - uy * sn), GLfloat(cy + ux * sn + uy * cs), u, v, r, g, b, a};
        };
        const Vertex tl = corner(-hw, -hh, 0, 0), tr = corner(hw, -hh, 1, 0);
        const Vertex bl = corner(-hw, hh, 0, 1), br = corner(hw, hh, 1, 1);
        m_vertices.insert(m_vertices.end(), {tl, tr, bl, tr, br, bl});
        ++m_nParticlesDrawn;
    }
    if (!m_vertices.empty()) drawQuads(m_vertices, batchTexture, 0, CGRectZero);
    // Sublayers and later layers expect the normal blend again.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

// Texture 0 means plain vertex colour. rect is read only when radius is positive, so particles can
// pass CGRectZero.
void CARenderer::drawQuads(const std::vector<Vertex>& vertices, GLuint texture, double radius, const CGRect& rect) {
    if (vertices.empty()) return;
    glUniform1f(m_nTexturedUniform, texture ? 1.0f : 0.0f);
    if (texture) glBindTexture(GL_TEXTURE_2D, texture);
    if (radius > 0) {
        const double s = m_dScale;
        // The shader compares with gl_FragCoord, whose y runs up, so the rectangle's bottom edge
        // supplies the minimum y.
        glUniform4f(m_nRoundUniform, GLfloat(rect.origin.x * s), GLfloat(m_nHeight - (rect.origin.y + rect.size.height) * s),
                    GLfloat((rect.origin.x + rect.size.width) * s), GLfloat(m_nHeight - rect.origin.y * s));
        // At most half the shorter side: radius 15 on 40 x 20 points becomes 10, or 20 pixels at
        // scale 2.
        const double most = std::min(rect.size.width, rect.size.height) * 0.5;
        glUniform1f(m_nRadiusUniform, GLfloat(std::min(radius, most) * s));
    } else {
        glUniform1f(m_nRadiusUniform, 0.0f);
    }
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                 GL_STREAM_DRAW);
    // The pointer arguments are byte offsets into the buffer render() has bound, and must match
    // the field order of Vertex.
    glVertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(0));
    glVertexAttribPointer(kTexCoord, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(2 * sizeof(GLfloat)));
    glVertexAttribPointer(kColor, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(4 * sizeof(GLfloat)));
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
}

// Finds or uploads the image's texture and marks it used. A cached texture is not bound here;
// drawQuads binds whichever one it draws.
GLuint CARenderer::textureFor(const CGImage* image) {
    Texture& t = m_textures[image->serial()];
    t.used = true;
    if (t.name) return t.name;
    glGenTextures(1, &t.name);
    glBindTexture(GL_TEXTURE_2D, t.name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Sizes that are not powers of two need clamping and no mipmaps in ES 2.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image->width(), image->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image->pixels().data());
    return t.name;
}
