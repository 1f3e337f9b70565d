/*
 * Builds bitmap-font labels from scene files. The create macro names the node type, and
 * CCNodeLoader's property loop then hands the parsed values to the handlers declared here. Four of
 * the five value types are ones the base class would only log as unexpected.
 */
#ifndef EXTENSIONS_CCBREADER_CCLABELBMFONTLOADER_H
#define EXTENSIONS_CCBREADER_CCLABELBMFONTLOADER_H

#include "CCBReader/CCNodeLoader.h"
#include "label_nodes/CCLabelBMFont.h"

namespace talvo2d {
namespace extension {

class CCLabelBMFontLoader : public CCNodeLoader
{
public:
    virtual ~CCLabelBMFontLoader() {}
    CCB_STATIC_NEW_AUTORELEASE_OBJECT_METHOD(CCLabelBMFontLoader, loader);

protected:
    CCB_VIRTUAL_NEW_AUTORELEASE_CREATECCNODE_METHOD(CCLabelBMFont);
    virtual void onHandlePropTypeColor3(CCNode* pNode, CCNode* pParent, const char* pPropertyName, ccColor3B pCCColor3B, CCBReader* pCCBReader) override;
    virtual void onHandlePropTypeByte(CCNode* pNode, CCNode* pParent, const char* pPropertyName, unsigned char pByte, CCBReader* pCCBReader) override;
    virtual void onHandlePropTypeBlendFunc(CCNode* pNode, CCNode* pParent, const char* pPropertyName, ccBlendFunc pCCBlendFunc, CCBReader* pCCBReader) override;
    // pFntFile already starts with the CCB root path, put there by parsePropTypeFntFile, and
    // points to a buffer that lasts only for the call.
    virtual void onHandlePropTypeFntFile(CCNode* pNode, CCNode* pParent, const char* pPropertyName, const char* pFntFile, CCBReader* pCCBReader) override;
    virtual void onHandlePropTypeText(CCNode* pNode, CCNode* pParent, const char* pPropertyName, const char* pText, CCBReader* pCCBReader) override;
};

}  // namespace extension
}  // namespace talvo2d

#endif
