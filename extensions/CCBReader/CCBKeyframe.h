#ifndef EXTENSIONS_CCBREADER_CCBKEYFRAME_H
#define EXTENSIONS_CCBREADER_CCBKEYFRAME_H

#include "cocoa/CCObject.h"

namespace talvo2d {
namespace extension {

// One keyframe of a timeline: a value at a time, reached with an easing.
class CCBKeyframe : public CCObject
{
public:
    void heldObjects(CCHeldObjects& held) override;
    CCBKeyframe() = default;
    virtual ~CCBKeyframe();

    CCObject* getValue() { return mValue; }
    void setValue(CCObject* pValue);
    float getTime() const { return mTime; }
    void setTime(float fTime) { mTime = fTime; }
    int getEasingType() const { return mEasingType; }
    void setEasingType(int nEasingType) { mEasingType = nEasingType; }
    float getEasingOpt() const { return mEasingOpt; }
    void setEasingOpt(float fEasingOpt) { mEasingOpt = fEasingOpt; }

private:
    CCObject* mValue = nullptr;
    float mTime = 0;
    int mEasingType = 0;
    float mEasingOpt = 0;
};

}  // namespace extension
}  // namespace talvo2d

#endif
