#ifndef TALVO2D_EFFECTS_CCGRID_H
#define TALVO2D_EFFECTS_CCGRID_H

#include "CCDirector.h"
#include "cocoa/CCGeometry.h"
#include "cocoa/CCObject.h"
#include "ccTypes.h"
#include "kmath/kmMat4.h"

#include <GLES2/gl2.h>

NS_CC_BEGIN

class CCGrabber;
class CCGLProgram;
class CCNode;
class CCTexture2D;

// A node drawn as a deformable mesh: between beforeDraw and afterDraw the
// node and its children draw into the grid's texture (through a
// grabber), and afterDraw draws that texture once over the grid's mesh.
// The base holds the texture and the switches; CCGrid3D and CCTiledGrid3D
// hold the two kinds of mesh.
class CC_DLL CCGridBase : public CCObject
{
public:
    void heldObjects(CCHeldObjects& held) override;
    CCGridBase();
    virtual ~CCGridBase();

    // Mesh indices are 16 bits wide: a shared-vertex grid addresses at
    // most this many vertices, a tiled grid this many tiles.
    static const unsigned int kMaxGridVertices = 65536;
    static const unsigned int kMaxGridTiles = 16384;

    // Whether a grid of this many cells can be built: whole numbers from 1
    // up whose mesh fits the 16-bit indices (tiled or not). Refused with a
    // log line (a script error inside a script call) otherwise.
    static bool isGridSizeAllowed(const CCSize& gridSize, bool tiled, const char* who);

    static CCGridBase* create(const CCSize& gridSize);
    static CCGridBase* create(const CCSize& gridSize, CCTexture2D* texture, bool flipped);

    bool initWithSize(const CCSize& gridSize);
    bool initWithSize(const CCSize& gridSize, CCTexture2D* pTexture, bool bFlipped);

    bool isActive(void) { return m_bActive; }
    // Turning a grid off puts the director's projection and viewport back.
    void setActive(bool bActive);
    int getReuseGrid(void) { return m_nReuseGrid; }
    void setReuseGrid(int nReuseGrid) { m_nReuseGrid = nReuseGrid; }
    const CCSize& getGridSize(void) { return m_sGridSize; }
    // Stores the size for the next calculateVertexPoints (the mesh keeps
    // its own until then); a size the mesh could not index is refused.
    void setGridSize(const CCSize& gridSize);
    // The columns and rows the current mesh arrays were built for.
    unsigned int meshColumns() const { return m_uMeshColumns; }
    unsigned int meshRows() const { return m_uMeshRows; }
    const CCPoint& getStep(void) { return m_obStep; }
    void setStep(const CCPoint& step) { m_obStep = step; }
    bool isTextureFlipped(void) { return m_bIsTextureFlipped; }
    void setTextureFlipped(bool bFlipped);
    CCTexture2D* getTexture(void) { return m_pTexture; }

    virtual void beforeDraw(void);
    virtual void afterDraw(CCNode* pTarget);
    virtual void blit(void);
    virtual void reuse(void);
    virtual void calculateVertexPoints(void);
    // Whether the mesh holds tiles of their own (the tiled kind).
    virtual bool isTiled(void) const { return false; }
    // Whether the arrays a mesh needs are there (false after a failed
    // allocation: the grid then draws nothing).
    virtual bool hasMesh(void) const { return false; }

    void set2DProjection(void);

protected:
    // Whether pos names a whole, non-negative position below (columns,
    // rows); refused with a log line otherwise.
    bool checkPosition(const CCPoint& pos, unsigned int columns, unsigned int rows, const char* who);
    unsigned int columns() const { return m_uMeshColumns; }
    unsigned int rows() const { return m_uMeshRows; }
    // Records the grid size as the mesh's own (after its arrays are built).
    void adoptMeshSize();
    // Puts back the projection and viewport that beforeDraw found.
    void restoreProjection();

