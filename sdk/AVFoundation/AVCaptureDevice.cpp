/*
 * Turns a camera source choice into a device object with an id and a display name.
 * defaultDeviceWithMediaType looks the source up and goes through deviceWithSource, which turns
 * Kind::None away, so the constructor has only to tell V4L2 from picture files.
 */
#include "AVFoundation/AVCaptureDevice.h"

#include "Foundation/NSLog.h"

const char* const AVMediaTypeVideo = "vide";
const char* const AVMediaTypeAudio = "soun";

AVCaptureDevice::AVCaptureDevice(const sdk::CameraSourceChoice& source) : m_source(source) {
    if (source.kind == sdk::CameraSourceChoice::Kind::V4L2) {
        m_sUniqueID = source.device;
        m_sLocalizedName = "Camera " + source.device;
    } else {
        // Files a.png and b.png give the id "images:a.png"; the later names do not count.
        m_sUniqueID = source.files.empty() ? std::string("images") : "images:" + source.files.front();
        m_sLocalizedName = "Picture camera";
    }
}

AVCaptureDevice* AVCaptureDevice::defaultDeviceWithMediaType(const std::string& mediaType) {
    if (mediaType != AVMediaTypeVideo) return nullptr;
    sdk::CameraSourceChoice source = sdk::findCameraSource();
    if (source.kind == sdk::CameraSourceChoice::Kind::None) {
        NSLog("AVCaptureDevice: no camera (%s)", source.origin.c_str());
        return nullptr;
    }
    return deviceWithSource(source);
}

AVCaptureDevice* AVCaptureDevice::deviceWithSource(const sdk::CameraSourceChoice& source) {
    if (source.kind == sdk::CameraSourceChoice::Kind::None) return nullptr;
    AVCaptureDevice* d = new AVCaptureDevice(source);
    // The reference from new goes to the autorelease pool, so a caller that keeps the device must
    // retain it.
    d->autorelease();
    return d;
}

bool AVCaptureDevice::hasMediaType(const std::string& mediaType) const { return mediaType == AVMediaTypeVideo; }
