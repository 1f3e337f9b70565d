#include "particle_nodes/CCParticleSystemQuad.h"

#include "CCDirector.h"
#include "ccMacros.h"
#include "particle_nodes/CCParticleBatchNode.h"
#include "platform/CCCommon.h"
#include "platform/DebugTrace.h"
#include "shaders/CCGLProgram.h"
#include "shaders/CCShaderCache.h"
#include "shaders/ccGLStateCache.h"
#include "sprite_nodes/CCSpriteFrame.h"
#include "support/CCNotificationCenter.h"
#include "support/InputCheck.h"
#include "support/DrawingQueued.h"
#include "support/PackageMemory.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTextureAtlas.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

NS_CC_BEGIN

namespace {

const char* kComeToForeground = "event_come_to_foreground";

// The particles' quads hold three position components, but the shader is
// given two (x, y): particles draw flat, whatever z the quad holds.
void pointXYParticleAttributes() {
    const GLsizei stride = sizeof(ccV3F_C4B_T2F);
    glEnableVertexAttribArray(kCCVertexAttrib_Position);
    glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<GLvoid*>(offsetof(ccV3F_C4B_T2F, vertices)));
    glEnableVertexAttribArray(kCCVertexAttrib_Color);
    glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<GLvoid*>(offsetof(ccV3F_C4B_T2F, colors)));
    glEnableVertexAttribArray(kCCVertexAttrib_TexCoords);
    glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<GLvoid*>(offsetof(ccV3F_C4B_T2F, texCoords)));
}

void logGLError(const char* function, int line) {
    GLenum error = glGetError();
    if (error) CCLog("OpenGL error 0x%04X in %s %s %d\n", error, __FILE__, function, line);
}

// Gives a particle array back with its charge.
template <typename T>
void freeArray(T*& array) {
    PackageMemory::freeBlock(array);
    array = nullptr;
}

// The low 8 bits of the truncated product, as the device stores them.
inline GLubyte colourByte(float v) { return GLubyte(static_cast<int>(v) & 0xff); }

}  // namespace

CCParticleSystemQuad::CCParticleSystemQuad()
    : m_pQuads(nullptr)
    , m_pIndices(nullptr)
    , vertexArrayName(0)
    , m_tTextureRect(CCRectZero)
{
    bufferNames[0] = bufferNames[1] = 0;
}

CCParticleSystemQuad::~CCParticleSystemQuad()
{
    if (!m_pBatchNode) {
        freeArray(m_pQuads);
        freeArray(m_pIndices);
        deleteBuffers();
    }
    CCNotificationCenter::sharedNotificationCenter()->removeObserver(this, kComeToForeground);
}

CCParticleSystemQuad* CCParticleSystemQuad::create()
{
    return createInitialised<CCParticleSystemQuad>([&](CCParticleSystemQuad* s) { return s->init(); });
}

CCParticleSystemQuad* CCParticleSystemQuad::create(const char* plistFile)
{
    return createInitialised<CCParticleSystemQuad>([&](CCParticleSystemQuad* s) { return s->initWithFile(plistFile); });
}

CCParticleSystemQuad* CCParticleSystemQuad::createWithTotalParticles(unsigned int numberOfParticles)
{
    return createInitialised<CCParticleSystemQuad>([&](CCParticleSystemQuad* s) { return s->initWithTotalParticles(numberOfParticles); });
}

bool CCParticleSystemQuad::initWithTotalParticles(unsigned int numberOfParticles)
{
    if (!CCParticleSystem::initWithTotalParticles(numberOfParticles)) return false;
    // A batched system draws from the batch's atlas and owns no arrays.
    if (!m_pBatchNode) {
        if (!allocMemory()) return false;
        initIndices();
        // A system initialised again keeps showing its texture.
        if (m_pTexture) initTexCoordsWithRect(m_tTextureRect);
        setupVBOandVAO();
    }
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
    CCNotificationCenter* centre = CCNotificationCenter::sharedNotificationCenter();
    centre->removeObserver(this, kComeToForeground);
    centre->addObserver(this, callfuncO_selector(CCParticleSystemQuad::listenBackToForeground), kComeToForeground,
                        nullptr);
    return true;
}

