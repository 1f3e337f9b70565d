/*
 * Declares a drawable particle system over CCParticleSystem, overriding the per-particle update,
 * the end of the step and the draw. The corner data and indices are raw arrays kept beside the
 * names of the GL objects, so both sets belong to one instance and have to stay in step when the
 * particle total changes.
 */
#ifndef TALVO2D_PARTICLE_NODES_CCPARTICLESYSTEMQUAD_H
#define TALVO2D_PARTICLE_NODES_CCPARTICLESYSTEMQUAD_H

#include "particle_nodes/CCParticleSystem.h"

NS_CC_BEGIN

class CCSpriteFrame;

// The particle system that draws: one textured, coloured square a
// particle, from its own vertex buffer or, inside a batch node, from the
// batch's atlas.
class CC_DLL CCParticleSystemQuad : public CCParticleSystem {
public:
    CCParticleSystemQuad();
    virtual ~CCParticleSystemQuad();

    static CCParticleSystemQuad* create();
    static CCParticleSystemQuad* create(const char* plistFile);
    static CCParticleSystemQuad* createWithTotalParticles(unsigned int numberOfParticles);

    void initIndices();
    void initTexCoordsWithRect(const CCRect& rect);
    void setDisplayFrame(CCSpriteFrame* spriteFrame);
    void setTextureWithRect(CCTexture2D* texture, const CCRect& rect);
    void listenBackToForeground(CCObject* obj);

    virtual bool initWithTotalParticles(unsigned int numberOfParticles);
    virtual void setTexture(CCTexture2D* texture);
    virtual void updateQuadWithParticle(sCCParticle* particle, const CCPoint& newPosition);
    virtual void postStep();
    virtual void draw();
    virtual void setBatchNode(CCParticleBatchNode* batchNode);
    void batchFreed() override;
    virtual void setTotalParticles(unsigned int tp);

    virtual bool nodeTouchBegan(CCTouch* pTouch);
    virtual bool nodeTouchMoved(CCTouch* pTouch);
    virtual bool nodeTouchEnded(CCTouch* pTouch);
    virtual bool nodeTouchesBegan(CCSet* pTouches);
    virtual bool nodeTouchesMoved(CCSet* pTouches);
    virtual bool nodeTouchesEnded(CCSet* pTouches);

    // Hands out the member pointer itself, so writes through it change the system's own squares.
    // Fetch it again after the arrays grow instead of keeping it.
    ccV3F_C4B_T2F_Quad* getQuads() { return m_pQuads; }

private:
    void setupVBOandVAO();
    void deleteBuffers();
    bool allocMemory();

protected:
    ccV3F_C4B_T2F_Quad* m_pQuads;
    // A 16-bit index reaches vertices 0 to 65535, which at four corners a square covers 16384
    // particles.
    GLushort* m_pIndices;
    GLuint vertexArrayName;
    GLuint bufferNames[2];
    // The texture rectangle last applied, re-applied when the arrays grow.
    CCRect m_tTextureRect;
};

NS_CC_END

#endif
