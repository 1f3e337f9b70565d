#ifndef SDK_AVFOUNDATION_AVCAPTUREVIDEOPREVIEWLAYER_H
#define SDK_AVFOUNDATION_AVCAPTUREVIDEOPREVIEWLAYER_H

#include "AVFoundation/SDKCameraFrame.h"
#include "QuartzCore/CALayer.h"

#include <string>

class AVCaptureSession;

extern const char* const AVLayerVideoGravityResize;
extern const char* const AVLayerVideoGravityResizeAspect;
extern const char* const AVLayerVideoGravityResizeAspectFill;

// A layer that shows its session's camera picture: each frame the
// running session delivers becomes the layer's latest frame. Retains its
// session.
class AVCaptureVideoPreviewLayer : public CALayer {
public:
    // Autoreleased.
    static AVCaptureVideoPreviewLayer* layerWithSession(AVCaptureSession* session);
    ~AVCaptureVideoPreviewLayer() override;

    AVCaptureSession* session() const { return m_pSession; }
    void setSession(AVCaptureSession* session);

    // How the picture fills the bounds: stretched (Resize), whole inside
    // them (ResizeAspect, the default) or covering them, cropped
    // (ResizeAspectFill). Unknown names are refused with a log line.
    const std::string& videoGravity() const { return m_sVideoGravity; }
    void setVideoGravity(const std::string& gravity);

    // The last picture shown; invalid before the first.
    const sdk::CameraFrame& latestFrame() const { return m_latestFrame; }

    const char* className() const override { return "AVCaptureVideoPreviewLayer"; }

private:
    friend class AVCaptureSession;
    AVCaptureVideoPreviewLayer() = default;
    void showFrame(const sdk::CameraFrame& frame);
    void sessionWentAway() { m_pSession = nullptr; }

    AVCaptureSession* m_pSession = nullptr;
    std::string m_sVideoGravity;
    sdk::CameraFrame m_latestFrame;
};

#endif
