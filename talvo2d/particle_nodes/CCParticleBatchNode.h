#ifndef TALVO2D_PARTICLE_NODES_CCPARTICLEBATCHNODE_H
#define TALVO2D_PARTICLE_NODES_CCPARTICLEBATCHNODE_H

#include "base_nodes/CCNode.h"
#include "base_nodes/CCTextureProtocol.h"
#include "ccTypes.h"

NS_CC_BEGIN

class CCParticleSystem;
class CCTexture2D;
class CCTextureAtlas;

#define kCCParticleDefaultCapacity 500

// Draws several quad particle systems of one texture and one blend
// function with one draw call. Each child owns a contiguous range of the
// atlas's quads, kept packed in child order.
class CC_DLL CCParticleBatchNode : public CCNode, public CCTextureProtocol {
public:
    void heldObjects(CCHeldObjects& held) override;
    CCParticleBatchNode();
    virtual ~CCParticleBatchNode();

    static CCParticleBatchNode* createWithTexture(CCTexture2D* tex, unsigned int capacity = kCCParticleDefaultCapacity);
    static CCParticleBatchNode* create(const char* fileImage, unsigned int capacity = kCCParticleDefaultCapacity);

    bool initWithTexture(CCTexture2D* tex, unsigned int capacity);
    bool initWithFile(const char* fileImage, unsigned int capacity);

    virtual void addChild(CCNode* child);
    virtual void addChild(CCNode* child, int zOrder);
    virtual void addChild(CCNode* child, int zOrder, int tag);
    void insertChild(CCParticleSystem* system, unsigned int index);
    virtual void removeChild(CCNode* child, bool cleanup);
    virtual void reorderChild(CCNode* child, int zOrder);
    void removeChildAtIndex(unsigned int index, bool doCleanup);
    virtual void removeAllChildrenWithCleanup(bool doCleanup);
    void disableParticle(unsigned int particleIndex);
    virtual void draw(void);
    virtual void visit();

    virtual CCTexture2D* getTexture(void);
    virtual void setTexture(CCTexture2D* texture);
    virtual void setBlendFunc(ccBlendFunc blendFunc);
    virtual ccBlendFunc getBlendFunc(void);
    virtual CCTextureAtlas* getTextureAtlas();
    virtual void setTextureAtlas(CCTextureAtlas* atlas);

    // Whether quads index .. index + count - 1 lie inside the atlas.
    bool fitsRange(unsigned int index, unsigned int count);

private:
    void updateAllAtlasIndexes();
    // False, with the call named refused, when the atlas cannot grow.
    bool increaseAtlasCapacityTo(unsigned int quantity, const char* call);
    unsigned int searchNewPositionInChildrenForZ(int z);
    void getCurrentIndex(unsigned int* oldIndex, unsigned int* newIndex, CCNode* child, int z);
    unsigned int addChildHelper(CCParticleSystem* child, int z, int aTag);
    // A child a script hands in: a particle system of this batch's
    // texture and blend function, with room left in the atlas.
    CCParticleSystem* acceptableChild(CCNode* child);

    CCTextureAtlas* m_pTextureAtlas;
    ccBlendFunc m_tBlendFunc;
};

NS_CC_END

#endif
