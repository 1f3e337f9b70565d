/*
 * Connects the node tree to a single batch of textured quads. Setup goes through one of the two
 * init methods, from an image name or an existing texture, with the tile size and count.
 * Subclasses then supply quads, and the inherited visit() leads to draw(). Placement, children and
 * lifecycle stay with CCNode.
 */
#ifndef TALVO2D_BASE_NODES_CCATLASNODE_H
#define TALVO2D_BASE_NODES_CCATLASNODE_H

#include "base_nodes/CCNodeRGBA.h"
#include "base_nodes/CCTextureProtocol.h"

NS_CC_BEGIN

class CCTextureAtlas;
class CCTexture2D;

// Draws equal tiles cut from one texture: the texture atlas holds one
// quad per tile and the node submits the first quads in one call, tinted
// by one colour uniform. A derived class fills the quads.
class CC_DLL CCAtlasNode : public CCNodeRGBA, public CCTextureProtocol {
public:
    // An override must call up to the base: CCNode's version drops the children when
    // held.lettingGo() and reports the user object, shader program and components.
    void heldObjects(CCHeldObjects& held) override;
    CCAtlasNode();
    virtual ~CCAtlasNode();

    static CCAtlasNode* create(const char* tile, unsigned int tileWidth, unsigned int tileHeight,
                               unsigned int itemsToRender);
    bool initWithTileFile(const char* tile, unsigned int tileWidth, unsigned int tileHeight,
                          unsigned int itemsToRender);
    bool initWithTexture(CCTexture2D* texture, unsigned int tileWidth, unsigned int tileHeight,
                         unsigned int itemsToRender);

    virtual void updateAtlasValues();
    // visitWalk() calls this with the node's transform already applied, after children with a z
    // order below 0 and before the others. A childless atlas node still gets here, because visit()
    // takes its early return only for objects whose exact type is CCNode.
    virtual void draw() override;

    virtual CCTexture2D* getTexture() override;
    virtual void setTexture(CCTexture2D* texture) override;

    virtual bool isOpacityModifyRGB() override;
    virtual void setOpacityModifyRGB(bool isOpacityModifyRGB) override;
    virtual const ccColor3B& getColor() override;
    virtual void setColor(const ccColor3B& color) override;
    virtual void setOpacity(GLubyte opacity) override;

    virtual CCTextureAtlas* getTextureAtlas();
    virtual void setTextureAtlas(CCTextureAtlas* textureAtlas);
    virtual ccBlendFunc getBlendFunc() override;
    virtual void setBlendFunc(ccBlendFunc blendFunc) override;
    virtual unsigned int getQuadsToDraw();
    virtual void setQuadsToDraw(unsigned int quadsToDraw);

    void setIgnoreContentScaleFactor(bool bIgnoreContentScaleFactor);

    unsigned int getItemsPerRow() const { return m_uItemsPerRow; }
    unsigned int getItemsPerColumn() const { return m_uItemsPerColumn; }

protected:
    void calculateMaxItems();
    void updateBlendFunc();
    void updateOpacityModifyRGB();

    unsigned int m_uItemsPerRow;
    unsigned int m_uItemsPerColumn;
    unsigned int m_uItemWidth;
    unsigned int m_uItemHeight;
    ccColor3B m_tColorUnmodified;
    CCTextureAtlas* m_pTextureAtlas;
    bool m_bIsOpacityModifyRGB;
    ccBlendFunc m_tBlendFunc;
    unsigned int m_uQuadsToDraw;
    // Signed because OpenGL gives -1 for a uniform the program lacks. A location belongs to one
    // linked program and does not carry over to another.
    GLint m_nUniformColor;
    bool m_bIgnoreContentScaleFactor;
};

NS_CC_END

#endif
