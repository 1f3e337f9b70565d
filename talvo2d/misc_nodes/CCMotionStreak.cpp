/*
 * Draws a fading ribbon behind a moving point. setPosition only records where the point is;
 * update, scheduled by initWithFade, ages the stored samples, drops the dead ones and appends the
 * current position when it has moved far enough. Each sample owns one state value, one point, two
 * strip vertices, two texture coordinates and eight colour bytes, held in parallel arrays that
 * share one index and must be moved together. draw then sends the two-sided strip to OpenGL
 * straight from those arrays.
 */
#include "misc_nodes/CCMotionStreak.h"

#include "actions/ActionCopy.h"
#include "ccMacros.h"
#include "shaders/CCGLProgram.h"
#include "shaders/CCShaderCache.h"
#include "shaders/ccGLStateCache.h"
#include "support/CCPointExtension.h"
#include "support/CCVertex.h"
#include "support/InputCheck.h"
#include "support/Saturate.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTextureCache.h"
#include "support/DrawingQueued.h"

#include <cmath>
#include <cstdlib>
#include <new>

NS_CC_BEGIN

CCMotionStreak::CCMotionStreak()
    : m_bFastMode(false)
    , m_bStartingPositionInitialized(false)
    , m_pTexture(nullptr)
    , m_tPositionR(CCPointZero)
    , m_fStroke(0.0f)
    , m_fFadeDelta(0.0f)
    , m_fMinSeg(0.0f)
    , m_uMaxPoints(0)
    , m_uNuPoints(0)
    , m_uPreviousNuPoints(0)
    , m_pPointVertexes(nullptr)
    , m_pPointState(nullptr)
    , m_pVertices(nullptr)
    , m_pColorPointer(nullptr)
    , m_pTexCoords(nullptr) {
    m_tBlendFunc.src = GL_SRC_ALPHA;
    m_tBlendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;
}

CCMotionStreak::~CCMotionStreak() {
    CC_SAFE_RELEASE(m_pTexture);
    freeArrays();
}

// Serves the destructor, a repeated init and a failed one. Clearing the pointers makes a second
// call harmless, since free accepts null, and a null m_pPointState is what makes update return
// early.
void CCMotionStreak::freeArrays() {
    std::free(m_pPointState);
    std::free(m_pPointVertexes);
    std::free(m_pVertices);
    std::free(m_pColorPointer);
    std::free(m_pTexCoords);
    m_pPointState = nullptr;
    m_pPointVertexes = nullptr;
    m_pVertices = nullptr;
    m_pColorPointer = nullptr;
    m_pTexCoords = nullptr;
    m_uMaxPoints = 0;
    m_uNuPoints = 0;
}

CCMotionStreak* CCMotionStreak::create(float fade, float minSeg, float stroke, const ccColor3B& color,
                                       const char* path) {
    return createChecked<CCMotionStreak>(
        [&](CCMotionStreak* streak) { return streak->initWithFade(fade, minSeg, stroke, color, path); });
}

CCMotionStreak* CCMotionStreak::create(float fade, float minSeg, float stroke, const ccColor3B& color,
                                       CCTexture2D* texture) {
    return createChecked<CCMotionStreak>(
        [&](CCMotionStreak* streak) { return streak->initWithFade(fade, minSeg, stroke, color, texture); });
}

bool CCMotionStreak::initWithFade(float fade, float minSeg, float stroke, const ccColor3B& color, const char* path) {
    if (!path) {
        refuseInput("Invalid filename");
        return false;
    }
    // The result is passed on unchecked: a null texture does not fail the init, and draw then
    // binds texture 0.
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(path);
    return initWithFade(fade, minSeg, stroke, color, texture);
}

