#ifndef EXTENSIONS_CCBREADER_CCBSEQUENCEPROPERTY_H
#define EXTENSIONS_CCBREADER_CCBSEQUENCEPROPERTY_H

#include "cocoa/CCArray.h"
#include "cocoa/CCObject.h"

#include <string>

namespace talvo2d {
namespace extension {

// The keyframes of one property of one node in one sequence, or the
// callback or sound channel of a sequence.
class CCBSequenceProperty : public CCObject
{
public:
    void heldObjects(CCHeldObjects& held) override;
    CCBSequenceProperty();
    virtual ~CCBSequenceProperty();
    virtual bool init();

    const char* getName() const { return mName.c_str(); }
    void setName(const char* pName) { mName = pName ? pName : ""; }
    int getType() const { return mType; }
    void setType(int nType) { mType = nType; }
    CCArray* getKeyframes() { return mKeyframes; }

private:
    std::string mName;
    int mType = 0;
    CCArray* mKeyframes = nullptr;
};

}  // namespace extension
}  // namespace talvo2d

#endif
