/*
 * Captures a node's drawing in a texture and draws that texture back over a mesh whose points can
 * be moved. For each frame beforeDraw saves the projection and viewport, sets a flat 2D projection
 * and redirects drawing into the texture; after the node has drawn, afterDraw returns to the old
 * target, applies the node's camera, blits the mesh and restores what was saved. The base class
 * owns the texture, the grabber and the size checks. CCGrid3D adds a mesh whose neighbouring cells
 * share corners, CCTiledGrid3D one whose cells have four corners each and can move apart. The mesh
 * arrays are laid out by calculateVertexPoints, and a changed grid size has no effect on them
 * until it runs again.
 */
#include "effects/CCGrid.h"

#include "CCCamera.h"
#include "actions/ActionCopy.h"
#include "base_nodes/CCNode.h"
#include "ccMacros.h"
#include "effects/CCGrabber.h"
#include "kmath/GL/kmGL.h"
#include "kmath/kmMat4.h"
#include "platform/CCCommon.h"
#include "shaders/CCGLProgram.h"
#include "shaders/CCShaderCache.h"
#include "shaders/ccGLStateCache.h"
#include "sprite_nodes/SpriteDrawQueue.h"
#include "support/InputCheck.h"
#include "support/ccUtils.h"
#include "textures/CCTexture2D.h"
#include "support/DrawingQueued.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

NS_CC_BEGIN

namespace {

// A grid's triangles, counted each by its own corners before they are
// queued: a script can lay every tile over the whole screen, so a draw
// whose count passes the step is queued in pieces with a look between;
// nothing more once the budget is spent.
void drawCountedTriangles(const void* vertices, const GLushort* indices, unsigned int triangles) {
    unsigned int done = 0;
    while (done < triangles) {
        // Answers how many triangles, counted from done, may be queued now. Zero means the budget
        // is spent, and the rest of the mesh stays undrawn for this call.
        const unsigned int piece = trianglesFitting(vertices, 3 * sizeof(GLfloat), 3, indices, done, triangles - done);
        if (piece == 0) return;
        // Three indices make a triangle, so after 100 triangles the next piece starts at index
        // 300.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(piece * 3), GL_UNSIGNED_SHORT,  // driver: counted by trianglesFitting
                       indices + size_t(done) * 3);
        CC_INCREMENT_GL_DRAWS(1);
        done += piece;
    }
}

// Accepts 1 and 12; turns away 0, 2.5, NaN and infinity. Sizes that pass convert to unsigned int
// without loss.
bool isWholeAtLeastOne(float value) { return std::isfinite(value) && value >= 1 && std::floor(value) == value; }

// The answer of initWithSize is handed on, so a refused size or a failed framebuffer counts as a
// failed creation. The object is fully constructed by then, which lets the base initWithSize reach
// the subclass's own calculateVertexPoints.
template <class Grid>
Grid* createGrid(const CCSize& gridSize) {
    return createChecked<Grid>([&](Grid* grid) { return grid->initWithSize(gridSize); });
}

template <class Grid>
Grid* createGrid(const CCSize& gridSize, CCTexture2D* texture, bool flipped) {
    return createChecked<Grid>([&](Grid* grid) { return grid->initWithSize(gridSize, texture, flipped); });
}

}  // namespace

// ------------------------------------------------------------------ base

bool CCGridBase::isGridSizeAllowed(const CCSize& gridSize, bool tiled, const char* who) {
    if (!isWholeAtLeastOne(gridSize.width) || !isWholeAtLeastOne(gridSize.height)) {
        refuseInputFormat("%s: the grid size %g x %g is not made of whole numbers from 1 up; refused", who,
                          static_cast<double>(gridSize.width), static_cast<double>(gridSize.height));
        return false;
    }
    // Worked out in double, so the products below stay exact where float could round them.
    const double w = gridSize.width;
    const double h = gridSize.height;
    // A tiled grid is limited by cells, a shared mesh by corners: 10 x 20 counts as 200 tiles, or
    // as 11 * 21 = 231 vertices. The limits must keep vertex numbers within the GLushort indices
    // of the meshes; at four vertices a tile, 16384 tiles already use all 65536 values.
    if (tiled ? w * h > kMaxGridTiles : (w + 1) * (h + 1) > kMaxGridVertices) {
        refuseInputFormat("%s: a grid of %g x %g cells needs more than %u %s; refused", who, w, h,
                          tiled ? kMaxGridTiles : kMaxGridVertices, tiled ? "tiles" : "vertices");
        return false;
    }
    return true;
}

