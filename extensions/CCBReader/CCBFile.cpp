/*
 * Keeps the nested root under one counted reference: the setter retains the new node before it
 * releases the old, and the destructor drops the last.
 */
#include "CCBReader/CCBFile.h"

namespace talvo2d {
namespace extension {

CCBFile::~CCBFile() { CC_SAFE_RELEASE(mCCBFileNode); }

CCBFile* CCBFile::create()
{
    CCBFile* ret = new CCBFile();
    ret->autorelease();
    return ret;
}

void CCBFile::setCCBFileNode(CCNode* pNode)
{
    CC_SAFE_RETAIN(pNode);
    CC_SAFE_RELEASE(mCCBFileNode);
    mCCBFileNode = pNode;
}

void CCBFile::heldObjects(CCHeldObjects& held)
{
    CCNode::heldObjects(held);
    held.member(mCCBFileNode);
}

}  // namespace extension
}  // namespace talvo2d