    bool m_bActive;
    int m_nReuseGrid;
    CCSize m_sGridSize;
    CCTexture2D* m_pTexture;
    CCPoint m_obStep;
    CCGrabber* m_pGrabber;
    bool m_bIsTextureFlipped;
    CCGLProgram* m_pShaderProgram;
    // What was in force when the grid began, put back where it ends: the
    // nodes drawn after the grid (or around it, when grids nest) draw as
    // they would without it.
    kmMat4 m_savedProjection;
    GLint m_savedViewport[4];
    bool m_bSaved;
    unsigned int m_uMeshColumns;
    unsigned int m_uMeshRows;
};

// One shared vertex per grid crossing: the picture bends like cloth.
// Vertex (i, j) lives at i * (rows + 1) + j.
class CC_DLL CCGrid3D : public CCGridBase
{
public:
    CCGrid3D();
    ~CCGrid3D();

    static CCGrid3D* create(const CCSize& gridSize);
    static CCGrid3D* create(const CCSize& gridSize, CCTexture2D* pTexture, bool bFlipped);

    // Positions outside the grid, or not whole, are refused: the getters
    // then answer a zero vertex and the setter changes nothing.
    ccVertex3F vertex(const CCPoint& pos);
    ccVertex3F originalVertex(const CCPoint& pos);
    void setVertex(const CCPoint& pos, const ccVertex3F& vertex);

    // Unchecked access by column and row for the effects, which walk the
    // grid they checked at their start.
    ccVertex3F* vertexAt(unsigned int i, unsigned int j) { return &m_pVertices[i * (rows() + 1) + j]; }
    const ccVertex3F& originalVertexAt(unsigned int i, unsigned int j) const
    {
        return m_pOriginalVertices[i * (rows() + 1) + j];
    }

    virtual void blit(void) override;
    virtual void reuse(void) override;
    virtual void calculateVertexPoints(void) override;
    virtual bool hasMesh(void) const override { return m_pVertices != nullptr; }

    const GLushort* indices() const { return m_pIndices; }
    const GLfloat* texCoordinates() const { return m_pTexCoordinates; }

protected:
    void freeArrays();

    GLfloat* m_pTexCoordinates;
    ccVertex3F* m_pVertices;
    ccVertex3F* m_pOriginalVertices;
    GLushort* m_pIndices;
};

// Four vertices of its own per cell: the picture breaks into tiles that
// can move apart. Tile (i, j) lives at i * rows + j.
class CC_DLL CCTiledGrid3D : public CCGridBase
{
public:
    CCTiledGrid3D();
    ~CCTiledGrid3D();

    static CCTiledGrid3D* create(const CCSize& gridSize);
    static CCTiledGrid3D* create(const CCSize& gridSize, CCTexture2D* pTexture, bool bFlipped);

    // Positions outside the grid, or not whole, are refused: the getters
    // then answer a zero quad and the setter changes nothing.
    ccQuad3 tile(const CCPoint& pos);
    ccQuad3 originalTile(const CCPoint& pos);
    void setTile(const CCPoint& pos, const ccQuad3& coords);

    ccQuad3* tileAt(unsigned int i, unsigned int j) { return &m_pVertices[i * rows() + j]; }
    const ccQuad3& originalTileAt(unsigned int i, unsigned int j) const { return m_pOriginalVertices[i * rows() + j]; }

    virtual void blit(void) override;
    virtual void reuse(void) override;
    virtual void calculateVertexPoints(void) override;
    virtual bool isTiled(void) const override { return true; }
    virtual bool hasMesh(void) const override { return m_pVertices != nullptr; }

    const GLushort* indices() const { return m_pIndices; }
    const GLfloat* texCoordinates() const { return m_pTexCoordinates; }

protected:
    void freeArrays();
    unsigned int tileCount() const;

    GLfloat* m_pTexCoordinates;
    ccQuad3* m_pVertices;
    ccQuad3* m_pOriginalVertices;
    GLushort* m_pIndices;
};

NS_CC_END

#endif