bool CCMotionStreak::initWithFade(float fade, float minSeg, float stroke, const ccColor3B& color,
                                  CCTexture2D* texture) {
    // The capacity and the ageing both come from the fade time: a time
    // that is not a positive number gives neither.
    if (!(fade > 0) || !std::isfinite(fade)) {
        refuseInputFormat("CCMotionStreak: the fade time %g is not a positive number; refused",
                          static_cast<double>(fade));
        return false;
    }
    // One sample for each update at 60 per second, plus two: a fade of 0.5 s gives 30 + 2 = 32
    // samples. The sum stays in double so that a huge time is compared with the limit before it is
    // narrowed to an integer.
    const double wanted = std::floor(static_cast<double>(fade) * 60.0) + 2.0;
    if (wanted > kMaxPoints) {
        refuseInputFormat("CCMotionStreak: a fade time of %g s needs more than %u samples; refused",
                          static_cast<double>(fade), kMaxPoints);
        return false;
    }
    if (!CCNodeRGBA::init()) return false;
    // The qualified call is needed because this class's own setPosition only records the sample
    // position. The node itself stays at the origin, so samples already laid down do not travel
    // with the moving point.
    CCNode::setPosition(CCPointZero);
    setAnchorPoint(CCPointZero);
    ignoreAnchorPointForPosition(true);
    m_bStartingPositionInitialized = false;
    m_tPositionR = CCPointZero;
    m_bFastMode = true;
    // A minSeg of -1 selects a fifth of the stroke. The value is then squared to match the squared
    // distances in update: a stroke of 10 gives 2, stored as 4.
    m_fMinSeg = (minSeg == -1.0f) ? stroke / 5.0f : minSeg;
    m_fMinSeg *= m_fMinSeg;
    m_fStroke = stroke;
    m_fFadeDelta = 1.0f / fade;

    // A second init would otherwise lose the old arrays when the pointers are overwritten. The
    // refusals above come first, so a rejected fade time leaves an existing streak as it was.
    freeArrays();
    const unsigned int maxPoints = saturateToUInt32(wanted);
    m_pPointState = static_cast<float*>(std::malloc(sizeof(float) * maxPoints));
    m_pPointVertexes = static_cast<CCPoint*>(std::malloc(sizeof(CCPoint) * maxPoints));
    m_pVertices = static_cast<ccVertex2F*>(std::malloc(sizeof(ccVertex2F) * maxPoints * 2));
    m_pTexCoords = static_cast<ccTex2F*>(std::malloc(sizeof(ccTex2F) * maxPoints * 2));
    m_pColorPointer = static_cast<GLubyte*>(std::malloc(sizeof(GLubyte) * maxPoints * 2 * 4));
    if (!m_pPointState || !m_pPointVertexes || !m_pVertices || !m_pTexCoords || !m_pColorPointer) {
        refuseInput("CCMotionStreak: not enough memory for the samples");
        freeArrays();
        return false;
    }
    // Set only once all five arrays exist, so the capacity does not promise room that was not
    // allocated.
    m_uMaxPoints = maxPoints;
    m_uNuPoints = 0;

    // Init puts the blend function back to this default, so a custom one has to be set afterwards.
    m_tBlendFunc.src = GL_SRC_ALPHA;
    m_tBlendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));

    setTexture(texture);
    setColor(color);
    scheduleUpdate();
    return true;
}

void CCMotionStreak::setPosition(const CCPoint& position) {
    // Until the first call, update does nothing; without this flag the ribbon would begin at the
    // origin instead of the point's real starting place.
    m_bStartingPositionInitialized = true;
    m_tPositionR = position;
}

void CCMotionStreak::tintWithColor(ccColor3B colors) {
    setColor(colors);
    if (!m_pColorPointer) return;
    // Two vertices per sample, four bytes each. Only red, green and blue are written, because the
    // fourth byte holds the fade that update maintains.
    for (unsigned int i = 0; i < m_uNuPoints * 2; ++i) {
        *((ccColor3B*)(m_pColorPointer + i * 4)) = colors;
    }
}

CCTexture2D* CCMotionStreak::getTexture(void) { return m_pTexture; }

void CCMotionStreak::setTexture(CCTexture2D* texture) {
    if (m_pTexture != texture) {
        // The new texture is retained before the old one is released, so it survives even if the
        // old one held the last other reference to it.
        CC_SAFE_RETAIN(texture);
        CC_SAFE_RELEASE(m_pTexture);
        m_pTexture = texture;
    }
}

void CCMotionStreak::setBlendFunc(ccBlendFunc blendFunc) { m_tBlendFunc = blendFunc; }

ccBlendFunc CCMotionStreak::getBlendFunc(void) { return m_tBlendFunc; }

