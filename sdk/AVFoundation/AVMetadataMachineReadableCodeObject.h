#ifndef SDK_AVFOUNDATION_AVMETADATAMACHINEREADABLECODEOBJECT_H
#define SDK_AVFOUNDATION_AVMETADATAMACHINEREADABLECODEOBJECT_H

#include "AVFoundation/AVMetadataObject.h"

#include <vector>

// A code read in a picture: its text and its corners (unit coordinates
// of the picture).
class AVMetadataMachineReadableCodeObject : public AVMetadataObject {
public:
    // Autoreleased. The bounds are those of the corners.
    static AVMetadataMachineReadableCodeObject* codeObjectWithTypeStringValueCornersTime(
        const std::string& type, const std::string& stringValue, const std::vector<CGPoint>& corners, double time);

    const std::string& stringValue() const { return m_sStringValue; }
    const std::vector<CGPoint>& corners() const { return m_corners; }
    const char* className() const override { return "AVMetadataMachineReadableCodeObject"; }

private:
    AVMetadataMachineReadableCodeObject(const std::string& type, const std::string& stringValue,
                                        const std::vector<CGPoint>& corners, const CGRect& bounds, double time)
        : AVMetadataObject(type, bounds, time), m_sStringValue(stringValue), m_corners(corners) {}
    std::string m_sStringValue;
    std::vector<CGPoint> m_corners;
};

#endif
