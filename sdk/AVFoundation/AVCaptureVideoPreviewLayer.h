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
// running session delivers becomes the layer's latest frame and, fitted
// to the layer's bounds by the video gravity, its contents (so the
// compositor draws it like any layer's image). Retains its session.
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
    // The part of the picture shown, in its pixels, and where it lies in
    // the contents image (ResizeAspect leaves clear bands around it).
    // Both are the whole picture for Resize.
    static void fitPicture(int pictureWidth, int pictureHeight, CGSize bounds, const std::string& gravity,
                           CGRect* shownPart, CGSize* contentsSize, CGPoint* placedAt);

    const char* className() const override { return "AVCaptureVideoPreviewLayer"; }

private:
    friend class AVCaptureSession;
    AVCaptureVideoPreviewLayer() = default;
    void showFrame(const sdk::CameraFrame& frame);
    void sessionWentAway() { m_pSession = nullptr; }

    AVCaptureSession* m_pSession = nullptr;
    std::string m_sVideoGravity;
    sdk::CameraFrame m_latestFrame;
    // What the contents were made from: a still camera hands out the same
    // pixels, which then need no new image.
    std::shared_ptr<const std::vector<uint8_t>> m_pShownPixels;
    CGSize m_tShownForSize = CGSizeZero;
    std::string m_sShownForGravity;
};

#endif