CCGridBase* CCGridBase::create(const CCSize& gridSize) { return createGrid<CCGridBase>(gridSize); }

CCGridBase* CCGridBase::create(const CCSize& gridSize, CCTexture2D* texture, bool flipped) {
    return createGrid<CCGridBase>(gridSize, texture, flipped);
}

CCGridBase::CCGridBase()
    : m_bActive(false)
    , m_nReuseGrid(0)
    , m_pTexture(nullptr)
    , m_pGrabber(nullptr)
    , m_bIsTextureFlipped(false)
    , m_pShaderProgram(nullptr)
    , m_uMeshColumns(0)
    , m_uMeshRows(0) {
    kmMat4Identity(&m_savedProjection);
    std::memset(m_savedViewport, 0, sizeof m_savedViewport);
    // Nothing is saved yet, so an afterDraw that comes without a beforeDraw leaves the projection
    // and viewport alone.
    m_bSaved = false;
}

// The texture and the grabber are counted references. The shader program is borrowed from the
// cache without a retain and must not be released here.
CCGridBase::~CCGridBase() {
    CC_SAFE_RELEASE(m_pTexture);
    CC_SAFE_RELEASE(m_pGrabber);
}

bool CCGridBase::initWithSize(const CCSize& gridSize) {
    // Checked before the window-sized texture is made.
    if (!isGridSizeAllowed(gridSize, isTiled(), "CCGrid")) return false;
    CCDirector* director = CCDirector::sharedDirector();
    CCSize s = director->getWinSizeInPixels();
    // The sides are rounded up to powers of two, so a window of 960 x 640 pixels gets a 1024 x
    // 1024 texture with the picture in part of it. The real size is passed along as the content
    // size.
    unsigned long potWide = ccNextPOT(static_cast<unsigned long>(s.width));
    unsigned long potHigh = ccNextPOT(static_cast<unsigned long>(s.height));
    // Checked before the multiplication below: at the cap the buffer is 16384 * 16384 * 4 bytes,
    // which is 1 GiB.
    if (potWide == 0 || potHigh == 0 || potWide > 16384 || potHigh > 16384) {
        CCLog("talvo2d: CCGrid: error creating texture");
        return false;
    }
    // Four bytes a pixel for RGBA8888, zeroed so that the texture starts out transparent.
    void* data = std::calloc(potWide * potHigh, 4);
    if (!data) {
        CCLog("talvo2d: CCGrid: not enough memory.");
        return false;
    }
    CCTexture2D* texture = new (std::nothrow) CCTexture2D();
    if (!texture) {
        std::free(data);
        CCLog("talvo2d: CCGrid: error creating texture");
        return false;
    }
    texture->initWithData(data, kCCTexture2DPixelFormat_RGBA8888, static_cast<unsigned int>(potWide),
                          static_cast<unsigned int>(potHigh), s);
    std::free(data);
    bool ok = initWithSize(gridSize, texture, false);
    // The call above takes its own reference when it accepts the texture. Dropping ours in either
    // case leaves the grid as the owner, or frees the texture when the call refused before
    // retaining it.
    texture->release();
    return ok;
}

bool CCGridBase::initWithSize(const CCSize& gridSize, CCTexture2D* pTexture, bool bFlipped) {
    if (!pTexture) {
        refuseInput("CCGrid: no texture to draw into; refused");
        return false;
    }
    // Repeated here because create with a texture comes in directly, without passing the other
    // initWithSize.
    if (!isGridSizeAllowed(gridSize, isTiled(), "CCGrid")) return false;
    m_bActive = false;
    m_nReuseGrid = 0;
    m_sGridSize = gridSize;

    // Retained before the old one is released, so that passing the texture the grid already holds
    // does not destroy it in between.
    pTexture->retain();
    CC_SAFE_RELEASE(m_pTexture);
    m_pTexture = pTexture;
    m_bIsTextureFlipped = bFlipped;

    CCSize texSize = m_pTexture->getContentSize();
    // The size of one cell: a content width of 480 with 12 columns gives steps of 40.
    m_obStep.x = texSize.width / m_sGridSize.width;
    m_obStep.y = texSize.height / m_sGridSize.height;

    CC_SAFE_RELEASE(m_pGrabber);
    m_pGrabber = new CCGrabber();
    // On failure the texture and the grabber stay held and the destructor releases them. The mesh
    // is not built, so a grid that fails its first init has nothing to blit.
    if (!m_pGrabber->grab(m_pTexture)) return false;

    m_pShaderProgram = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTexture);
    // Has to come last, as the mesh is computed from the texture, the step, the grid size and the
    // flip flag set above.
    calculateVertexPoints();
    return true;
}

