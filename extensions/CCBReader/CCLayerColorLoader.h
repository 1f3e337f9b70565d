/*
 * Builds CCLayerColor nodes on top of the plain layer loader. It adds colour, opacity and blend
 * function, and leaves the touch and accelerometer flags to CCLayerLoader.
 */
#ifndef EXTENSIONS_CCBREADER_CCLAYERCOLORLOADER_H
#define EXTENSIONS_CCBREADER_CCLAYERCOLORLOADER_H

#include "CCBReader/CCLayerLoader.h"
#include "layers_scenes_transitions_nodes/CCLayerColor.h"

namespace talvo2d {
namespace extension {

class CCLayerColorLoader : public CCLayerLoader
{
public:
    virtual ~CCLayerColorLoader() {}
    CCB_STATIC_NEW_AUTORELEASE_OBJECT_METHOD(CCLayerColorLoader, loader);

protected:
    // The handlers cast pNode to CCLayerColor without a check, so the type created here must stay
    // that or a subclass.
    CCB_VIRTUAL_NEW_AUTORELEASE_CREATECCNODE_METHOD(CCLayerColor);
    virtual void onHandlePropTypeColor3(CCNode* pNode, CCNode* pParent, const char* pPropertyName, ccColor3B pCCColor3B, CCBReader* pCCBReader) override;
    virtual void onHandlePropTypeByte(CCNode* pNode, CCNode* pParent, const char* pPropertyName, unsigned char pByte, CCBReader* pCCBReader) override;
    virtual void onHandlePropTypeBlendFunc(CCNode* pNode, CCNode* pParent, const char* pPropertyName, ccBlendFunc pCCBlendFunc, CCBReader* pCCBReader) override;
};

}  // namespace extension
}  // namespace talvo2d

#endif
