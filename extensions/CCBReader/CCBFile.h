#ifndef EXTENSIONS_CCBREADER_CCBFILE_H
#define EXTENSIONS_CCBREADER_CCBFILE_H

#include "base_nodes/CCNode.h"

namespace talvo2d {
namespace extension {

// The placeholder node of a nested scene file while the outer file is
// read: it holds the nested file's root, which then takes its place.
class CCBFile : public CCNode
{
public:
    void heldObjects(CCHeldObjects& held) override;
    CCBFile() = default;
    virtual ~CCBFile();
    static CCBFile* create();

    CCNode* getCCBFileNode() { return mCCBFileNode; }
    void setCCBFileNode(CCNode* pNode);

private:
    CCNode* mCCBFileNode = nullptr;
};

}  // namespace extension
}  // namespace talvo2d

#endif
