#ifndef EXTENSIONS_CCBREADER_CCSCROLLVIEWLOADER_H
#define EXTENSIONS_CCBREADER_CCSCROLLVIEWLOADER_H

#include "CCBReader/CCNodeLoader.h"
#include "GUI/CCScrollView/CCScrollView.h"

namespace talvo2d {
namespace extension {

// Builds scroll views: "contentSize" is the view size, the container is
// the root of a nested file, and the clipping, bounce, scale and
// direction settings.
class CCScrollViewLoader : public CCNodeLoader
{
public:
    virtual ~CCScrollViewLoader() {}
    CCB_STATIC_NEW_AUTORELEASE_OBJECT_METHOD(CCScrollViewLoader, loader);

protected:
    CCB_VIRTUAL_NEW_AUTORELEASE_CREATECCNODE_METHOD(CCScrollView);
    virtual void onHandlePropTypeSize(CCNode* pNode, CCNode* pParent, const char* pPropertyName, CCSize pSize, CCBReader* pCCBReader) override;
    virtual void onHandlePropTypeCCBFile(CCNode* pNode, CCNode* pParent, const char* pPropertyName, CCNode* pCCBFileNode, CCBReader* pCCBReader) override;
    virtual void onHandlePropTypeCheck(CCNode* pNode, CCNode* pParent, const char* pPropertyName, bool pCheck, CCBReader* pCCBReader) override;
    virtual void onHandlePropTypeFloat(CCNode* pNode, CCNode* pParent, const char* pPropertyName, float pFloat, CCBReader* pCCBReader) override;
    virtual void onHandlePropTypeIntegerLabeled(CCNode* pNode, CCNode* pParent, const char* pPropertyName, int pIntegerLabeled, CCBReader* pCCBReader) override;
};

}  // namespace extension
}  // namespace talvo2d

#endif
