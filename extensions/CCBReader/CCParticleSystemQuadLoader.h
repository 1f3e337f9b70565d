/*
 * Declares the loader that creates CCParticleSystemQuad nodes and gives them the settings a
 * CCBReader delivers. The node is made first, then property values arrive one at a time at the
 * handler for their type, with the property name telling which setting is meant. The overrides are
 * protected, so outside callers go through the CCNodeLoader interface.
 */
#ifndef EXTENSIONS_CCBREADER_CCPARTICLESYSTEMQUADLOADER_H
#define EXTENSIONS_CCBREADER_CCPARTICLESYSTEMQUADLOADER_H

#include "CCBReader/CCNodeLoader.h"
#include "particle_nodes/CCParticleSystemQuad.h"

namespace talvo2d {
namespace extension {

// Particle properties of the other emitter mode, and total-particle
// counts beyond the system's cap, are skipped with a log line.
class CCParticleSystemQuadLoader : public CCNodeLoader
{
public:
    virtual ~CCParticleSystemQuadLoader() {}
    CCB_STATIC_NEW_AUTORELEASE_OBJECT_METHOD(CCParticleSystemQuadLoader, loader);

protected:
    CCB_VIRTUAL_NEW_AUTORELEASE_CREATECCNODE_METHOD(CCParticleSystemQuad);
    // Every handler is marked override, so a signature that drifts from CCNodeLoader's stops the
    // build instead of quietly never being called.
    virtual void onHandlePropTypeIntegerLabeled(CCNode* pNode, CCNode* pParent, const char* pPropertyName, int pIntegerLabeled, CCBReader* pCCBReader) override;
    virtual void onHandlePropTypePoint(CCNode* pNode, CCNode* pParent, const char* pPropertyName, CCPoint pPoint, CCBReader* pCCBReader) override;
    virtual void onHandlePropTypeFloat(CCNode* pNode, CCNode* pParent, const char* pPropertyName, float pFloat, CCBReader* pCCBReader) override;
    virtual void onHandlePropTypeInteger(CCNode* pNode, CCNode* pParent, const char* pPropertyName, int pInteger, CCBReader* pCCBReader) override;
    // The pointer carries no length, so the body has to know how many floats it may read.
    virtual void onHandlePropTypeFloatVar(CCNode* pNode, CCNode* pParent, const char* pPropertyName, float* pFloatVar, CCBReader* pCCBReader) override;
    virtual void onHandlePropTypeColor4FVar(CCNode* pNode, CCNode* pParent, const char* pPropertyName, ccColor4F* pCCColor4FVar, CCBReader* pCCBReader) override;
    virtual void onHandlePropTypeBlendFunc(CCNode* pNode, CCNode* pParent, const char* pPropertyName, ccBlendFunc pCCBlendFunc, CCBReader* pCCBReader) override;
    virtual void onHandlePropTypeTexture(CCNode* pNode, CCNode* pParent, const char* pPropertyName, CCTexture2D* pCCTexture2D, CCBReader* pCCBReader) override;
};

}  // namespace extension
}  // namespace talvo2d

#endif
