/*
 * Owns a keyframe's value by reference count: the setter retains before it releases, so setting
 * the same object again is harmless.
 */
#include "CCBReader/CCBKeyframe.h"

namespace talvo2d {
namespace extension {

CCBKeyframe::~CCBKeyframe() { CC_SAFE_RELEASE(mValue); }

void CCBKeyframe::setValue(CCObject* pValue)
{
    CC_SAFE_RETAIN(pValue);
    CC_SAFE_RELEASE(mValue);
    mValue = pValue;
}

void CCBKeyframe::heldObjects(CCHeldObjects& held)
{
    CCObject::heldObjects(held);
    held.member(mValue);
}

}  // namespace extension
}  // namespace talvo2d
