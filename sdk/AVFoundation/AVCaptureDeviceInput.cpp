/*
 * Wraps a capture device as a session input and holds one reference to it from construction to
 * destruction. The constructor retains without a null test, so the factory turns a null device
 * away first.
 */
#include "AVFoundation/AVCaptureDeviceInput.h"

#include "AVFoundation/AVCaptureDevice.h"

AVCaptureDeviceInput::AVCaptureDeviceInput(AVCaptureDevice* device) : m_pDevice(device) { m_pDevice->retain(); }

AVCaptureDeviceInput::~AVCaptureDeviceInput() { m_pDevice->release(); }

AVCaptureDeviceInput* AVCaptureDeviceInput::deviceInputWithDevice(AVCaptureDevice* device, std::string* error) {
    if (!device) {
        if (error) *error = "no capture device";
        return nullptr;
    }
    AVCaptureDeviceInput* input = new AVCaptureDeviceInput(device);
    input->autorelease();
    return input;
}