bool CCParticleSystemQuad::allocMemory()
{
    if (m_pBatchNode) {
        refuseInput("Memory should not be alloced when not using batchNode");
        return false;
    }
    // A system initialised again gives its old arrays back first.
    if (m_pQuads || m_pIndices) TALVO_TRACE("Memory already alloced");
    freeArray(m_pQuads);
    freeArray(m_pIndices);
    m_pQuads = static_cast<ccV3F_C4B_T2F_Quad*>(PackageMemory::callocBlock(totalParticles, sizeof(ccV3F_C4B_T2F_Quad)));
    m_pIndices = static_cast<GLushort*>(PackageMemory::callocBlock(size_t(totalParticles) * 6, sizeof(GLushort)));
    if (!m_pQuads || !m_pIndices) {
        CCLog("talvo2d: Particle system: not enough memory");
        freeArray(m_pQuads);
        freeArray(m_pIndices);
        return false;
    }
    return true;
}

void CCParticleSystemQuad::initIndices()
{
    if (!m_pIndices) return;
    for (unsigned int i = 0; i < totalParticles; ++i) {
        const unsigned int i6 = i * 6;
        const unsigned int i4 = i * 4;
        m_pIndices[i6 + 0] = GLushort(i4 + 0);
        m_pIndices[i6 + 1] = GLushort(i4 + 1);
        m_pIndices[i6 + 2] = GLushort(i4 + 2);
        m_pIndices[i6 + 5] = GLushort(i4 + 1);
        m_pIndices[i6 + 4] = GLushort(i4 + 2);
        m_pIndices[i6 + 3] = GLushort(i4 + 3);
    }
}

void CCParticleSystemQuad::deleteBuffers()
{
    // The driver's copies of the arrays go with the buffers.
    PackageMemory::releaseOutsideHeap(bufferNames);
    if (bufferNames[0] || bufferNames[1]) {
        glDeleteBuffers(2, bufferNames);
        bufferNames[0] = bufferNames[1] = 0;
    }
    ccGLDeleteVAO(vertexArrayName);
    vertexArrayName = 0;
}

void CCParticleSystemQuad::setupVBOandVAO()
{
    deleteBuffers();
    if (!m_pQuads || !m_pIndices) return;
    // Without vertex arrays the attributes are pointed at every draw.
    vertexArrayName = ccGLGenVAO();
    if (vertexArrayName) ccGLBindVAO(vertexArrayName);
    glGenBuffers(2, bufferNames);
    const size_t quadBytes = sizeof(m_pQuads[0]) * totalParticles;
    const size_t indexBytes = sizeof(m_pIndices[0]) * totalParticles * 6;
    glBindBuffer(GL_ARRAY_BUFFER, bufferNames[0]);
    // The buffers' bytes are an upload, four to a texel as a texture's,
    // charged and made whatever the answer: a system left without its
    // storage would have a later draw read past it, and once the budget is
    // spent the package is stopped at the end of its frame or call as ever.
    static_cast<void>(texelsMayQueue(double(quadBytes + indexBytes) / 4));
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(quadBytes), m_pQuads,  // driver: counted by texelsMayQueue
                 GL_DYNAMIC_DRAW);
    bool outOfMemory = glGetError() == GL_OUT_OF_MEMORY;
    if (vertexArrayName) pointXYParticleAttributes();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, bufferNames[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indexBytes), m_pIndices,  // driver: counted by texelsMayQueue
                 GL_STATIC_DRAW);
    outOfMemory = glGetError() == GL_OUT_OF_MEMORY || outOfMemory;
    if (vertexArrayName) ccGLBindVAO(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    logGLError("setupVBOandVAO", __LINE__);
    if (outOfMemory) {
        // A buffer the driver found no memory for has no storage: drawing
        // from it would read nothing the driver owns. The system draws
        // nothing instead.
        CCLog("talvo2d: Particle system: the GL driver has no memory for %u particles; the system is not drawn",
              totalParticles);
        deleteBuffers();
        return;
    }
    // The driver keeps a copy of both arrays.
    PackageMemory::chargeOutsideHeap(bufferNames, quadBytes + indexBytes);
}

void CCParticleSystemQuad::listenBackToForeground(CCObject*)
{
    if (!m_pBatchNode) setupVBOandVAO();
}

