#include "textures/CCTextureAtlas.h"

#include "ccMacros.h"
#include "cocoa/CCString.h"
#include "platform/CCCommon.h"
#include "shaders/ccGLStateCache.h"
#include "support/CCNotificationCenter.h"
#include "support/DrawingQueued.h"
#include "support/PackageMemory.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTextureCache.h"

#include <EGL/egl.h>
#include <GLES2/gl2ext.h>
#include <cstdlib>
#include <cstring>

NS_CC_BEGIN

namespace {

const char* kComeToForeground = "event_come_to_foreground";

// The extension entry points, looked up once through EGL; null where the
// driver lacks them (then the attributes are pointed at each draw and the
// buffer is filled without mapping). The quads written through a mapping
// are an upload, counted where drawNumberOfQuads maps.
struct VertexArrayFunctions {
    PFNGLGENVERTEXARRAYSOESPROC gen = nullptr;
    PFNGLDELETEVERTEXARRAYSOESPROC del = nullptr;
    PFNGLMAPBUFFEROESPROC map = nullptr;  // driver: counted by texelsMayQueue in drawNumberOfQuads, each use
    PFNGLUNMAPBUFFEROESPROC unmap = nullptr;  // driver: counted by texelsMayQueue in drawNumberOfQuads, each use
    VertexArrayFunctions() {
        gen = reinterpret_cast<PFNGLGENVERTEXARRAYSOESPROC>(eglGetProcAddress("glGenVertexArraysOES"));
        del = reinterpret_cast<PFNGLDELETEVERTEXARRAYSOESPROC>(eglGetProcAddress("glDeleteVertexArraysOES"));
        map = reinterpret_cast<PFNGLMAPBUFFEROESPROC>(  // driver: counted by texelsMayQueue in drawNumberOfQuads
            eglGetProcAddress("glMapBufferOES"));  // driver: counted by texelsMayQueue in drawNumberOfQuads
        unmap = reinterpret_cast<PFNGLUNMAPBUFFEROESPROC>(  // driver: counted by texelsMayQueue in drawNumberOfQuads
            eglGetProcAddress("glUnmapBufferOES"));  // driver: counted by texelsMayQueue in drawNumberOfQuads
    }
};

const VertexArrayFunctions& gl() {
    static const VertexArrayFunctions f;
    return f;
}

const size_t kQuadBytes = sizeof(ccV3F_C4B_T2F_Quad);

// A buffer's upload counts as the texels of its bytes, four to a texel, as
// a texture's does. Where the storage is made (an atlas's set-up, a resize)
// it is charged and made whatever the answer: a buffer left without its
// storage would have a later draw read past it; once the budget is spent
// the package is stopped at the end of its frame or call as ever.
void chargeBufferUpload(double bytes) { static_cast<void>(texelsMayQueue(bytes / 4)); }

// The quads' vertices draw with all three position components (x, y, z):
// a sprite's vertex z places it in a 3D scene.
void pointXYZQuadAttributes() {
    const GLsizei stride = sizeof(ccV3F_C4B_T2F);
    glEnableVertexAttribArray(kCCVertexAttrib_Position);
    glVertexAttribPointer(kCCVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<GLvoid*>(offsetof(ccV3F_C4B_T2F, vertices)));
    glEnableVertexAttribArray(kCCVertexAttrib_Color);
    glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<GLvoid*>(offsetof(ccV3F_C4B_T2F, colors)));
    glEnableVertexAttribArray(kCCVertexAttrib_TexCoords);
    glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<GLvoid*>(offsetof(ccV3F_C4B_T2F, texCoords)));
}

}  // namespace

CCTextureAtlas::CCTextureAtlas()
    : m_pIndices(nullptr), m_uVAOname(0), m_bDirty(false), m_uFilledCapacity(0), m_uTotalQuads(0), m_uCapacity(0),
      m_pTexture(nullptr), m_pQuads(nullptr) {
    m_pBuffersVBO[0] = m_pBuffersVBO[1] = 0;
}