// Refused because the alpha of each sample comes from its age; the getter likewise reports the
// refusal and returns 0.
void CCMotionStreak::setOpacity(GLubyte opacity) {
    CC_UNUSED_PARAM(opacity);
    refuseInput("Set opacity no supported");
}

GLubyte CCMotionStreak::getOpacity(void) {
    refuseInput("Opacity no supported");
    return 0;
}

void CCMotionStreak::setOpacityModifyRGB(bool bValue) { CC_UNUSED_PARAM(bValue); }

bool CCMotionStreak::isOpacityModifyRGB(void) { return false; }

void CCMotionStreak::update(float delta) {
    if (!m_bStartingPositionInitialized || !m_pPointState) return;

    // Turns seconds into a share of the fade time. With a fade of 2 s, a step of 0.5 s takes 0.25
    // off each sample, so one starting at 1 dies after four such steps.
    delta *= m_fFadeDelta;

    unsigned int newIdx, newIdx2, i, i2;
    unsigned int mov = 0;

    // Age the samples, moving the survivors down over the dead ones.
    for (i = 0; i < m_uNuPoints; i++) {
        m_pPointState[i] -= delta;
        if (m_pPointState[i] <= 0) {
            mov++;
        } else {
            // mov counts the dead samples seen so far, so the target never lies ahead of the
            // source and copying upwards through the arrays is sound. With one dead sample, sample
            // 3 goes to slot 2: vertices 6 and 7 become 4 and 5, and its colours move from byte 24
            // to byte 16.
            newIdx = i - mov;
            if (mov > 0) {
                m_pPointState[newIdx] = m_pPointState[i];
                m_pPointVertexes[newIdx] = m_pPointVertexes[i];
                i2 = i * 2;
                newIdx2 = newIdx * 2;
                m_pVertices[newIdx2] = m_pVertices[i2];
                m_pVertices[newIdx2 + 1] = m_pVertices[i2 + 1];
                i2 *= 4;
                newIdx2 *= 4;
                m_pColorPointer[newIdx2 + 0] = m_pColorPointer[i2 + 0];
                m_pColorPointer[newIdx2 + 1] = m_pColorPointer[i2 + 1];
                m_pColorPointer[newIdx2 + 2] = m_pColorPointer[i2 + 2];
                m_pColorPointer[newIdx2 + 4] = m_pColorPointer[i2 + 4];
                m_pColorPointer[newIdx2 + 5] = m_pColorPointer[i2 + 5];
                m_pColorPointer[newIdx2 + 6] = m_pColorPointer[i2 + 6];
            } else {
                // Nothing moved, but the alpha writes below still need the byte offset of this
                // sample's colours.
                newIdx2 = newIdx * 8;
            }
            // The remaining life becomes the alpha of both edges: a state of 0.75 gives 191.25,
            // stored as 191. The copy above leaves alpha out because it is rewritten here.
            const GLubyte op = static_cast<GLubyte>(saturateToUInt8(m_pPointState[newIdx] * 255.0f));
            m_pColorPointer[newIdx2 + 3] = op;
            m_pColorPointer[newIdx2 + 7] = op;
        }
    }
    m_uNuPoints -= mov;

    // Append the current position when it is far enough from the last ones.
    bool appendNewPoint = true;
    // With the arrays full the position is skipped, not queued; a later update can append once a
    // sample has died.
    if (m_uNuPoints >= m_uMaxPoints) {
        appendNewPoint = false;
    } else if (m_uNuPoints > 0) {
        // Both limits are squared. With a stored limit of 4 the point must be at least 2 from the
        // last sample and about 2.83 from the one before, which keeps a point that turns back from
        // piling up samples.
        bool a1 = ccpDistanceSQ(m_pPointVertexes[m_uNuPoints - 1], m_tPositionR) < m_fMinSeg;
        bool a2 = (m_uNuPoints == 1)
                      ? false
                      : (ccpDistanceSQ(m_pPointVertexes[m_uNuPoints - 2], m_tPositionR) < (m_fMinSeg * 2.0f));
        if (a1 || a2) appendNewPoint = false;
    }

    if (appendNewPoint) {
        m_pPointVertexes[m_uNuPoints] = m_tPositionR;
        m_pPointState[m_uNuPoints] = 1.0f;

        const unsigned int offset = m_uNuPoints * 8;
        *((ccColor3B*)(m_pColorPointer + offset)) = m_tDisplayedColor;
        *((ccColor3B*)(m_pColorPointer + offset + 4)) = m_tDisplayedColor;
        m_pColorPointer[offset + 3] = 255;
        m_pColorPointer[offset + 7] = 255;

        // A lone sample has no direction to widen across, so its vertices wait for the second one,
        // when both pairs are built at once. From the third on, only the new pair is computed.
        if (m_uNuPoints > 0 && m_bFastMode) {
            if (m_uNuPoints > 1) {
                ccVertexLineToPolygon(m_pPointVertexes, m_fStroke, m_pVertices, m_uNuPoints, 1);
            } else {
                ccVertexLineToPolygon(m_pPointVertexes, m_fStroke, m_pVertices, 0, 2);
            }
        }
        m_uNuPoints++;
    }

    // Outside fast mode the whole strip is rebuilt from the points on every update.
    if (!m_bFastMode) ccVertexLineToPolygon(m_pPointVertexes, m_fStroke, m_pVertices, 0, m_uNuPoints);

    // Texture coordinates only when the number of samples changed.
    if (m_uNuPoints && m_uPreviousNuPoints != m_uNuPoints) {
        // The coordinate along the strip is index / count, so four samples get 0, 0.25, 0.5 and
        // 0.75. It depends on nothing else, which is why the ageing loop does not move these
        // entries.
        const float texDelta = 1.0f / m_uNuPoints;
        for (i = 0; i < m_uNuPoints; i++) {
            m_pTexCoords[i * 2] = tex2(0, texDelta * i);
            m_pTexCoords[i * 2 + 1] = tex2(1, texDelta * i);
        }
        m_uPreviousNuPoints = m_uNuPoints;
    }
}