void CCParticleSystemQuad::initTexCoordsWithRect(const CCRect& pointRect)
{
    m_tTextureRect = pointRect;
    const float scale = CC_CONTENT_SCALE_FACTOR();
    CCRect rect(pointRect.origin.x * scale, pointRect.origin.y * scale, pointRect.size.width * scale,
                pointRect.size.height * scale);
    float wide = pointRect.size.width;
    float high = pointRect.size.height;
    if (m_pTexture) {
        wide = float(m_pTexture->getPixelsWide());
        high = float(m_pTexture->getPixelsHigh());
    }
    const float left = rect.origin.x / wide;
    const float bottom = (rect.origin.y + rect.size.height) / high;
    const float right = left + rect.size.width / wide;
    const float top = rect.origin.y / high;

    ccV3F_C4B_T2F_Quad* quads = nullptr;
    unsigned int start = 0;
    if (m_pBatchNode) {
        if (!m_pBatchNode->fitsRange(atlasIndex, totalParticles)) return;
        quads = m_pBatchNode->getTextureAtlas()->getQuads();
        m_pBatchNode->getTextureAtlas()->setDirty(true);
        start = atlasIndex;
    } else {
        quads = m_pQuads;
    }
    if (!quads) return;
    for (unsigned int i = start; i < start + totalParticles; ++i) {
        quads[i].bl.texCoords.u = left;
        quads[i].bl.texCoords.v = bottom;
        quads[i].br.texCoords.u = right;
        quads[i].br.texCoords.v = bottom;
        quads[i].tl.texCoords.u = left;
        quads[i].tl.texCoords.v = top;
        quads[i].tr.texCoords.u = right;
        quads[i].tr.texCoords.v = top;
    }
}

void CCParticleSystemQuad::setTextureWithRect(CCTexture2D* texture, const CCRect& rect)
{
    if (!texture) {
        refuseInput("CCParticleSystemQuad: a quad system needs a texture");
        return;
    }
    if (!m_pTexture || texture->getName() != m_pTexture->getName()) CCParticleSystem::setTexture(texture);
    initTexCoordsWithRect(rect);
}

void CCParticleSystemQuad::setTexture(CCTexture2D* texture)
{
    if (!texture) {
        refuseInput("CCParticleSystemQuad: a quad system needs a texture");
        return;
    }
    const CCSize size = texture->getContentSize();
    setTextureWithRect(texture, CCRect(0, 0, size.width, size.height));
}

void CCParticleSystemQuad::setDisplayFrame(CCSpriteFrame* spriteFrame)
{
    if (!spriteFrame || !spriteFrame->getTexture()) {
        refuseInput("CCParticleSystemQuad: a display frame needs a texture");
        return;
    }
    if (!spriteFrame->getOffsetInPixels().equals(CCPointZero)) {
        refuseInput("QuadParticle only supports SpriteFrames with no offsets");
        return;
    }
    if (!m_pTexture || spriteFrame->getTexture()->getName() != m_pTexture->getName()) {
        setTexture(spriteFrame->getTexture());
    }
}

void CCParticleSystemQuad::updateQuadWithParticle(sCCParticle* particle, const CCPoint& newPosition)
{
    // Records come back from scripts: only this system's own are drawn.
    if (!ownsParticle(particle)) {
        refuseInput("CCParticleSystemQuad: the particle record belongs to another system");
        return;
    }
    ccV3F_C4B_T2F_Quad* quad = nullptr;
    if (m_pBatchNode) {
        if (particle->quadIndex >= totalParticles ||
            !m_pBatchNode->fitsRange(atlasIndex + particle->quadIndex, 1)) {
            return;
        }
        ccV3F_C4B_T2F_Quad* batchQuads = m_pBatchNode->getTextureAtlas()->getQuads();
        m_pBatchNode->getTextureAtlas()->setDirty(true);
        quad = &batchQuads[atlasIndex + particle->quadIndex];
    } else {
        // A call from outside an update may find the index past the array.
        if (!m_pQuads || m_uParticleIdx >= m_uAllocatedParticles) return;
        quad = &m_pQuads[m_uParticleIdx];
    }

    ccColor4B colour;
    const ccColor4F& c = particle->color;
    if (opacityModifyRGB) {
        colour.r = colourByte(c.r * c.a * 255);
        colour.g = colourByte(c.g * c.a * 255);
        colour.b = colourByte(c.b * c.a * 255);
    } else {
        colour.r = colourByte(c.r * 255);
        colour.g = colourByte(c.g * 255);
        colour.b = colourByte(c.b * 255);
    }
    colour.a = colourByte(c.a * 255);
    quad->bl.colors = quad->br.colors = quad->tl.colors = quad->tr.colors = colour;

    const float half = particle->size / 2;
    const float x = newPosition.x;
    const float y = newPosition.y;
    if (particle->rotation) {
        const float x1 = -half;
        const float y1 = -half;
        const float x2 = half;
        const float y2 = half;
        const float r = -particle->rotation * 0.017453292f;
        const float cr = std::cos(r);
        const float sr = std::sin(r);
        quad->bl.vertices.x = x1 * cr - y1 * sr + x;
        quad->bl.vertices.y = x1 * sr + y1 * cr + y;
        quad->br.vertices.x = x2 * cr - y1 * sr + x;
        quad->br.vertices.y = x2 * sr + y1 * cr + y;
        quad->tr.vertices.x = x2 * cr - y2 * sr + x;
        quad->tr.vertices.y = x2 * sr + y2 * cr + y;
        quad->tl.vertices.x = x1 * cr - y2 * sr + x;
        quad->tl.vertices.y = x1 * sr + y2 * cr + y;
    } else {
        quad->bl.vertices.x = x - half;
        quad->bl.vertices.y = y - half;
        quad->br.vertices.x = x + half;
        quad->br.vertices.y = y - half;
        quad->tl.vertices.x = x - half;
        quad->tl.vertices.y = y + half;
        quad->tr.vertices.x = x + half;
        quad->tr.vertices.y = y + half;
    }
}