CCTextureAtlas::~CCTextureAtlas() {
    PackageMemory::freeBlock(m_pQuads);
    PackageMemory::freeBlock(m_pIndices);
    if (m_pBuffersVBO[0] || m_pBuffersVBO[1]) glDeleteBuffers(2, m_pBuffersVBO);
    if (m_uVAOname) {
        if (gl().del) gl().del(1, &m_uVAOname);
        ccGLBindVAO(0);
    }
    CC_SAFE_RELEASE(m_pTexture);
    CCNotificationCenter::sharedNotificationCenter()->removeObserver(this, kComeToForeground);
}

unsigned int CCTextureAtlas::getTotalQuads() { return m_uTotalQuads; }
unsigned int CCTextureAtlas::getCapacity() { return m_uCapacity; }
CCTexture2D* CCTextureAtlas::getTexture() { return m_pTexture; }

void CCTextureAtlas::setTexture(CCTexture2D* texture) {
    CC_SAFE_RETAIN(texture);
    CC_SAFE_RELEASE(m_pTexture);
    m_pTexture = texture;
}

ccV3F_C4B_T2F_Quad* CCTextureAtlas::getQuads() {
    m_bDirty = true;
    return m_pQuads;
}

void CCTextureAtlas::setQuads(ccV3F_C4B_T2F_Quad* quads) { m_pQuads = quads; }

const char* CCTextureAtlas::description() {
    return CCString::createWithFormat("<CCTextureAtlas | totalQuads = %u>", m_uTotalQuads)->getCString();
}

CCTextureAtlas* CCTextureAtlas::create(const char* file, unsigned int capacity) {
    CCTextureAtlas* atlas = new CCTextureAtlas();
    if (atlas->initWithFile(file, capacity)) {
        atlas->autorelease();
        return atlas;
    }
    delete atlas;
    return nullptr;
}

CCTextureAtlas* CCTextureAtlas::createWithTexture(CCTexture2D* texture, unsigned int capacity) {
    CCTextureAtlas* atlas = new CCTextureAtlas();
    if (atlas->initWithTexture(texture, capacity)) {
        atlas->autorelease();
        return atlas;
    }
    delete atlas;
    return nullptr;
}

bool CCTextureAtlas::initWithFile(const char* file, unsigned int capacity) {
    CCTexture2D* texture = file ? CCTextureCache::sharedTextureCache()->addImage(file) : nullptr;
    if (texture == nullptr) {
        CCLog("talvo2d: Could not open file: %s", file ? file : "");
        return false;
    }
    return initWithTexture(texture, capacity);
}

bool CCTextureAtlas::initWithTexture(CCTexture2D* texture, unsigned int capacity) {
    if (m_pQuads != nullptr || m_pIndices != nullptr) {
        CCAssert(false, "CCTextureAtlas: already initialised");
        return false;
    }
    if (capacity > kMaxQuads) {
        CCLog("talvo2d: CCTextureAtlas: capacity %u is above %u quads", capacity, kMaxQuads);
        return false;
    }
    m_uCapacity = capacity;
    m_uTotalQuads = 0;
    m_pTexture = texture;
    CC_SAFE_RETAIN(m_pTexture);
    // The quads are the package's memory (a batch may hold a great many).
    m_pQuads = static_cast<ccV3F_C4B_T2F_Quad*>(PackageMemory::callocBlock(capacity ? capacity : 1, kQuadBytes));
    m_pIndices = static_cast<GLushort*>(PackageMemory::callocBlock(capacity ? capacity * 6 : 1, sizeof(GLushort)));
    if (!m_pQuads || !m_pIndices) {
        PackageMemory::freeBlock(m_pQuads);
        PackageMemory::freeBlock(m_pIndices);
        m_pQuads = nullptr;
        m_pIndices = nullptr;
        CC_SAFE_RELEASE_NULL(m_pTexture);
        return false;
    }
    CCNotificationCenter::sharedNotificationCenter()->addObserver(
        this, callfuncO_selector(CCTextureAtlas::listenBackToForeground), kComeToForeground, nullptr);
    setupIndices();
    setupVBOandVAO();
    m_bDirty = true;
    return true;
}

