#ifndef EXTENSIONS_CCBREADER_CCCONTROLBUTTONLOADER_H
#define EXTENSIONS_CCBREADER_CCCONTROLBUTTONLOADER_H

#include "CCBReader/CCControlLoader.h"
#include "GUI/CCControlExtension/CCControlButton.h"

namespace talvo2d {
namespace extension {

// Builds push buttons: the zoom flag, the label's anchor, the preferred
// size and the per-state title, font, size, colour and background, whose
// names end in "|1", "|2" or "|3" for the normal, highlighted and
// disabled states.
class CCControlButtonLoader : public CCControlLoader
{
public:
    virtual ~CCControlButtonLoader() {}
    CCB_STATIC_NEW_AUTORELEASE_OBJECT_METHOD(CCControlButtonLoader, loader);

protected:
    CCB_VIRTUAL_NEW_AUTORELEASE_CREATECCNODE_METHOD(CCControlButton);
    virtual void onHandlePropTypeCheck(CCNode* pNode, CCNode* pParent, const char* pPropertyName, bool pCheck, CCBReader* pCCBReader) override;
    virtual void onHandlePropTypeString(CCNode* pNode, CCNode* pParent, const char* pPropertyName, const char* pString, CCBReader* pCCBReader) override;
    virtual void onHandlePropTypeFontTTF(CCNode* pNode, CCNode* pParent, const char* pPropertyName, const char* pFontTTF, CCBReader* pCCBReader) override;
    virtual void onHandlePropTypeFloatScale(CCNode* pNode, CCNode* pParent, const char* pPropertyName, float pFloatScale, CCBReader* pCCBReader) override;
    virtual void onHandlePropTypePoint(CCNode* pNode, CCNode* pParent, const char* pPropertyName, CCPoint pPoint, CCBReader* pCCBReader) override;
    virtual void onHandlePropTypeSize(CCNode* pNode, CCNode* pParent, const char* pPropertyName, CCSize pSize, CCBReader* pCCBReader) override;
    virtual void onHandlePropTypeSpriteFrame(CCNode* pNode, CCNode* pParent, const char* pPropertyName, CCSpriteFrame* pCCSpriteFrame, CCBReader* pCCBReader) override;
    virtual void onHandlePropTypeColor3(CCNode* pNode, CCNode* pParent, const char* pPropertyName, ccColor3B pCCColor3B, CCBReader* pCCBReader) override;
};

}  // namespace extension
}  // namespace talvo2d

#endif