// Keeps the arrays and the recorded position, so the next update starts a new ribbon there.
void CCMotionStreak::reset() { m_uNuPoints = 0; }

void CCMotionStreak::draw() {
    // A single sample spans no triangle, and its vertices have not been built yet in fast mode.
    if (m_uNuPoints <= 1) return;
    ccGLEnable(m_eGLServerState);
    CCGLProgram* program = getShaderProgram();
    if (!hasProgramToDraw(program)) return;
    program->use();
    program->setUniformsForBuiltins();

    ccGLEnableVertexAttribs(kCCVertexAttribFlag_PosColorTex);
    ccGLBlendFunc(m_tBlendFunc.src, m_tBlendFunc.dst);
    // Without a texture (its file did not load) the strip takes no texture.
    ccGLBindTexture2D(m_pTexture ? m_pTexture->getName() : 0);

    glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, m_pVertices);
    glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 0, m_pTexCoords);
    glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, m_pColorPointer);
    // Each of the strip's triangles counted before it is queued (a wide
    // stroke that doubles back covers the screen many times over); a strip
    // that passes the step is queued in pieces with a look between, and
    // nothing once the budget is spent.
    const unsigned int triangles = m_uNuPoints * 2 - 2;
    unsigned int done = 0;
    while (done < triangles) {
        // Five samples make 10 vertices and 8 triangles. If the first piece is 3, it draws
        // vertices 0 to 4; the next starts at vertex 3, and its 5 triangles use vertices 3 to 9.
        // Neighbouring pieces share two vertices, so no gap opens.
        const unsigned int piece = stripFitting(m_pVertices, sizeof(m_pVertices[0]), 2, done, triangles - done);
        if (piece == 0) return;
        // A piece starts at its first triangle's first vertex; a strip's
        // winding does not matter to the streak (no culling).
        glDrawArrays(GL_TRIANGLE_STRIP, static_cast<GLint>(done), static_cast<GLsizei>(piece + 2));  // driver: counted by stripFitting
        CC_INCREMENT_GL_DRAWS(1);
        done += piece;
    }
}

void CCMotionStreak::heldObjects(CCHeldObjects& held)
{
    CCNodeRGBA::heldObjects(held);
    // The texture is the one object this class retains itself, so it is added to what the base
    // class reports.
    held.kept(m_pTexture);
}

NS_CC_END
