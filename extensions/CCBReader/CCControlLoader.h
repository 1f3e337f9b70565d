#ifndef EXTENSIONS_CCBREADER_CCCONTROLLOADER_H
#define EXTENSIONS_CCBREADER_CCCONTROLLOADER_H

#include "CCBReader/CCNodeLoader.h"
#include "GUI/CCControlExtension/CCControl.h"

namespace talvo2d {
namespace extension {

// The base of the control loaders: the enabled and selected flags and the
// control callback, for every control a derived loader builds.
class CCControlLoader : public CCNodeLoader
{
public:
    virtual ~CCControlLoader() {}

protected:
    virtual CCControl* createCCNode(CCNode* pParent, CCBReader* pCCBReader) override = 0;
    virtual void onHandlePropTypeBlockCCControl(CCNode* pNode, CCNode* pParent, const char* pPropertyName, BlockCCControlData* pBlockCCControlData, CCBReader* pCCBReader) override;
    virtual void onHandlePropTypeCheck(CCNode* pNode, CCNode* pParent, const char* pPropertyName, bool pCheck, CCBReader* pCCBReader) override;
};

}  // namespace extension
}  // namespace talvo2d

#endif