// Stores the wish and nothing more. The arrays and the mesh counts keep their old size until the
// mesh is rebuilt, so the two go on matching each other.
void CCGridBase::setGridSize(const CCSize& gridSize) {
    if (!isGridSizeAllowed(gridSize, isTiled(), "CCGridBase::setGridSize")) return;
    m_sGridSize = gridSize;
}

// Belongs between freeing the old arrays and allocating the new ones, so that the counts describe
// the arrays that exist. The casts lose nothing, since the size was checked to be whole.
void CCGridBase::adoptMeshSize() {
    m_uMeshColumns = static_cast<unsigned int>(m_sGridSize.width);
    m_uMeshRows = static_cast<unsigned int>(m_sGridSize.height);
}

// Switching on touches no matrices, as beforeDraw sets them for each frame. Switching off hands
// the director its own current projection to set again.
void CCGridBase::setActive(bool bActive) {
    m_bActive = bActive;
    if (!bActive) {
        CCDirector* director = CCDirector::sharedDirector();
        director->setProjection(director->getProjection());
    }
}

// Flipping changes texture coordinates alone, yet the whole mesh is rebuilt, so any moved vertices
// go back to the flat layout. Setting the value it already has keeps the mesh as it is.
void CCGridBase::setTextureFlipped(bool bFlipped) {
    if (m_bIsTextureFlipped != bFlipped) {
        m_bIsTextureFlipped = bFlipped;
        calculateVertexPoints();
    }
}

void CCGridBase::set2DProjection() {
    CCSize size = CCDirector::sharedDirector()->getWinSizeInPixels();
    // The window's size in pixels, which a script's content scale can make
    // many times the screen's: counted by it.
    setDrawingViewport(0, 0, static_cast<GLsizei>(size.width), static_cast<GLsizei>(size.height));
    // One unit becomes one pixel with the origin at the bottom left: a 960 x 640 window runs from
    // 0 to 960 and from 0 to 640. The modelview matrix on top of the stack is overwritten too and
    // beforeDraw does not save it, so a caller that still needs it must have pushed it.
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLLoadIdentity();
    kmMat4 orthoMatrix;
    kmMat4OrthographicProjection(&orthoMatrix, 0, size.width, 0, size.height, -1, 1);
    kmGLMultMatrix(&orthoMatrix);
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLLoadIdentity();
    ccSetProjectionMatrixDirty();
}

void CCGridBase::beforeDraw(void) {
    // The viewport and the target change below: what waits draws first.
    SpriteDrawQueue::drainIfWaiting();
    // Saved before set2DProjection overwrites both. Each beforeDraw needs its afterDraw, since
    // there is room for one saved state and a second call would replace it.
    kmGLGetMatrix(KM_GL_PROJECTION, &m_savedProjection);
    glGetIntegerv(GL_VIEWPORT, m_savedViewport);
    m_bSaved = true;
    set2DProjection();
    if (m_pGrabber) m_pGrabber->beforeRender(m_pTexture);
}

void CCGridBase::afterDraw(CCNode* pTarget) {
    SpriteDrawQueue::drainIfWaiting();
    // The old target comes back first, so the blit below lands there and not in the texture it
    // reads from.
    if (m_pGrabber) m_pGrabber->afterRender(m_pTexture);
    if (!pTarget) {
        refuseInput("CCGridBase::afterDraw: no target node; refused");
        // Even without a node the projection is put back, or whatever draws next would inherit the
        // grid's own.
        restoreProjection();
        return;
    }
    // The node skips its camera while the grid is active: it is applied
    // here, around the anchor point, to the drawn texture instead.
    // Asked once; an override of getCamera may answer nil.
    CCCamera* camera = pTarget->getCamera();  // override: asked once, nil skipped
    if (camera && camera->isDirty()) {
        const CCPoint& offset = pTarget->getAnchorPointInPoints();
        // Moving to the anchor point, applying the camera and moving back makes the camera turn
        // about the anchor and not about the corner of the node.
        kmGLTranslatef(offset.x, offset.y, 0);
        camera->locate();
        kmGLTranslatef(-offset.x, -offset.y, 0);
    }
    if (m_pTexture) ccGLBindTexture2D(m_pTexture->getName());
    // Drawn while the 2D projection is still in force, because the mesh is laid out for it; the
    // saved projection returns afterwards.
    blit();
    restoreProjection();
}

