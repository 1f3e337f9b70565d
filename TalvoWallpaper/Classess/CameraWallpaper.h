#ifndef TALVOWALLPAPER_CAMERAWALLPAPER_H
#define TALVOWALLPAPER_CAMERAWALLPAPER_H

#include "AVFoundation/AVCaptureMetadataOutput.h"
#include "Foundation/NSKeyValueObserving.h"
#include "Foundation/NSValue.h"
#include "SpringBoard/SBFProceduralWallpaper.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UIView.h"

#include <string>
#include <vector>

class AVCaptureSession;
class AVCaptureVideoPreviewLayer;
class NSDate;

// The live camera picture as the home screen's wallpaper. With its "qr"
// option on it reads QR codes in the picture and shows what a code says;
// a web link is offered to be opened. Needs no engine.
class CameraWallpaper : public UIView,
                        public SBFProceduralWallpaper,
                        public AVCaptureMetadataOutputObjectsDelegate,
                        public UIAlertViewDelegate,
                        public NSKeyValueObserving {
public:
    static const char* identifier() { return "CameraWallpaper"; }
    static bool colorChangesSignificantly() { return true; }
    static NSArray presetWallpaperOptions();

    CameraWallpaper();
    ~CameraWallpaper() override;

    // Builds the session (without starting it) and the preview.
    UIView* initWithFrame(const CGRect& frame) override;
    void layoutSubviews() override;
    const char* className() const override { return "CameraWallpaper"; }

    // SBFProceduralWallpaper
    SBFProceduralWallpaperDelegate* delegate() const override { return m_pDelegate; }
    void setDelegate(SBFProceduralWallpaperDelegate* delegate) override { m_pDelegate = delegate; }
    void setAnimating(bool animating) override;
    UIView* view() override { return this; }
    // "qr" on or off (a missing entry is off).
    void setWallpaperOptions(const NSDictionary& options) override;
    void setWallpaperVariant(long variant) override {}

    // The properties: strong, except animating, a plain flag.
    bool animating() const { return m_bAnimating; }
    AVCaptureSession* captureSession() const { return m_pCaptureSession; }
    void setCaptureSession(AVCaptureSession* session);
    AVCaptureVideoPreviewLayer* previewLayer() const { return m_pPreviewLayer; }
    void setPreviewLayer(AVCaptureVideoPreviewLayer* layer);
    AVCaptureMetadataOutput* metadataOutput() const { return m_pMetadataOutput; }
    void setMetadataOutput(AVCaptureMetadataOutput* output);
    NSDate* previousCapture() const { return m_pPreviousCapture; }
    void setPreviousCapture(NSDate* date);

    // The session's "interrupted" key.
    void observeValueForKeyPathOfObjectChangeContext(const std::string& keyPath, NSObject* object,
                                                     const NSDictionary& change, void* context) override;
    // A code was read.
    void captureOutputDidOutputMetadataObjectsFromConnection(AVCaptureOutput* captureOutput,
                                                             const std::vector<AVMetadataObject*>& metadataObjects,
                                                             AVCaptureConnection* connection) override;
    // The "Open link" alert was answered.
    void alertViewClickedButtonAtIndex(UIAlertView* alertView, int buttonIndex) override;
    void alertViewDidDismissWithButtonIndex(UIAlertView* alertView, int buttonIndex) override;

private:
    SBFProceduralWallpaperDelegate* m_pDelegate;
    AVCaptureSession* m_pCaptureSession;
    AVCaptureVideoPreviewLayer* m_pPreviewLayer;
    bool m_bAnimating;
    AVCaptureMetadataOutput* m_pMetadataOutput;
    NSDate* m_pPreviousCapture;
    bool m_bObservingSession;
    // "Open link" alerts on screen that name this view as their delegate;
    // retained, so that the view can let go of them when it goes first.
    std::vector<UIAlertView*> m_openLinkAlerts;
};

#endif
