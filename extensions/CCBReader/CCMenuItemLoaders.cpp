/*
 * Applies scene-file values to menu items: callback and enabled flag for all of them, three state
 * images for image items. Names that do not match go down to CCNodeLoader's handlers.
 */
#include "CCBReader/CCMenuItemImageLoader.h"
#include "CCBReader/CCMenuItemLoader.h"

#include <string>

namespace talvo2d {
namespace extension {

void CCMenuItemLoader::onHandlePropTypeBlock(CCNode* pNode, CCNode* pParent, const char* pPropertyName, BlockData* pBlockData, CCBReader* pCCBReader)
{
    if (std::string(pPropertyName) == "block") {
        // The data is null when no callback was resolved; the item then keeps the target it has.
        // The caller frees the data after this call, so its fields are passed on and the pointer
        // is not kept.
        if (pBlockData) static_cast<CCMenuItem*>(pNode)->setTarget(pBlockData->target, pBlockData->menuHandler);
    } else {
        CCNodeLoader::onHandlePropTypeBlock(pNode, pParent, pPropertyName, pBlockData, pCCBReader);
    }
}

void CCMenuItemLoader::onHandlePropTypeCheck(CCNode* pNode, CCNode* pParent, const char* pPropertyName, bool pCheck, CCBReader* pCCBReader)
{
    if (std::string(pPropertyName) == "isEnabled") static_cast<CCMenuItem*>(pNode)->setEnabled(pCheck);
    else CCNodeLoader::onHandlePropTypeCheck(pNode, pParent, pPropertyName, pCheck, pCCBReader);
}

void CCMenuItemImageLoader::onHandlePropTypeSpriteFrame(CCNode* pNode, CCNode* pParent, const char* pPropertyName, CCSpriteFrame* pCCSpriteFrame, CCBReader* pCCBReader)
{
    const std::string name = pPropertyName;
    CCMenuItemImage* item = static_cast<CCMenuItemImage*>(pNode);
    if (name == "normalSpriteFrame") {
        // A null frame means an empty name or an image that was not found. The item then keeps its
        // current one.
        if (pCCSpriteFrame) item->setNormalSpriteFrame(pCCSpriteFrame);
    } else if (name == "selectedSpriteFrame") {
        if (pCCSpriteFrame) item->setSelectedSpriteFrame(pCCSpriteFrame);
    } else if (name == "disabledSpriteFrame") {
        if (pCCSpriteFrame) item->setDisabledSpriteFrame(pCCSpriteFrame);
    } else {
        CCMenuItemLoader::onHandlePropTypeSpriteFrame(pNode, pParent, pPropertyName, pCCSpriteFrame, pCCBReader);
    }
}

}  // namespace extension
}  // namespace talvo2d
