#ifndef EXTENSIONS_CCBREADER_CCBRELATIVEPOSITIONING_H
#define EXTENSIONS_CCBREADER_CCBRELATIVEPOSITIONING_H

#include "base_nodes/CCNode.h"
#include "cocoa/CCGeometry.h"

namespace talvo2d {
namespace extension {

enum
{
    kCCBPositionTypeRelativeBottomLeft,
    kCCBPositionTypeRelativeTopLeft,
    kCCBPositionTypeRelativeTopRight,
    kCCBPositionTypeRelativeBottomRight,
    kCCBPositionTypePercent,
    kCCBPositionTypeMultiplyResolution,
};

enum
{
    kCCBSizeTypeAbsolute,
    kCCBSizeTypePercent,
    kCCBSizeTypeRelativeContainer,
    kCCBSizeTypeHorizontalPercent,
    kCCBSizeTypeVerticalPercent,
    kCCBSizeTypeMultiplyResolution,
};

enum
{
    kCCBScaleTypeAbsolute,
    kCCBScaleTypeMultiplyResolution
};

// The process-wide resolution scale of scene files (1 at start), read and
// written through CCBReader::getResolutionScale/setResolutionScale.
extern float __ccbResolutionScale;

// The point to set on a node for a stored position of the given type
// inside a container of the given size; the origin for an unknown type.
CCPoint getAbsolutePosition(const CCPoint& pt, int nType, const CCSize& containerSize, const char* pPropName);

// Sets the node's scale for a stored scale of the given type.
void setRelativeScale(CCNode* pNode, float fScaleX, float fScaleY, int nType, const char* pPropName);

// Whole numbers toward zero, saturated: percent positions and sizes.
float ccbTruncate(float value);

}  // namespace extension
}  // namespace talvo2d

#endif
