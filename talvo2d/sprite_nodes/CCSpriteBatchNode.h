#ifndef TALVO2D_SPRITE_NODES_CCSPRITEBATCHNODE_H
#define TALVO2D_SPRITE_NODES_CCSPRITEBATCHNODE_H

#include "base_nodes/CCNode.h"
#include "CCProtocols.h"
#include "ccTypes.h"

NS_CC_BEGIN

class CCSprite;
class CCTexture2D;
class CCTextureAtlas;

#define kDefaultSpriteBatchCapacity 29

// Draws every sprite below it, all on one texture, with one draw call: it
// owns a texture atlas with one quad per sprite and a flat list of its
// sprite descendants in atlas order. Reordering is lazy: operations set
// flags, and the next visit sorts and renumbers by swapping quads.
class CC_DLL CCSpriteBatchNode : public CCNode, public CCTextureProtocol {
public:
    void heldObjects(CCHeldObjects& held) override;
    CCSpriteBatchNode();
    virtual ~CCSpriteBatchNode();

    static CCSpriteBatchNode* createWithTexture(CCTexture2D* tex, unsigned int capacity);
    static CCSpriteBatchNode* createWithTexture(CCTexture2D* tex);
    // Null when the image cannot be loaded.
    static CCSpriteBatchNode* create(const char* fileImage, unsigned int capacity);
    static CCSpriteBatchNode* create(const char* fileImage);

    bool initWithTexture(CCTexture2D* tex, unsigned int capacity);
    bool initWithFile(const char* fileImage, unsigned int capacity);
    virtual bool init();

    CCTextureAtlas* getTextureAtlas() { return m_pobTextureAtlas; }
    void setTextureAtlas(CCTextureAtlas* textureAtlas);
    CCArray* getDescendants() { return m_pobDescendants; }

    void increaseAtlasCapacity();
    // Room in the descendants' list and the atlas for sprite and the
    // sprites below it that join the batch with it, made before an add
    // changes anything: false, with the batch as it was and nothing said,
    // when the allocator refuses it or the atlas would pass its quad cap;
    // the caller refuses its call (refuseNoRoom) once it has undone what
    // it did.
    bool roomForSprites(CCSprite* sprite);
    // Refuses call for the cause the last roomForSprites met: the atlas's
    // quad cap, in an author's words, or the memory it could not have.
    void refuseNoRoom(const char* call);
    void removeChildAtIndex(unsigned int index, bool doCleanup);
    void insertChild(CCSprite* child, unsigned int index);
    void appendChild(CCSprite* sprite);
    void removeSpriteFromAtlas(CCSprite* sprite);
    unsigned int rebuildIndexInOrder(CCSprite* parent, unsigned int index);
    unsigned int highestAtlasIndexInChild(CCSprite* sprite);
    unsigned int lowestAtlasIndexInChild(CCSprite* sprite);
    unsigned int atlasIndexForChild(CCSprite* sprite, int z);
    void reorderBatch(bool reorder);

    // CCTextureProtocol
    virtual CCTexture2D* getTexture();
    virtual void setTexture(CCTexture2D* texture);
    virtual void setBlendFunc(ccBlendFunc blendFunc) { m_blendFunc = blendFunc; }
    virtual ccBlendFunc getBlendFunc() { return m_blendFunc; }

    virtual void visit();
    virtual void addChild(CCNode* child);
    virtual void addChild(CCNode* child, int zOrder);
    virtual void addChild(CCNode* child, int zOrder, int tag);
    virtual void reorderChild(CCNode* child, int zOrder);
    virtual void removeChild(CCNode* child, bool cleanup);
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    virtual void sortAllChildren();
    virtual void draw();

    void insertQuadFromSprite(CCSprite* sprite, unsigned int index);
    void updateQuadFromSprite(CCSprite* sprite, unsigned int index);
    CCSpriteBatchNode* addSpriteWithoutQuad(CCSprite* child, unsigned int z, int aTag);

protected:
    void updateAtlasIndex(CCSprite* sprite, int* curIndex);
    void swap(int oldIndex, int newIndex);
    void updateBlendFunc();

    CCTextureAtlas* m_pobTextureAtlas;
    ccBlendFunc m_blendFunc;
    CCArray* m_pobDescendants;
    // The last roomForSprites found the atlas's quad cap in the way.
    bool m_bQuadCapReached = false;
};

NS_CC_END

#endif
