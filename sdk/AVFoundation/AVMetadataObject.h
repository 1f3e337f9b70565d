#ifndef SDK_AVFOUNDATION_AVMETADATAOBJECT_H
#define SDK_AVFOUNDATION_AVMETADATAOBJECT_H

#include "Foundation/CGGeometry.h"
#include "Foundation/NSObject.h"

#include <string>

extern const char* const AVMetadataObjectTypeQRCode;
extern const char* const AVMetadataObjectTypeFace;

// Something found in a captured picture: its kind, where it is (in
// unit coordinates of the picture, origin top left) and when (sdk::Clock
// seconds of the frame).
class AVMetadataObject : public NSObject {
public:
    // Autoreleased; a plain object of any type (hosts and tests).
    static AVMetadataObject* objectWithTypeBoundsTime(const std::string& type, const CGRect& bounds, double time);

    const std::string& type() const { return m_sType; }
    const CGRect& bounds() const { return m_tBounds; }
    double time() const { return m_dTime; }
    const char* className() const override { return "AVMetadataObject"; }

protected:
    AVMetadataObject(const std::string& type, const CGRect& bounds, double time)
        : m_sType(type), m_tBounds(bounds), m_dTime(time) {}

private:
    std::string m_sType;
    CGRect m_tBounds;
    double m_dTime;
};

#endif