void CCGridBase::restoreProjection() {
    // A grid switched on while its node was drawing ends without having
    // begun: there is nothing of its own to undo.
    if (!m_bSaved) return;
    // Cleared so that one beforeDraw is undone once; a second call finds nothing to restore.
    m_bSaved = false;
    setDrawingViewport(m_savedViewport[0], m_savedViewport[1], m_savedViewport[2], m_savedViewport[3]);
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLLoadMatrix(&m_savedProjection);
    kmGLMatrixMode(KM_GL_MODELVIEW);
    ccSetProjectionMatrixDirty();
}

// The base has no mesh: a plain CCGridBase captures its node but puts nothing back on the screen.
// This body and the two below are empty, not pure, so that create can still make one.
void CCGridBase::blit(void) {}

void CCGridBase::reuse(void) {}

void CCGridBase::calculateVertexPoints(void) {}

// The limits are exclusive. Corner lookups pass one more than the number of cells, tile lookups
// the number itself: in a grid 10 cells wide, x = 10 names a corner but no tile. A position that
// passes converts to unsigned int exactly.
bool CCGridBase::checkPosition(const CCPoint& pos, unsigned int columns, unsigned int rows, const char* who) {
    if (!std::isfinite(pos.x) || !std::isfinite(pos.y) || pos.x < 0 || pos.y < 0 || std::floor(pos.x) != pos.x ||
        std::floor(pos.y) != pos.y) {
        refuseInputFormat("%s: Numbers must be integers (%g, %g); refused", who, static_cast<double>(pos.x),
                          static_cast<double>(pos.y));
        return false;
    }
    if (pos.x >= columns || pos.y >= rows) {
        refuseInputFormat("%s: (%g, %g) is outside the grid; refused", who, static_cast<double>(pos.x),
                          static_cast<double>(pos.y));
        return false;
    }
    return true;
}

// -------------------------------------------------------------- Grid3D

CCGrid3D* CCGrid3D::create(const CCSize& gridSize) { return createGrid<CCGrid3D>(gridSize); }

CCGrid3D* CCGrid3D::create(const CCSize& gridSize, CCTexture2D* pTexture, bool bFlipped) {
    return createGrid<CCGrid3D>(gridSize, pTexture, bFlipped);
}

CCGrid3D::CCGrid3D()
    : m_pTexCoordinates(nullptr), m_pVertices(nullptr), m_pOriginalVertices(nullptr), m_pIndices(nullptr) {}

CCGrid3D::~CCGrid3D() { freeArrays(); }

// Counts and pointers are cleared together, so no size outlives its arrays. The nulls let this run
// again from the destructor and make the accessors and blit see that there is no mesh.
void CCGrid3D::freeArrays() {
    m_uMeshColumns = 0;
    m_uMeshRows = 0;
    std::free(m_pTexCoordinates);
    std::free(m_pVertices);
    std::free(m_pOriginalVertices);
    std::free(m_pIndices);
    m_pTexCoordinates = nullptr;
    m_pVertices = nullptr;
    m_pOriginalVertices = nullptr;
    m_pIndices = nullptr;
}

