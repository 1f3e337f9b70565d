#include "sprite_nodes/SpriteDrawQueue.h"

#include <cstddef>
#include <vector>

#include "ccMacros.h"
#include "kmath/GL/kmGL.h"
#include "shaders/CCGLProgram.h"
#include "shaders/ccGLStateCache.h"
#include "support/DrawingQueued.h"
#include "support/FrameBudget.h"

NS_CC_BEGIN

unsigned int g_uSpriteQuadsWaiting = 0;

namespace SpriteDrawQueue {

namespace {

// One corner in clip space, as the vertex shader would have made it.
struct ClipVertex {
    GLfloat position[4];
    ccColor4B colors;
    ccTex2F texCoords;
};

// Sixteen-bit indices reach 65,536 corners: 16,384 quads per draw.
constexpr unsigned int kMaxQuadsPerDraw = 16384;

int s_visitDepth = 0;
CCGLProgram* s_spriteProgram = nullptr;
std::vector<ClipVertex> s_vertices;
std::vector<GLushort> s_indices;
GLuint s_texture = 0;
ccBlendFunc s_blend = {0, 0};
Counts s_counts = {0, 0};

// A sprite draws its quad as a four-corner strip (tl, bl, tr, br). The
// queue draws one long strip in which quads are joined by two repeated
// corners; the joins make triangles of no area, and each quad starts at
// an even place in the strip, so that its two triangles keep the corners
// and their order that the sprite's own strip gives them.
void growIndices(unsigned int quads)
{
    const size_t needed = size_t(quads) * 6;
    if (s_indices.size() >= needed) return;
    size_t have = s_indices.size() / 6;
    s_indices.reserve(needed);
    for (size_t q = have; q < quads; ++q) {
        const GLushort first = GLushort(q * 4);
        if (q == 0) {
            s_indices.push_back(0);
            s_indices.push_back(0);
        } else {
            s_indices.push_back(GLushort(first - 1));
            s_indices.push_back(first);
        }
        for (GLushort k = 0; k < 4; ++k) s_indices.push_back(GLushort(first + k));
    }
}

// The column-major matrix times (x, y, z, 1), summed in the order the
// shader's product is written.
inline void toClip(const kmMat4& m, const ccVertex3F& v, GLfloat out[4])
{
    const float* a = m.mat;
    for (int r = 0; r < 4; ++r) {
        out[r] = a[r] * v.x + a[4 + r] * v.y + a[8 + r] * v.z + a[12 + r];
    }
}

}  // namespace

bool take(const ccV3F_C4B_T2F_Quad& quad, GLuint texture, CCGLProgram* program, const ccBlendFunc& blend)
{
    if (s_visitDepth == 0 || program == nullptr || program != s_spriteProgram) return false;
    kmMat4 projection, modelView, mvp;
    kmGLGetMatrix(KM_GL_PROJECTION, &projection);
    kmGLGetMatrix(KM_GL_MODELVIEW, &modelView);
    kmMat4Multiply(&mvp, &projection, &modelView);

    ClipVertex made[4];
    const ccV3F_C4B_T2F* corners[4] = {&quad.tl, &quad.bl, &quad.tr, &quad.br};
    for (int k = 0; k < 4; ++k) {
        toClip(mvp, corners[k]->vertices, made[k].position);
        made[k].colors = corners[k]->colors;
        made[k].texCoords = corners[k]->texCoords;
    }
    // What the driver's threads will fill counts against the budget that
    // runs before it is queued: once many screens of it are, what waits is
    // drawn and waited for, and once the budget is spent the quad is
    // dropped (taken, so that the sprite does not draw it by itself).
    if (!drawingStepLeft(clipQuadScreens(made[0].position, made[1].position, made[2].position, made[3].position))) {
        drainIfWaiting();
        if (!drawingLook()) return true;
    }
    if (g_uSpriteQuadsWaiting != 0 &&
        (texture != s_texture || blend.src != s_blend.src || blend.dst != s_blend.dst ||
         g_uSpriteQuadsWaiting == kMaxQuadsPerDraw)) {
        drain();
    }
    if (g_uSpriteQuadsWaiting == 0) {
        s_texture = texture;
        s_blend = blend;
        s_vertices.clear();
    }
    s_vertices.insert(s_vertices.end(), made, made + 4);
    ++g_uSpriteQuadsWaiting;
    ++s_counts.quads;
    return true;
}

void drain()
{
    const unsigned int quads = g_uSpriteQuadsWaiting;
    if (quads == 0) return;
    // Nothing waits from here on: the state calls below do not come back.
    g_uSpriteQuadsWaiting = 0;
    CCGLProgram* program = s_spriteProgram;
    if (program == nullptr) return;

    program->use();
    static GLfloat identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    program->setUniformLocationWithMatrix4fv(program->getUniformLocation(kCCUniformMVPMatrix), identity, 1);
    ccGLBlendFunc(s_blend.src, s_blend.dst);
    // Bound for certain: a binding made around the cache since the quads
    // were taken would otherwise stand.
    ccGLResetTextureStateCache();
    ccGLBindTexture2D(s_texture);
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_PosColorTex);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);

    const GLsizei stride = sizeof(ClipVertex);
    const char* base = reinterpret_cast<const char*>(s_vertices.data());
    glVertexAttribPointer(kCCVertexAttrib_Position, 4, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(ClipVertex, position));
    glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(ClipVertex, texCoords));
    glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          base + offsetof(ClipVertex, colors));
    growIndices(quads);
    // The first quad's strip starts two places in, after the two leading
    // places that later quads use for their joins.
    glDrawElements(GL_TRIANGLE_STRIP, GLsizei(quads * 6 - 2), GL_UNSIGNED_SHORT,  // driver: each quad counted in take()
                   s_indices.data() + 2);
    CHECK_GL_ERROR_DEBUG();
    ++s_counts.draws;
    s_vertices.clear();
}

void setSpriteProgram(CCGLProgram* program)
{
    if (program == s_spriteProgram) return;
    drainIfWaiting();
    CC_SAFE_RETAIN(program);
    CC_SAFE_RELEASE(s_spriteProgram);
    s_spriteProgram = program;
}

VisitScope::VisitScope()
{
    ++s_visitDepth;
}

VisitScope::~VisitScope()
{
    if (--s_visitDepth == 0) drainIfWaiting();
}

Counts counts()
{
    return s_counts;
}

}  // namespace SpriteDrawQueue

NS_CC_END
