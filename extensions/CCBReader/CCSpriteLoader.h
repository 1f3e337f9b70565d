/*
 * Declares the loader for plain sprites: it creates a CCSprite and overrides the handlers for its
 * colour, opacity, blend function, frame and flip, leaving other properties to CCNodeLoader.
 */
#ifndef EXTENSIONS_CCBREADER_CCSPRITELOADER_H
#define EXTENSIONS_CCBREADER_CCSPRITELOADER_H

#include "CCBReader/CCNodeLoader.h"
#include "sprite_nodes/CCSprite.h"

namespace talvo2d {
namespace extension {

class CCSpriteLoader : public CCNodeLoader
{
public:
    virtual ~CCSpriteLoader() {}
    CCB_STATIC_NEW_AUTORELEASE_OBJECT_METHOD(CCSpriteLoader, loader);

protected:
    // The handlers cast the node to CCSprite without a check, so a subclass that creates another
    // node type must derive it from CCSprite.
    CCB_VIRTUAL_NEW_AUTORELEASE_CREATECCNODE_METHOD(CCSprite);
    virtual void onHandlePropTypeColor3(CCNode* pNode, CCNode* pParent, const char* pPropertyName, ccColor3B pCCColor3B, CCBReader* pCCBReader) override;
    virtual void onHandlePropTypeByte(CCNode* pNode, CCNode* pParent, const char* pPropertyName, unsigned char pByte, CCBReader* pCCBReader) override;
    virtual void onHandlePropTypeBlendFunc(CCNode* pNode, CCNode* pParent, const char* pPropertyName, ccBlendFunc pCCBlendFunc, CCBReader* pCCBReader) override;
    virtual void onHandlePropTypeSpriteFrame(CCNode* pNode, CCNode* pParent, const char* pPropertyName, CCSpriteFrame* pCCSpriteFrame, CCBReader* pCCBReader) override;
    // pFlip points at two values, x first and then y.
    virtual void onHandlePropTypeFlip(CCNode* pNode, CCNode* pParent, const char* pPropertyName, bool* pFlip, CCBReader* pCCBReader) override;
};

}  // namespace extension
}  // namespace talvo2d

#endif
