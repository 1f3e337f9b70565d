#ifndef EXTENSIONS_CCBREADER_CCBSELECTORRESOLVER_H
#define EXTENSIONS_CCBREADER_CCBSELECTORRESOLVER_H

#include "cocoa/CCObject.h"

namespace talvo2d {
namespace extension {

// A control's handler: the sender and the control event.
typedef void (CCObject::*SEL_CCControlHandler)(CCObject*, unsigned int);

// Implemented by an owner or a document root that turns the selector
// names of a scene file into member functions; null means not resolved.
class CCBSelectorResolver
{
public:
    virtual ~CCBSelectorResolver() {}
    virtual SEL_MenuHandler resolveMenuItemSelector(CCObject* pTarget, const char* pSelectorName) = 0;
    virtual SEL_CallFuncN resolveCallFuncSelector(CCObject* pTarget, const char* pSelectorName)
    {
        (void)pTarget;
        (void)pSelectorName;
        return nullptr;
    }
    virtual SEL_CCControlHandler resolveControlSelector(CCObject* pTarget, const char* pSelectorName) = 0;
};

}  // namespace extension
}  // namespace talvo2d

#endif
