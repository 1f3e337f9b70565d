#ifndef SDK_AVFOUNDATION_AVCAPTUREDEVICE_H
#define SDK_AVFOUNDATION_AVCAPTUREDEVICE_H

#include "AVFoundation/SDKCameraSource.h"
#include "Foundation/NSObject.h"

#include <string>

extern const char* const AVMediaTypeVideo;
extern const char* const AVMediaTypeAudio;

// A capture device: here only cameras. The camera's pictures come from
// the source that sdk::findCameraSource() names (image files, or a
// Video4Linux2 device).
class AVCaptureDevice : public NSObject {
public:
    // The machine's camera for AVMediaTypeVideo, autoreleased; null when
    // there is no camera or for any other media type.
    static AVCaptureDevice* defaultDeviceWithMediaType(const std::string& mediaType);
    // A camera over the given source (hosts and tests); null for
    // Kind::None. Autoreleased.
    static AVCaptureDevice* deviceWithSource(const sdk::CameraSourceChoice& source);

    bool hasMediaType(const std::string& mediaType) const;
    const std::string& uniqueID() const { return m_sUniqueID; }
    const std::string& localizedName() const { return m_sLocalizedName; }
    const sdk::CameraSourceChoice& source() const { return m_source; }

    const char* className() const override { return "AVCaptureDevice"; }

private:
    explicit AVCaptureDevice(const sdk::CameraSourceChoice& source);
    sdk::CameraSourceChoice m_source;
    std::string m_sUniqueID;
    std::string m_sLocalizedName;
};

#endif
