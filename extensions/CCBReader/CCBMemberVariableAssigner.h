#ifndef EXTENSIONS_CCBREADER_CCBMEMBERVARIABLEASSIGNER_H
#define EXTENSIONS_CCBREADER_CCBMEMBERVARIABLEASSIGNER_H

#include "base_nodes/CCNode.h"

namespace talvo2d {
namespace extension {

class CCBValue;

// Implemented by an owner, a document root or a node that takes the
// outlets and custom properties a scene file names.
class CCBMemberVariableAssigner
{
public:
    virtual ~CCBMemberVariableAssigner() {}
    virtual bool assignMemberVariable(CCObject* pTarget, const char* pMemberVariableName, CCNode* pNode) = 0;
    virtual bool assignCustomProperty(CCObject* pTarget, const char* pMemberVariableName, CCBValue* pCCBValue)
    {
        (void)pTarget;
        (void)pMemberVariableName;
        (void)pCCBValue;
        return false;
    }
};

}  // namespace extension
}  // namespace talvo2d

#endif