void CCTextureAtlas::listenBackToForeground(CCObject*) {
    setupVBOandVAO();
    m_bDirty = true;
}

void CCTextureAtlas::setupIndices() {
    for (unsigned int i = 0; i < m_uCapacity; ++i) {
        m_pIndices[i * 6 + 0] = GLushort(i * 4 + 0);
        m_pIndices[i * 6 + 1] = GLushort(i * 4 + 1);
        m_pIndices[i * 6 + 2] = GLushort(i * 4 + 2);
        m_pIndices[i * 6 + 3] = GLushort(i * 4 + 3);
        m_pIndices[i * 6 + 4] = GLushort(i * 4 + 2);
        m_pIndices[i * 6 + 5] = GLushort(i * 4 + 1);
    }
}

void CCTextureAtlas::setupVBOandVAO() {
    if (gl().gen) {
        gl().gen(1, &m_uVAOname);
        ccGLBindVAO(m_uVAOname);
    }
    glGenBuffers(2, m_pBuffersVBO);
    glBindBuffer(GL_ARRAY_BUFFER, m_pBuffersVBO[0]);
    chargeBufferUpload(double(kQuadBytes + sizeof(GLushort) * 6) * m_uCapacity);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(kQuadBytes * m_uCapacity),  // driver: counted by chargeBufferUpload
                 m_pQuads, GL_DYNAMIC_DRAW);
    m_uFilledCapacity = m_uCapacity;
    if (m_uVAOname) pointXYZQuadAttributes();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_pBuffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,  // driver: counted by chargeBufferUpload
                 GLsizeiptr(sizeof(GLushort) * m_uCapacity * 6), m_pIndices, GL_STATIC_DRAW);
    if (m_uVAOname) ccGLBindVAO(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    CHECK_GL_ERROR_DEBUG();
}

void CCTextureAtlas::mapBuffers() {
    ccGLBindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, m_pBuffersVBO[0]);
    chargeBufferUpload(double(kQuadBytes + sizeof(GLushort) * 6) * m_uCapacity);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(kQuadBytes * m_uCapacity),  // driver: counted by chargeBufferUpload
                 m_pQuads, GL_DYNAMIC_DRAW);
    m_uFilledCapacity = m_uCapacity;
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_pBuffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,  // driver: counted by chargeBufferUpload
                 GLsizeiptr(sizeof(GLushort) * m_uCapacity * 6), m_pIndices, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    CHECK_GL_ERROR_DEBUG();
}

void CCTextureAtlas::updateQuad(ccV3F_C4B_T2F_Quad* quad, unsigned int index) {
    if (quad == nullptr || index >= m_uCapacity) {
        CCLog("talvo2d: CCTextureAtlas: updateQuadWithTexture: Invalid index");
        return;
    }
    if (index + 1 > m_uTotalQuads) m_uTotalQuads = index + 1;
    m_pQuads[index] = *quad;
    m_bDirty = true;
}

void CCTextureAtlas::insertQuad(ccV3F_C4B_T2F_Quad* quad, unsigned int index) {
    // An index beyond the counted quads would leave a gap: refused too.
    if (quad == nullptr || index >= m_uCapacity || index > m_uTotalQuads) {
        CCLog("talvo2d: CCTextureAtlas: insertQuadWithTexture: Invalid index");
        return;
    }
    if (m_uTotalQuads + 1 > m_uCapacity) {
        CCLog("talvo2d: CCTextureAtlas: invalid totalQuads");
        return;
    }
    const unsigned int remaining = m_uTotalQuads - index;
    m_uTotalQuads++;
    if (remaining > 0) std::memmove(&m_pQuads[index + 1], &m_pQuads[index], kQuadBytes * remaining);
    m_pQuads[index] = *quad;
    m_bDirty = true;
}