void CCParticleSystemQuad::postStep()
{
    if (!m_pQuads || !bufferNames[0]) return;
    // Every step's upload of the quads, four bytes to a texel as a
    // texture's, counted before it is queued; once the budget is spent
    // nothing is uploaded (and nothing drawn).
    const size_t bytes = sizeof(m_pQuads[0]) * totalParticles;
    if (!texelsMayQueue(double(bytes) / 4)) return;
    glBindBuffer(GL_ARRAY_BUFFER, bufferNames[0]);
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), m_pQuads);  // driver: counted by texelsMayQueue
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    logGLError("postStep", __LINE__);
}

void CCParticleSystemQuad::draw()
{
    if (m_pBatchNode) {
        refuseInput("draw should not be called when added to a particleBatchNode");
        return;
    }
    CCGLProgram* program = getShaderProgram();  // override: asked once, nil refused
    if (!program) {
        refuseInput("No shader program set for this node");
        return;
    }
    // Without a texture (never given one) the system draws nothing.
    if (!m_pTexture || !m_pQuads || !bufferNames[0] || m_uParticleIdx == 0) return;
    ccGLEnable(m_eGLServerState);
    program->use();
    program->setUniformsForBuiltins();
    ccGLBindTexture2D(m_pTexture->getName());
    ccGLBlendFunc(m_tBlendFunc.src, m_tBlendFunc.dst);

    // Only the quads written by the last update are drawn (an invisible
    // system wrote none).
    if (m_uParticleIdx != m_uParticleCount) TALVO_TRACE("Abnormal error in particle quad");
    if (vertexArrayName) {
        ccGLBindVAO(vertexArrayName);
    } else {
        ccGLBindVAO(0);
        glBindBuffer(GL_ARRAY_BUFFER, bufferNames[0]);
        pointXYParticleAttributes();
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, bufferNames[1]);
    }
    // What the driver's threads will fill for these quads counts against
    // the budget that runs before it is queued, as a sprite's does: many
    // screens of particles are queued in pieces with a look between, and
    // none once the budget is spent.
    for (unsigned int done = 0; done < m_uParticleIdx;) {
        const unsigned int piece = quadsFitting(m_pQuads + done, m_uParticleIdx - done);
        if (piece == 0) break;
        glDrawElements(GL_TRIANGLES, GLsizei(piece * 6), GL_UNSIGNED_SHORT,  // driver: counted by quadsFitting
                       reinterpret_cast<const GLvoid*>(size_t(done) * 6 * sizeof(GLushort)));
        done += piece;
    }
    if (vertexArrayName) {
        ccGLBindVAO(0);
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    CC_INCREMENT_GL_DRAWS(1);
    logGLError("draw", __LINE__);
}

