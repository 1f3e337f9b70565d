/*
 * Holds one counted reference to each of a timeline's two channels, taken in the setters and given
 * back in the destructor.
 */
#include "CCBReader/CCBSequence.h"

namespace talvo2d {
namespace extension {

CCBSequence::~CCBSequence()
{
    CC_SAFE_RELEASE(mCallbackChannel);
    CC_SAFE_RELEASE(mSoundChannel);
}

void CCBSequence::setCallbackChannel(CCBSequenceProperty* callbackChannel)
{
    // Retaining before releasing keeps the channel alive when the object already held is set
    // again.
    CC_SAFE_RETAIN(callbackChannel);
    CC_SAFE_RELEASE(mCallbackChannel);
    mCallbackChannel = callbackChannel;
}

void CCBSequence::setSoundChannel(CCBSequenceProperty* soundChannel)
{
    CC_SAFE_RETAIN(soundChannel);
    CC_SAFE_RELEASE(mSoundChannel);
    mSoundChannel = soundChannel;
}

void CCBSequence::heldObjects(CCHeldObjects& held)
{
    CCObject::heldObjects(held);
    held.member(mCallbackChannel);
    held.member(mSoundChannel);
}

}  // namespace extension
}  // namespace talvo2d