void CCTextureAtlas::insertQuads(ccV3F_C4B_T2F_Quad* quads, unsigned int index, unsigned int amount) {
    if (quads == nullptr || index > m_uTotalQuads || uint64_t(index) + amount > m_uCapacity ||
        uint64_t(m_uTotalQuads) + amount > m_uCapacity) {
        CCLog("talvo2d: CCTextureAtlas: insertQuadWithTexture: Invalid index + amount");
        return;
    }
    const unsigned int remaining = m_uTotalQuads - index;
    m_uTotalQuads += amount;
    if (remaining > 0) std::memmove(&m_pQuads[index + amount], &m_pQuads[index], kQuadBytes * remaining);
    std::memcpy(&m_pQuads[index], quads, kQuadBytes * amount);
    m_bDirty = true;
}

void CCTextureAtlas::insertQuadFromIndex(unsigned int oldIndex, unsigned int newIndex) {
    if (newIndex >= m_uTotalQuads || oldIndex >= m_uTotalQuads) {
        CCLog("talvo2d: CCTextureAtlas: insertQuadFromIndex:atIndex: Invalid index");
        return;
    }
    if (oldIndex == newIndex) return;
    const ccV3F_C4B_T2F_Quad saved = m_pQuads[oldIndex];
    if (oldIndex > newIndex) {
        std::memmove(&m_pQuads[newIndex + 1], &m_pQuads[newIndex], kQuadBytes * (oldIndex - newIndex));
    } else {
        std::memmove(&m_pQuads[oldIndex], &m_pQuads[oldIndex + 1], kQuadBytes * (newIndex - oldIndex));
    }
    m_pQuads[newIndex] = saved;
    m_bDirty = true;
}

void CCTextureAtlas::removeQuadAtIndex(unsigned int index) {
    if (index >= m_uTotalQuads) {
        CCLog("talvo2d: CCTextureAtlas: removeQuadAtIndex: Invalid index");
        return;
    }
    const unsigned int remaining = m_uTotalQuads - index - 1;
    if (remaining) std::memmove(&m_pQuads[index], &m_pQuads[index + 1], kQuadBytes * remaining);
    m_uTotalQuads--;
    m_bDirty = true;
}

void CCTextureAtlas::removeQuadsAtIndex(unsigned int index, unsigned int amount) {
    if (uint64_t(index) + amount > m_uTotalQuads) {
        CCLog("talvo2d: CCTextureAtlas: removeQuadAtIndex: index + amount out of bounds");
        return;
    }
    const unsigned int remaining = m_uTotalQuads - (index + amount);
    m_uTotalQuads -= amount;
    if (remaining) std::memmove(&m_pQuads[index], &m_pQuads[index + amount], kQuadBytes * remaining);
    m_bDirty = true;
}

void CCTextureAtlas::removeAllQuads() { m_uTotalQuads = 0; }

