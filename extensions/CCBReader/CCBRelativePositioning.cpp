/*
 * Turns the positions and scales stored in a scene file into the values set on a node, using the
 * container's size or the shared resolution scale.
 */
#include "CCBReader/CCBRelativePositioning.h"

#include "support/Saturate.h"

namespace talvo2d {
namespace extension {

float __ccbResolutionScale = 1.0f;

float ccbTruncate(float value) { return static_cast<float>(saturateToInt32(value)); }

CCPoint getAbsolutePosition(const CCPoint& pt, int nType, const CCSize& containerSize, const char* pPropName)
{
    (void)pPropName;
    const float w = containerSize.width, h = containerSize.height;
    switch (nType) {
    case kCCBPositionTypeRelativeBottomLeft: return pt;
    // Top types measure y downward from the container's top edge: with h = 320, a stored y of 20
    // gives 300.
    case kCCBPositionTypeRelativeTopLeft: return CCPoint(pt.x, h - pt.y);
    case kCCBPositionTypeRelativeTopRight: return CCPoint(w - pt.x, h - pt.y);
    case kCCBPositionTypeRelativeBottomRight: return CCPoint(w - pt.x, pt.y);
    // Each axis is a percentage of its own side, cut to a whole number: 33 percent of a width of
    // 250 is 82.5 and gives 82.
    case kCCBPositionTypePercent: return CCPoint(ccbTruncate(w * pt.x / 100.0f), ccbTruncate(h * pt.y / 100.0f));
    case kCCBPositionTypeMultiplyResolution:
        return CCPoint(pt.x * __ccbResolutionScale, pt.y * __ccbResolutionScale);
    default: return CCPoint(0, 0);
    }
}

void setRelativeScale(CCNode* pNode, float fScaleX, float fScaleY, int nType, const char* pPropName)
{
    (void)pPropName;
    CCAssert(pNode, "pNode should not be null");
    // Keeps a null node from being used even where the assertion does not stop the program.
    if (!pNode) return;
    if (nType == kCCBScaleTypeMultiplyResolution) {
        fScaleX *= __ccbResolutionScale;
        fScaleY *= __ccbResolutionScale;
    }
    pNode->setScaleX(fScaleX);
    pNode->setScaleY(fScaleY);
}

}  // namespace extension
}  // namespace talvo2d
