/*
 * Builds image menu items. It adds the sprite frames to what CCMenuItemLoader handles, the
 * callback and the enabled flag, and supplies the node creation which that base leaves pure
 * virtual.
 */
#ifndef EXTENSIONS_CCBREADER_CCMENUITEMIMAGELOADER_H
#define EXTENSIONS_CCBREADER_CCMENUITEMIMAGELOADER_H

#include "CCBReader/CCMenuItemLoader.h"

namespace talvo2d {
namespace extension {

class CCMenuItemImageLoader : public CCMenuItemLoader
{
public:
    virtual ~CCMenuItemImageLoader() {}
    CCB_STATIC_NEW_AUTORELEASE_OBJECT_METHOD(CCMenuItemImageLoader, loader);

protected:
    CCB_VIRTUAL_NEW_AUTORELEASE_CREATECCNODE_METHOD(CCMenuItemImage);
    virtual void onHandlePropTypeSpriteFrame(CCNode* pNode, CCNode* pParent, const char* pPropertyName, CCSpriteFrame* pCCSpriteFrame, CCBReader* pCCBReader) override;
};

}  // namespace extension
}  // namespace talvo2d

#endif