void CCGrid3D::calculateVertexPoints(void) {
    freeArrays();
    if (!m_pTexture) return;
    // Texture coordinates are fractions of the full texture, not of the picture in it: a picture
    // 640 high in a texture of 1024 ends at 640 / 1024 = 0.625.
    const float width = static_cast<float>(m_pTexture->getPixelsWide());
    const float height = static_cast<float>(m_pTexture->getPixelsHigh());
    const float imageH = m_pTexture->getContentSizeInPixels().height;
    adoptMeshSize();
    const unsigned int W = columns();
    const unsigned int H = rows();
    // Neighbouring cells share corners, so 10 x 20 cells need 11 * 21 = 231 vertices, and 10 * 20
    // * 6 = 1200 indices for two triangles a cell.
    const size_t vertexCount = size_t(W + 1) * (H + 1);

    m_pVertices = static_cast<ccVertex3F*>(std::calloc(vertexCount, sizeof(ccVertex3F)));
    m_pOriginalVertices = static_cast<ccVertex3F*>(std::calloc(vertexCount, sizeof(ccVertex3F)));
    m_pTexCoordinates = static_cast<GLfloat*>(std::calloc(vertexCount * 2, sizeof(GLfloat)));
    m_pIndices = static_cast<GLushort*>(std::calloc(size_t(W) * H * 6, sizeof(GLushort)));
    // The four arrays exist together or not at all, which is why other methods can test one
    // pointer before using several.
    if (!m_pVertices || !m_pOriginalVertices || !m_pTexCoordinates || !m_pIndices) {
        CCLog("talvo2d: CCGrid: not enough memory.");
        freeArrays();
        return;
    }

    for (unsigned int x = 0; x < W; ++x) {
        for (unsigned int y = 0; y < H; ++y) {
            // Cells take their index slots row by row, while vertices are numbered column by
            // column below. The two orders are independent; the vertex order is the one lookups by
            // position rely on.
            const unsigned int idx = y * W + x;
            const float x1 = x * m_obStep.x;
            const float x2 = x1 + m_obStep.x;
            const float y1 = y * m_obStep.y;
            const float y2 = y1 + m_obStep.y;

            // With 20 rows a column holds 21 vertices, so cell (2, 3) has a = 2 * 21 + 3 = 45, b =
            // 66, c = 67 and d = 46.
            const GLushort a = static_cast<GLushort>(x * (H + 1) + y);
            const GLushort b = static_cast<GLushort>((x + 1) * (H + 1) + y);
            const GLushort c = static_cast<GLushort>((x + 1) * (H + 1) + (y + 1));
            const GLushort d = static_cast<GLushort>(x * (H + 1) + (y + 1));

            // The two triangles share the diagonal from b to d; for that cell they are 45, 66, 46
            // and 66, 67, 46.
            const GLushort tempidx[6] = {a, b, d, b, c, d};
            std::memcpy(&m_pIndices[6 * idx], tempidx, sizeof tempidx);

            // Must list the corners in the same order as l1 below: bottom left, bottom right, top
            // right, top left. Inner corners are written again by each cell that touches them.
            const GLushort corner[4] = {a, b, c, d};
            const ccVertex3F e = {x1, y1, 0};
            const ccVertex3F f = {x2, y1, 0};
            const ccVertex3F g = {x2, y2, 0};
            const ccVertex3F h = {x1, y2, 0};
            const ccVertex3F l1[4] = {e, f, g, h};
            for (int i = 0; i < 4; ++i) {
                m_pVertices[corner[i]] = l1[i];
                GLfloat* tex = &m_pTexCoordinates[corner[i] * 2];
                tex[0] = l1[i].x / width;
                // A flipped picture is measured down from its own height, not from the texture's,
                // so the unused rows above it are not sampled. In the 640 in 1024 case y = 0 reads
                // 0.625 and y = 640 reads 0.
                tex[1] = m_bIsTextureFlipped ? (imageH - l1[i].y) / height : l1[i].y / height;
            }
        }
    }
    // The second copy is the shape at rest. Setters leave it alone, so a moved vertex can be
    // worked out from its original place each time without errors piling up.
    std::memcpy(m_pOriginalVertices, m_pVertices, vertexCount * sizeof(ccVertex3F));
}

// Without a mesh, or for a refused position, the answer is (0, 0, 0), which a caller cannot tell
// from a real corner at the origin.
ccVertex3F CCGrid3D::vertex(const CCPoint& pos) {
    ccVertex3F none = {0, 0, 0};
    if (!m_pVertices || !checkPosition(pos, columns() + 1, rows() + 1, "CCGrid3D::vertex")) return none;
    return *vertexAt(static_cast<unsigned int>(pos.x), static_cast<unsigned int>(pos.y));
}

ccVertex3F CCGrid3D::originalVertex(const CCPoint& pos) {
    ccVertex3F none = {0, 0, 0};
    if (!m_pOriginalVertices || !checkPosition(pos, columns() + 1, rows() + 1, "CCGrid3D::originalVertex")) {
        return none;
    }
    return originalVertexAt(static_cast<unsigned int>(pos.x), static_cast<unsigned int>(pos.y));
}

