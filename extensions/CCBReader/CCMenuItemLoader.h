#ifndef EXTENSIONS_CCBREADER_CCMENUITEMLOADER_H
#define EXTENSIONS_CCBREADER_CCMENUITEMLOADER_H

#include "CCBReader/CCNodeLoader.h"
#include "menu_nodes/CCMenuItem.h"

namespace talvo2d {
namespace extension {

// The base of the menu-item loaders: the callback and the enabled flag.
class CCMenuItemLoader : public CCNodeLoader
{
public:
    virtual ~CCMenuItemLoader() {}

protected:
    virtual CCMenuItem* createCCNode(CCNode* pParent, CCBReader* pCCBReader) override = 0;
    virtual void onHandlePropTypeBlock(CCNode* pNode, CCNode* pParent, const char* pPropertyName, BlockData* pBlockData, CCBReader* pCCBReader) override;
    virtual void onHandlePropTypeCheck(CCNode* pNode, CCNode* pParent, const char* pPropertyName, bool pCheck, CCBReader* pCCBReader) override;
};

}  // namespace extension
}  // namespace talvo2d

#endif
