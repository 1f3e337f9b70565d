/*
 * Builds TrueType labels from scene files. The create macro fixes the node type, and
 * CCNodeLoader's property loop passes each parsed value to a handler chosen by its type. The
 * overrides cover label values that the base class would log as unexpected, such as text, font
 * name and labelled integers.
 */
#ifndef EXTENSIONS_CCBREADER_CCLABELTTFLOADER_H
#define EXTENSIONS_CCBREADER_CCLABELTTFLOADER_H

#include "CCBReader/CCNodeLoader.h"
#include "label_nodes/CCLabelTTF.h"

namespace talvo2d {
namespace extension {

class CCLabelTTFLoader : public CCNodeLoader
{
public:
    virtual ~CCLabelTTFLoader() {}
    CCB_STATIC_NEW_AUTORELEASE_OBJECT_METHOD(CCLabelTTFLoader, loader);

protected:
    CCB_VIRTUAL_NEW_AUTORELEASE_CREATECCNODE_METHOD(CCLabelTTF);
    virtual void onHandlePropTypeColor3(CCNode* pNode, CCNode* pParent, const char* pPropertyName, ccColor3B pCCColor3B, CCBReader* pCCBReader) override;
    virtual void onHandlePropTypeByte(CCNode* pNode, CCNode* pParent, const char* pPropertyName, unsigned char pByte, CCBReader* pCCBReader) override;
    virtual void onHandlePropTypeBlendFunc(CCNode* pNode, CCNode* pParent, const char* pPropertyName, ccBlendFunc pCCBlendFunc, CCBReader* pCCBReader) override;
    // Unlike an fnt file name, this one arrives as read, without the CCB root path.
    virtual void onHandlePropTypeFontTTF(CCNode* pNode, CCNode* pParent, const char* pPropertyName, const char* pFontTTF, CCBReader* pCCBReader) override;
    virtual void onHandlePropTypeText(CCNode* pNode, CCNode* pParent, const char* pPropertyName, const char* pText, CCBReader* pCCBReader) override;
    virtual void onHandlePropTypeFloatScale(CCNode* pNode, CCNode* pParent, const char* pPropertyName, float pFloatScale, CCBReader* pCCBReader) override;
    virtual void onHandlePropTypeIntegerLabeled(CCNode* pNode, CCNode* pParent, const char* pPropertyName, int pIntegerLabeled, CCBReader* pCCBReader) override;
    // The base version knows contentSize alone, so other size names have to be caught here.
    virtual void onHandlePropTypeSize(CCNode* pNode, CCNode* pParent, const char* pPropertyName, CCSize pSize, CCBReader* pCCBReader) override;
};

}  // namespace extension
}  // namespace talvo2d

#endif
