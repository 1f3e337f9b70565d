#ifndef SDK_AVFOUNDATION_AVCAPTURESESSION_H
#define SDK_AVFOUNDATION_AVCAPTURESESSION_H

#include "AVFoundation/SDKCameraSource.h"
#include "Foundation/NSKeyValueObserving.h"
#include "Foundation/NSObject.h"

#include <memory>
#include <string>
#include <vector>

class AVCaptureInput;
class AVCaptureDeviceInput;
class AVCaptureOutput;
class AVCaptureVideoPreviewLayer;

extern const char* const AVCaptureSessionPresetHigh;
extern const char* const AVCaptureSessionPresetMedium;
extern const char* const AVCaptureSessionPresetLow;
extern const char* const AVCaptureSessionPreset640x480;
extern const char* const AVCaptureSessionPreset1280x720;

// Runs the camera: while running, each picture of its camera input goes
// to its preview layers and its outputs, on the run loop of the thread
// that started it (the main thread: no other threads are involved).
// Made the platform way: new AVCaptureSession() (retain count 1).
//
// Observable keys (addObserverForKeyPathOptionsContext): "running" and
// "interrupted". An interruption is what takes the camera away on the
// platform (a call, another program using it); here a host or a test
// causes it with beginInterruption() and ends it with endInterruption()
// (or sdk::beginCaptureInterruption() for every session). While
// interrupted the session is stopped and will not start; the end of the
// interruption does not restart it.
class AVCaptureSession : public NSObject {
public:
    AVCaptureSession();
    ~AVCaptureSession() override;

    const std::string& sessionPreset() const { return m_sPreset; }
    bool canSetSessionPreset(const std::string& preset) const;
    // An unknown preset is refused with a log line (the platform raises).
    void setSessionPreset(const std::string& preset);

    const std::vector<AVCaptureInput*>& inputs() const { return m_inputs; }
    // One camera input at a time; null, or an input already added, cannot be added.
    bool canAddInput(AVCaptureInput* input) const;
    // Retains the input. What cannot be added is refused with a log line
    // (the platform raises).
    void addInput(AVCaptureInput* input);
    void removeInput(AVCaptureInput* input);

    const std::vector<AVCaptureOutput*>& outputs() const { return m_outputs; }
    // Null, an output already here or one in another session cannot be added.
    bool canAddOutput(AVCaptureOutput* output) const;
    void addOutput(AVCaptureOutput* output);
    void removeOutput(AVCaptureOutput* output);

    // Without a camera input the session runs and delivers nothing.
    void startRunning();
    void stopRunning();
    bool isRunning() const { return m_bRunning; }
    bool isInterrupted() const { return m_bInterrupted; }

    void addObserverForKeyPathOptionsContext(NSKeyValueObserving* observer, const std::string& keyPath,
                                             NSKeyValueObservingOptions options, void* context);
    void removeObserverForKeyPath(NSKeyValueObserving* observer, const std::string& keyPath);

    void beginInterruption();
    void endInterruption();

    // Frames handed out since the session was made.
    uint64_t framesDelivered() const { return m_uFramesDelivered; }

    const char* className() const override { return "AVCaptureSession"; }

private:
    friend class AVCaptureVideoPreviewLayer;
    // Preview layers retain their session and register here (not retained).
    void addPreviewLayer(AVCaptureVideoPreviewLayer* layer);
    void removePreviewLayer(AVCaptureVideoPreviewLayer* layer);

    AVCaptureDeviceInput* cameraInput() const;
    void connectOutputs();
    bool startCamera();
    void stopCamera();
    void frameArrived(const sdk::CameraFrame& frame);
    void setRunning(bool running);

    std::string m_sPreset;
    std::vector<AVCaptureInput*> m_inputs;
    std::vector<AVCaptureOutput*> m_outputs;
    std::vector<AVCaptureVideoPreviewLayer*> m_previewLayers;
    std::unique_ptr<sdk::CameraSource> m_pCamera;
    bool m_bRunning = false;
    bool m_bInterrupted = false;
    uint64_t m_uFramesDelivered = 0;
    sdk::KeyValueObservers m_observers;
};

namespace sdk {
// Interrupts, or ends the interruption of, every capture session alive
// (hosts: what the phone does when a call comes in or another program
// takes the camera). Main thread.
void beginCaptureInterruption();
void endCaptureInterruption();
}  // namespace sdk

#endif
