#ifndef EXTENSIONS_CCBREADER_CCSCALE9SPRITELOADER_H
#define EXTENSIONS_CCBREADER_CCSCALE9SPRITELOADER_H

#include "CCBReader/CCNodeLoader.h"
#include "GUI/CCControlExtension/CCScale9Sprite.h"

namespace talvo2d {
namespace extension {

// Builds nine-slice sprites: the frame, colour and opacity, the four
// insets and the size, which comes from "preferedSize" (the node's
// "contentSize" and blend function are accepted and ignored).
class CCScale9SpriteLoader : public CCNodeLoader
{
public:
    virtual ~CCScale9SpriteLoader() {}
    CCB_STATIC_NEW_AUTORELEASE_OBJECT_METHOD(CCScale9SpriteLoader, loader);

protected:
    CCB_VIRTUAL_NEW_AUTORELEASE_CREATECCNODE_METHOD(CCScale9Sprite);
    virtual void onHandlePropTypeColor3(CCNode* pNode, CCNode* pParent, const char* pPropertyName, ccColor3B pCCColor3B, CCBReader* pCCBReader) override;
    virtual void onHandlePropTypeByte(CCNode* pNode, CCNode* pParent, const char* pPropertyName, unsigned char pByte, CCBReader* pCCBReader) override;
    virtual void onHandlePropTypeBlendFunc(CCNode* pNode, CCNode* pParent, const char* pPropertyName, ccBlendFunc pCCBlendFunc, CCBReader* pCCBReader) override;
    virtual void onHandlePropTypeSpriteFrame(CCNode* pNode, CCNode* pParent, const char* pPropertyName, CCSpriteFrame* pCCSpriteFrame, CCBReader* pCCBReader) override;
    virtual void onHandlePropTypeSize(CCNode* pNode, CCNode* pParent, const char* pPropertyName, CCSize pSize, CCBReader* pCCBReader) override;
    virtual void onHandlePropTypeFloat(CCNode* pNode, CCNode* pParent, const char* pPropertyName, float pFloat, CCBReader* pCCBReader) override;
};

}  // namespace extension
}  // namespace talvo2d

#endif
