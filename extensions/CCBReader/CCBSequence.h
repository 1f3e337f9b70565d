/*
 * Stores the data of one timeline behind plain getters and setters; only the two channels are
 * reference-counted.
 */
#ifndef EXTENSIONS_CCBREADER_CCBSEQUENCE_H
#define EXTENSIONS_CCBREADER_CCBSEQUENCE_H

#include "CCBReader/CCBSequenceProperty.h"

#include <string>

namespace talvo2d {
namespace extension {

// One named timeline of a scene file, with its callback and sound
// channels (null when it has none).
class CCBSequence : public CCObject
{
public:
    void heldObjects(CCHeldObjects& held) override;
    CCBSequence() = default;
    virtual ~CCBSequence();

    float getDuration() const { return mDuration; }
    void setDuration(float fDuration) { mDuration = fDuration; }
    // The pointer leads into mName, so it must not be used after the next setName or the end of
    // this object.
    const char* getName() const { return mName.c_str(); }
    // Null becomes an empty name, because a std::string must not be assigned from a null pointer.
    void setName(const char* pName) { mName = pName ? pName : ""; }
    int getSequenceId() const { return mSequenceId; }
    void setSequenceId(int nSequenceId) { mSequenceId = nSequenceId; }
    int getChainedSequenceId() const { return mChainedSequenceId; }
    void setChainedSequenceId(int nChainedSequenceId) { mChainedSequenceId = nChainedSequenceId; }
    // Returns the held pointer without adding a reference, so a caller that keeps it beyond the
    // next set must retain it.
    CCBSequenceProperty* getCallbackChannel() { return mCallbackChannel; }
    void setCallbackChannel(CCBSequenceProperty* callbackChannel);
    CCBSequenceProperty* getSoundChannel() { return mSoundChannel; }
    void setSoundChannel(CCBSequenceProperty* soundChannel);

private:
    float mDuration = 0;
    std::string mName;
    int mSequenceId = 0;
    int mChainedSequenceId = 0;
    CCBSequenceProperty* mCallbackChannel = nullptr;
    CCBSequenceProperty* mSoundChannel = nullptr;
};

}  // namespace extension
}  // namespace talvo2d

#endif