bool CCTextureAtlas::resizeCapacity(unsigned int newCapacity) {
    if (newCapacity == m_uCapacity) return true;
    if (newCapacity > kMaxQuads) {
        CCLog("talvo2d: CCTextureAtlas: capacity %u is above %u quads", newCapacity, kMaxQuads);
        return false;
    }
    const unsigned int oldCapacity = m_uCapacity;
    // A block the allocator refuses leaves the atlas its quads: the nodes
    // that drew them keep their places, and the call that wanted the room
    // is refused by its caller.
    ccV3F_C4B_T2F_Quad* tmpQuads = static_cast<ccV3F_C4B_T2F_Quad*>(
        PackageMemory::reallocBlock(m_pQuads, kQuadBytes * (newCapacity ? newCapacity : 1)));
    if (!tmpQuads) {
        CCLog("talvo2d: CCTextureAtlas: not enough memory for %u quads; it keeps its %u", newCapacity, oldCapacity);
        return false;
    }
    m_pQuads = tmpQuads;
    GLushort* tmpIndices = static_cast<GLushort*>(
        PackageMemory::reallocBlock(m_pIndices, sizeof(GLushort) * 6 * (newCapacity ? newCapacity : 1)));
    if (!tmpIndices) {
        // The quads moved to a block of the new size, the indices stayed
        // where they were: what both hold is the smaller of the two.
        m_uCapacity = oldCapacity < newCapacity ? oldCapacity : newCapacity;
        if (m_uTotalQuads > m_uCapacity) m_uTotalQuads = m_uCapacity;
        CCLog("talvo2d: CCTextureAtlas: not enough memory for %u quads; it keeps %u", newCapacity, m_uCapacity);
        setupIndices();
        mapBuffers();
        m_bDirty = true;
        return false;
    }
    m_pIndices = tmpIndices;
    m_uTotalQuads = m_uTotalQuads < newCapacity ? m_uTotalQuads : newCapacity;
    m_uCapacity = newCapacity;
    if (newCapacity > oldCapacity) {
        std::memset(m_pQuads + oldCapacity, 0, kQuadBytes * (newCapacity - oldCapacity));
        std::memset(m_pIndices + oldCapacity * 6, 0, sizeof(GLushort) * 6 * (newCapacity - oldCapacity));
    }
    setupIndices();
    mapBuffers();
    m_bDirty = true;
    return true;
}

void CCTextureAtlas::increaseTotalQuadsWith(unsigned int amount) {
    // The count never passes the capacity: draws read that many quads.
    if (uint64_t(m_uTotalQuads) + amount > m_uCapacity) {
        CCLog("talvo2d: CCTextureAtlas: increaseTotalQuadsWith: beyond the capacity");
        return;
    }
    m_uTotalQuads += amount;
}

void CCTextureAtlas::moveQuadsFromIndex(unsigned int oldIndex, unsigned int amount, unsigned int newIndex) {
    if (uint64_t(newIndex) + amount > m_uTotalQuads || uint64_t(oldIndex) + amount > m_uTotalQuads ||
        oldIndex >= m_uTotalQuads) {
        CCLog("talvo2d: CCTextureAtlas: insertQuadFromIndex:atIndex: Invalid index");
        return;
    }
    if (oldIndex == newIndex || amount == 0) return;
    ccV3F_C4B_T2F_Quad* tmp = static_cast<ccV3F_C4B_T2F_Quad*>(std::malloc(kQuadBytes * amount));
    if (!tmp) return;
    std::memcpy(tmp, &m_pQuads[oldIndex], kQuadBytes * amount);
    if (newIndex < oldIndex) {
        std::memmove(&m_pQuads[newIndex + amount], &m_pQuads[newIndex], kQuadBytes * (oldIndex - newIndex));
    } else {
        std::memmove(&m_pQuads[oldIndex], &m_pQuads[oldIndex + amount], kQuadBytes * (newIndex - oldIndex));
    }
    std::memcpy(&m_pQuads[newIndex], tmp, kQuadBytes * amount);
    std::free(tmp);
    m_bDirty = true;
}

void CCTextureAtlas::moveQuadsFromIndex(unsigned int index, unsigned int newIndex) {
    if (index > m_uTotalQuads || uint64_t(newIndex) + (m_uTotalQuads - index) > m_uCapacity) {
        CCLog("talvo2d: CCTextureAtlas: moveQuadsFromIndex move is out of bounds");
        return;
    }
    if (index == m_uTotalQuads) return;  // nothing to move; an atlas without init has no quads
    std::memmove(m_pQuads + newIndex, m_pQuads + index, kQuadBytes * (m_uTotalQuads - index));
}

void CCTextureAtlas::fillWithEmptyQuadsFromIndex(unsigned int index, unsigned int amount) {
    if (uint64_t(index) + amount > m_uCapacity) {
        CCLog("talvo2d: CCTextureAtlas: fillWithEmptyQuadsFromIndex: beyond the capacity");
        return;
    }
    // An atlas made without init has no quads at all.
    if (amount == 0) return;
    std::memset(&m_pQuads[index], 0, kQuadBytes * amount);
}

