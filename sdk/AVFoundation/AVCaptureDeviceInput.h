#ifndef SDK_AVFOUNDATION_AVCAPTUREDEVICEINPUT_H
#define SDK_AVFOUNDATION_AVCAPTUREDEVICEINPUT_H

#include "AVFoundation/AVCaptureInput.h"

#include <string>

class AVCaptureDevice;

// A capture device as a session's input. Retains its device.
class AVCaptureDeviceInput : public AVCaptureInput {
public:
    // Autoreleased; null for a null device, with the reason in *error
    // when asked for.
    static AVCaptureDeviceInput* deviceInputWithDevice(AVCaptureDevice* device, std::string* error);
    ~AVCaptureDeviceInput() override;

    AVCaptureDevice* device() const { return m_pDevice; }
    const char* className() const override { return "AVCaptureDeviceInput"; }

private:
    explicit AVCaptureDeviceInput(AVCaptureDevice* device);
    AVCaptureDevice* m_pDevice;
};

#endif