void CCGrid3D::setVertex(const CCPoint& pos, const ccVertex3F& vertex) {
    if (!m_pVertices || !checkPosition(pos, columns() + 1, rows() + 1, "CCGrid3D::setVertex")) return;
    *vertexAt(static_cast<unsigned int>(pos.x), static_cast<unsigned int>(pos.y)) = vertex;
}

void CCGrid3D::blit(void) {
    if (!m_pVertices || !m_pShaderProgram) return;
    const unsigned int n = columns() * rows();
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_Position | kCCVertexAttribFlag_TexCoords);
    m_pShaderProgram->use();
    m_pShaderProgram->setUniformsForBuiltins();
    // The arrays are client memory read at draw time, so a vertex changed by setVertex shows at
    // the next blit with no upload step.
    glVertexAttribPointer(kCCVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, 0, m_pVertices);
    glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 0, m_pTexCoordinates);
    // Two triangles a cell: 10 x 20 cells give 400.
    drawCountedTriangles(m_pVertices, m_pIndices, n * 2);
}

// Makes the current, possibly moved, shape the new shape at rest, so a following effect starts
// from it. Each call uses up one of the requested reuses; without a mesh the count is left as it
// is.
void CCGrid3D::reuse(void) {
    if (m_nReuseGrid > 0 && m_pVertices) {
        std::memcpy(m_pOriginalVertices, m_pVertices, size_t(columns() + 1) * (rows() + 1) * sizeof(ccVertex3F));
        --m_nReuseGrid;
    }
}

// -------------------------------------------------------- TiledGrid3D

CCTiledGrid3D* CCTiledGrid3D::create(const CCSize& gridSize) { return createGrid<CCTiledGrid3D>(gridSize); }

CCTiledGrid3D* CCTiledGrid3D::create(const CCSize& gridSize, CCTexture2D* pTexture, bool bFlipped) {
    return createGrid<CCTiledGrid3D>(gridSize, pTexture, bFlipped);
}

CCTiledGrid3D::CCTiledGrid3D()
    : m_pTexCoordinates(nullptr), m_pVertices(nullptr), m_pOriginalVertices(nullptr), m_pIndices(nullptr) {}

CCTiledGrid3D::~CCTiledGrid3D() { freeArrays(); }

// Keeps the same rule as in CCGrid3D: the counts go to zero with the arrays, and a second call
// does nothing harmful.
void CCTiledGrid3D::freeArrays() {
    m_uMeshColumns = 0;
    m_uMeshRows = 0;
    std::free(m_pTexCoordinates);
    std::free(m_pVertices);
    std::free(m_pOriginalVertices);
    std::free(m_pIndices);
    m_pTexCoordinates = nullptr;
    m_pVertices = nullptr;
    m_pOriginalVertices = nullptr;
    m_pIndices = nullptr;
}

unsigned int CCTiledGrid3D::tileCount() const { return columns() * rows(); }

