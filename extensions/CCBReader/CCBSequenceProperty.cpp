/*
 * Owns the keyframe array of a property, empty from construction on and released with the object.
 */
#include "CCBReader/CCBSequenceProperty.h"

namespace talvo2d {
namespace extension {

CCBSequenceProperty::CCBSequenceProperty() { init(); }

CCBSequenceProperty::~CCBSequenceProperty() { CC_SAFE_RELEASE(mKeyframes); }

bool CCBSequenceProperty::init()
{
    // A repeated init gives up the old array first, then starts again empty.
    CC_SAFE_RELEASE(mKeyframes);
    mKeyframes = new CCArray();
    mKeyframes->init();
    return true;
}

void CCBSequenceProperty::heldObjects(CCHeldObjects& held)
{
    CCObject::heldObjects(held);
    held.member(mKeyframes);
}

}  // namespace extension
}  // namespace talvo2d