void CCParticleSystemQuad::setTotalParticles(unsigned int tp)
{
    if (!checkTotalParticles(tp, "CCParticleSystemQuad")) return;
    // The batch reserved exactly the current count of quads for this system.
    if (m_pBatchNode && tp != totalParticles) {
        refuseInput("CCParticleSystem: the particle count of a batched system cannot change");
        return;
    }
    if (tp > m_uAllocatedParticles) {
        size_t particlesSize = sizeof(sCCParticle) * tp;
        size_t quadsSize = sizeof(m_pQuads[0]) * tp;
        size_t indicesSize = sizeof(m_pIndices[0]) * tp * 6;
        sCCParticle* grownParticles = static_cast<sCCParticle*>(PackageMemory::reallocBlock(particles, particlesSize));
        if (grownParticles) particles = grownParticles;
        ccV3F_C4B_T2F_Quad* grownQuads =
            static_cast<ccV3F_C4B_T2F_Quad*>(PackageMemory::reallocBlock(m_pQuads, quadsSize));
        if (grownQuads) m_pQuads = grownQuads;
        GLushort* grownIndices = static_cast<GLushort*>(PackageMemory::reallocBlock(m_pIndices, indicesSize));
        if (grownIndices) m_pIndices = grownIndices;
        if (!grownParticles || !grownQuads || !grownIndices) {
            CCLog("Particle system: out of memory");
            return;
        }
        std::memset(static_cast<void*>(particles), 0, particlesSize);
        std::memset(m_pQuads, 0, quadsSize);
        std::memset(m_pIndices, 0, indicesSize);
        m_uAllocatedParticles = tp;
        totalParticles = tp;
        // The records are new: none is alive any more.
        m_uParticleCount = 0;
        m_uParticleIdx = 0;
        initIndices();
        // The grown quads get the current texture rectangle again.
        if (m_pTexture) initTexCoordsWithRect(m_tTextureRect);
        setupVBOandVAO();
    } else {
        totalParticles = tp;
        if (m_uParticleCount > totalParticles) m_uParticleCount = totalParticles;
    }
    resetSystem();
}

void CCParticleSystemQuad::setBatchNode(CCParticleBatchNode* batchNode)
{
    if (m_pBatchNode == batchNode || !acceptsBatchNode(batchNode)) return;
    CCParticleBatchNode* oldBatch = m_pBatchNode;
    CCParticleSystem::setBatchNode(batchNode);
    if (!batchNode) {
        if (allocMemory()) {
            initIndices();
            CCTexture2D* texture = oldBatch->getTexture();  // override: asked once; any texture or none is taken
            if (texture) setTexture(texture);
            setupVBOandVAO();
        }
    } else if (!oldBatch) {
        CCTextureAtlas* atlas = m_pBatchNode->getTextureAtlas();
        if (m_pQuads && m_pBatchNode->fitsRange(atlasIndex, totalParticles)) {
            std::memcpy(atlas->getQuads() + atlasIndex, m_pQuads, sizeof(m_pQuads[0]) * totalParticles);
            atlas->setDirty(true);
        }
        freeArray(m_pQuads);
        freeArray(m_pIndices);
        deleteBuffers();
    }
}

void CCParticleSystemQuad::batchFreed()
{
    // As setBatchNode(nullptr): the system draws its own quads again, of
    // the texture it shares with the batch (the batch took only systems of
    // its texture), with no operation a script may override.
    CCParticleSystem::batchFreed();
    if (!allocMemory()) return;
    initIndices();
    if (m_pTexture) {
        const CCSize size = m_pTexture->getContentSize();
        initTexCoordsWithRect(CCRect(0, 0, size.width, size.height));
    }
    setupVBOandVAO();
}

bool CCParticleSystemQuad::nodeTouchBegan(CCTouch*)
{
    CCLog("CCParticleSystemQuad:请实现子类方法nodeTouchBegan，亲");
    return true;
}

bool CCParticleSystemQuad::nodeTouchMoved(CCTouch*)
{
    CCLog("CCParticleSystemQuad:请实现子类方法nodeTouchMoved，亲");
    return true;
}

bool CCParticleSystemQuad::nodeTouchEnded(CCTouch*)
{
    CCLog("CCParticleSystemQuad:请实现子类方法nodeTouchEnded，亲");
    return true;
}

bool CCParticleSystemQuad::nodeTouchesBegan(CCSet*)
{
    CCLog("CCParticleSystemQuad:请实现子类方法nodeTouchesBegan，亲");
    return true;
}

bool CCParticleSystemQuad::nodeTouchesMoved(CCSet*)
{
    CCLog("CCParticleSystemQuad:请实现子类方法nodeTouchesMoved，亲");
    return true;
}

bool CCParticleSystemQuad::nodeTouchesEnded(CCSet*)
{
    CCLog("CCParticleSystemQuad:请实现子类方法nodeTouchesEnded，亲");
    return true;
}

NS_CC_END