void CCTiledGrid3D::calculateVertexPoints(void) {
    freeArrays();
    if (!m_pTexture) return;
    const float width = static_cast<float>(m_pTexture->getPixelsWide());
    const float height = static_cast<float>(m_pTexture->getPixelsHigh());
    const float imageH = m_pTexture->getContentSizeInPixels().height;
    adoptMeshSize();
    // Tiles share no corners: 10 x 20 cells make 200 quads with 800 vertices, 1600 texture floats
    // and 1200 indices.
    const unsigned int numQuads = tileCount();

    m_pVertices = static_cast<ccQuad3*>(std::calloc(numQuads, sizeof(ccQuad3)));
    m_pOriginalVertices = static_cast<ccQuad3*>(std::calloc(numQuads, sizeof(ccQuad3)));
    m_pTexCoordinates = static_cast<GLfloat*>(std::calloc(size_t(numQuads) * 8, sizeof(GLfloat)));
    m_pIndices = static_cast<GLushort*>(std::calloc(size_t(numQuads) * 6, sizeof(GLushort)));
    if (!m_pVertices || !m_pOriginalVertices || !m_pTexCoordinates || !m_pIndices) {
        CCLog("talvo2d: CCGrid: not enough memory.");
        freeArrays();
        return;
    }

    GLfloat* tex = m_pTexCoordinates;
    unsigned int k = 0;
    for (unsigned int x = 0; x < columns(); ++x) {
        // k runs up each column before moving to the next, so tile (x, y) sits at x * rows + y;
        // with 20 rows, tile (2, 3) is number 43. Lookups by position depend on this order.
        for (unsigned int y = 0; y < rows(); ++y, ++k) {
            const float x1 = x * m_obStep.x;
            const float x2 = x1 + m_obStep.x;
            const float y1 = y * m_obStep.y;
            const float y2 = y1 + m_obStep.y;
            ccQuad3& q = m_pVertices[k];
            q.bl = {x1, y1, 0};
            q.br = {x2, y1, 0};
            q.tl = {x1, y2, 0};
            q.tr = {x2, y2, 0};
            const float t1 = m_bIsTextureFlipped ? (imageH - y1) / height : y1 / height;
            const float t2 = m_bIsTextureFlipped ? (imageH - y2) / height : y2 / height;
            // Ordered bottom left, bottom right, top left, top right. It has to follow the order
            // of the corners in ccQuad3's memory, because GL reads the quads as a plain run of
            // vertices and pairs them with these by number.
            const GLfloat corners[8] = {x1 / width, t1, x2 / width, t1, x1 / width, t2, x2 / width, t2};
            std::memcpy(tex, corners, sizeof corners);
            tex += 8;
        }
    }
    for (unsigned int t = 0; t < numQuads; ++t) {
        // Four vertices a tile: tile 2 starts at vertex 8 and gets triangles 8, 9, 10 and 9, 10,
        // 11. They wind in opposite directions, so both show only while face culling is off.
        const GLushort base = static_cast<GLushort>(t * 4);
        const GLushort quad[6] = {
            base, GLushort(base + 1), GLushort(base + 2), GLushort(base + 1), GLushort(base + 2), GLushort(base + 3)};
        std::memcpy(&m_pIndices[t * 6], quad, sizeof quad);
    }
    std::memcpy(m_pOriginalVertices, m_pVertices, size_t(numQuads) * sizeof(ccQuad3));
}

// Returns a copy, so a caller that changes the quad must hand it back through setTile. A missing
// mesh or a refused position gives a quad of zeros.
ccQuad3 CCTiledGrid3D::tile(const CCPoint& pos) {
    ccQuad3 none = {};
    if (!m_pVertices || !checkPosition(pos, columns(), rows(), "CCTiledGrid3D::tile")) return none;
    return *tileAt(static_cast<unsigned int>(pos.x), static_cast<unsigned int>(pos.y));
}

ccQuad3 CCTiledGrid3D::originalTile(const CCPoint& pos) {
    ccQuad3 none = {};
    if (!m_pOriginalVertices || !checkPosition(pos, columns(), rows(), "CCTiledGrid3D::originalTile")) return none;
    return originalTileAt(static_cast<unsigned int>(pos.x), static_cast<unsigned int>(pos.y));
}

// Writes the current shape; originalTile goes on answering the shape at rest until reuse copies
// this one over it.
void CCTiledGrid3D::setTile(const CCPoint& pos, const ccQuad3& coords) {
    if (!m_pVertices || !checkPosition(pos, columns(), rows(), "CCTiledGrid3D::setTile")) return;
    *tileAt(static_cast<unsigned int>(pos.x), static_cast<unsigned int>(pos.y)) = coords;
}

void CCTiledGrid3D::blit(void) {
    if (!m_pVertices || !m_pShaderProgram) return;
    const unsigned int n = tileCount();
    m_pShaderProgram->use();
    m_pShaderProgram->setUniformsForBuiltins();
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_Position | kCCVertexAttribFlag_TexCoords);
    glVertexAttribPointer(kCCVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, 0, m_pVertices);
    glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 0, m_pTexCoordinates);
    drawCountedTriangles(m_pVertices, m_pIndices, n * 2);
}

// Works as in CCGrid3D, copying whole quads, so gaps opened between tiles become part of the shape
// at rest.
void CCTiledGrid3D::reuse(void) {
    if (m_nReuseGrid > 0 && m_pVertices) {
        std::memcpy(m_pOriginalVertices, m_pVertices, size_t(tileCount()) * sizeof(ccQuad3));
        --m_nReuseGrid;
    }
}

// Names the shader program as well, although the grid takes no reference to it.
void CCGridBase::heldObjects(CCHeldObjects& held)
{
    CCObject::heldObjects(held);
    held.kept(m_pTexture);
    held.kept(m_pGrabber);
    held.kept(m_pShaderProgram);
}

NS_CC_END
