/*
 * Declares the loader for plain layers, which is also the base for loaders of other layer types.
 * It overrides flag handling alone; values of other types go to the CCNodeLoader handlers.
 */
#ifndef EXTENSIONS_CCBREADER_CCLAYERLOADER_H
#define EXTENSIONS_CCBREADER_CCLAYERLOADER_H

#include "CCBReader/CCNodeLoader.h"
#include "layers_scenes_transitions_nodes/CCLayer.h"

namespace talvo2d {
namespace extension {

// Builds layers; their touch and accelerometer flags.
class CCLayerLoader : public CCNodeLoader
{
public:
    virtual ~CCLayerLoader() {}
    CCB_STATIC_NEW_AUTORELEASE_OBJECT_METHOD(CCLayerLoader, loader);

protected:
    CCB_VIRTUAL_NEW_AUTORELEASE_CREATECCNODE_METHOD(CCLayer);
    virtual void onHandlePropTypeCheck(CCNode* pNode, CCNode* pParent, const char* pPropertyName, bool pCheck, CCBReader* pCCBReader) override;
};

}  // namespace extension
}  // namespace talvo2d

#endif
