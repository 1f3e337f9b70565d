/*
 * Makes the placeholder for a nested scene file: the macro creates a CCBFile node, and the
 * overridden handler receives the nested file's root when that property is read.
 */
#ifndef EXTENSIONS_CCBREADER_CCBFILELOADER_H
#define EXTENSIONS_CCBREADER_CCBFILELOADER_H

#include "CCBReader/CCNodeLoader.h"
#include "CCBReader/CCBFile.h"

namespace talvo2d {
namespace extension {

class CCBFileLoader : public CCNodeLoader
{
public:
    virtual ~CCBFileLoader() {}
    CCB_STATIC_NEW_AUTORELEASE_OBJECT_METHOD(CCBFileLoader, loader);

protected:
    CCB_VIRTUAL_NEW_AUTORELEASE_CREATECCNODE_METHOD(CCBFile);
    virtual void onHandlePropTypeCCBFile(CCNode* pNode, CCNode* pParent, const char* pPropertyName, CCNode* pCCBFileNode, CCBReader* pCCBReader) override;
};

}  // namespace extension
}  // namespace talvo2d

#endif