void CCTextureAtlas::drawQuads() { drawNumberOfQuads(m_uTotalQuads, 0); }

void CCTextureAtlas::drawNumberOfQuads(unsigned int n) { drawNumberOfQuads(n, 0); }

void CCTextureAtlas::drawNumberOfQuads(unsigned int n, unsigned int start) {
    if (n == 0) return;
    // Never past the quads the arrays hold.
    if (uint64_t(start) + n > m_uCapacity) {
        CCLog("talvo2d: CCTextureAtlas: drawNumberOfQuads beyond the capacity");
        return;
    }
    // An atlas made without init (and only resized since) has no buffers:
    // GL would read the indices from address zero.
    if (!m_uVAOname && !m_pBuffersVBO[1]) {
        CCLog("talvo2d: CCTextureAtlas: drawNumberOfQuads: the atlas was never initialised");
        return;
    }
    ccGLBindTexture2D(m_pTexture ? m_pTexture->getName() : 0);
    // The refill always covers every counted quad (and at least the ones
    // drawn), so a later larger draw never reads past the storage.
    unsigned int fill = start + n > m_uTotalQuads ? start + n : m_uTotalQuads;
    if (m_bDirty || fill > m_uFilledCapacity) {
        // The refill is an upload of its bytes (four to a texel, as a
        // texture's), counted before it is queued; once the budget is spent
        // nothing is refilled and nothing drawn.
        if (!texelsMayQueue(double(kQuadBytes) * fill / 4)) return;
        glBindBuffer(GL_ARRAY_BUFFER, m_pBuffersVBO[0]);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(kQuadBytes * fill), nullptr,  // driver: counted by texelsMayQueue
                     GL_DYNAMIC_DRAW);
        if (glGetError() == GL_OUT_OF_MEMORY) {
            // The driver found no memory for the quads: the buffer has no
            // storage, and a draw from it would read none. Nothing is drawn;
            // the next draw asks again.
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            m_uFilledCapacity = 0;
            CCLog("talvo2d: CCTextureAtlas: the GL driver has no memory for %u quads; they are not drawn", fill);
            return;
        }
        void* buf = gl().map ? gl().map(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES) : nullptr;
        if (buf) {
            std::memcpy(buf, m_pQuads, kQuadBytes * fill);
            gl().unmap(GL_ARRAY_BUFFER);
        } else {
            glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(kQuadBytes * fill),  // driver: counted by texelsMayQueue
                            m_pQuads);
        }
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        m_uFilledCapacity = fill;
        m_bDirty = false;
    }
    if (m_uVAOname) {
        ccGLBindVAO(m_uVAOname);
    } else {
        ccGLBindVAO(0);
        glBindBuffer(GL_ARRAY_BUFFER, m_pBuffersVBO[0]);
        pointXYZQuadAttributes();
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_pBuffersVBO[1]);
    }
    // The quads drawn in one call (a batch node's, a particle batch's)
    // count against the budget that runs before they are queued, as a
    // sprite's pixels do: many screens of them are queued in pieces with a
    // look between, and none once the budget is spent.
    for (unsigned int done = 0; done < n;) {
        const unsigned int piece = quadsFitting(m_pQuads + start + done, n - done);
        if (piece == 0) break;
        glDrawElements(GL_TRIANGLES, GLsizei(piece * 6), GL_UNSIGNED_SHORT,  // driver: counted by quadsFitting
                       reinterpret_cast<GLvoid*>(size_t(start + done) * 6 * sizeof(m_pIndices[0])));
        done += piece;
    }
    if (!m_uVAOname) {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    CC_INCREMENT_GL_DRAWS(1);
    CHECK_GL_ERROR_DEBUG();
}

void CCTextureAtlas::heldObjects(CCHeldObjects& held)
{
    CCObject::heldObjects(held);
    held.kept(m_pTexture);
}

NS_CC_END
