#include "CameraWallpaper.h"

#include "AVFoundation/AVCaptureDevice.h"
#include "AVFoundation/AVCaptureDeviceInput.h"
#include "AVFoundation/AVCaptureSession.h"
#include "AVFoundation/AVCaptureVideoPreviewLayer.h"
#include "AVFoundation/AVMetadataMachineReadableCodeObject.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSURL.h"
#include "UIKit/UIApplication.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

namespace {

const char* const kInterruptedKeyPath = "interrupted";
// The same code held in front of the camera shows its alert again only
// after this many seconds.
const double kCaptureInterval = 3.0;

// Only web links are offered to be opened: a code can carry any text,
// and a link of another scheme (a script, a local file, a phone number,
// a scheme that starts some other program) is not something a passing
// picture should be able to start.
bool isWebLink(const NSURL* url) {
    if (!url) return false;
    const std::string& scheme = url->scheme();
    const bool web = strcasecmp(scheme.c_str(), "http") == 0 || strcasecmp(scheme.c_str(), "https") == 0;
    return web && url->hasAuthority() && !url->host().empty();
}

template <class T>
void assignStrong(T*& slot, T* value) {
    if (value) value->retain();
    if (slot) slot->release();
    slot = value;
}

}  // namespace

NSArray CameraWallpaper::presetWallpaperOptions() {
    NSDictionary options;
    options["kSBUIMagicWallpaperThumbnailNameKey"] = NSValue("talvo-wallpaper");
    options["qr"] = NSValue::numberWithBool(true);
    return NSArray{NSValue(options)};
}

CameraWallpaper::CameraWallpaper()
    : m_pDelegate(nullptr),
      m_pCaptureSession(nullptr),
      m_pPreviewLayer(nullptr),
      m_bAnimating(false),
      m_pMetadataOutput(nullptr),
      m_pPreviousCapture(nullptr),
      m_bObservingSession(false) {}

CameraWallpaper::~CameraWallpaper() {
    if (m_pCaptureSession && m_bObservingSession)
        m_pCaptureSession->removeObserverForKeyPath(this, kInterruptedKeyPath);
    // Nothing may call this view once it is gone: reports of codes still
    // queued, and alerts still on screen that would tell it of a button.
    if (m_pMetadataOutput) m_pMetadataOutput->setMetadataObjectsDelegateQueue(nullptr, nullptr);
    for (UIAlertView* a : m_openLinkAlerts) {
        a->setDelegate(nullptr);
        a->release();
    }
    m_openLinkAlerts.clear();
    setMetadataOutput(nullptr);
    setPreviousCapture(nullptr);
    if (m_pPreviewLayer) m_pPreviewLayer->removeFromSuperlayer();
    setPreviewLayer(nullptr);
    setCaptureSession(nullptr);
}

void CameraWallpaper::setCaptureSession(AVCaptureSession* session) { assignStrong(m_pCaptureSession, session); }
void CameraWallpaper::setPreviewLayer(AVCaptureVideoPreviewLayer* layer) { assignStrong(m_pPreviewLayer, layer); }
void CameraWallpaper::setMetadataOutput(AVCaptureMetadataOutput* output) { assignStrong(m_pMetadataOutput, output); }
void CameraWallpaper::setPreviousCapture(NSDate* date) { assignStrong(m_pPreviousCapture, date); }

UIView* CameraWallpaper::initWithFrame(const CGRect& frame) {
    if (!UIView::initWithFrame(frame)) return nullptr;

    AVCaptureDevice* device = AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeVideo);
    AVCaptureDeviceInput* input = AVCaptureDeviceInput::deviceInputWithDevice(device, nullptr);

    AVCaptureSession* session = new AVCaptureSession();
    setCaptureSession(session);
    session->release();
    session->setSessionPreset(AVCaptureSessionPresetMedium);

    session->addObserverForKeyPathOptionsContext(this, kInterruptedKeyPath, NSKeyValueObservingOptionNew, nullptr);
    m_bObservingSession = true;

    // Without a camera there is no input to add (adding nothing would be
    // refused): the session then runs empty and the wallpaper stays dark.
    if (input)
        session->addInput(input);
    else
        NSLog("CameraWallpaper: no camera; the wallpaper runs without a picture");

    setPreviewLayer(AVCaptureVideoPreviewLayer::layerWithSession(session));
    m_pPreviewLayer->setFrame(CGRectMake(0, 0, 320, 480));
    m_pPreviewLayer->setVideoGravity(AVLayerVideoGravityResizeAspectFill);
    layer()->addSublayer(m_pPreviewLayer);
    return this;
}

void CameraWallpaper::layoutSubviews() {
    UIView::layoutSubviews();
    if (m_pPreviewLayer) m_pPreviewLayer->setFrame(bounds());
}

void CameraWallpaper::setWallpaperOptions(const NSDictionary& options) {
    auto it = options.find("qr");
    const bool qr = it != options.end() && it->second.boolValue();
    if (qr) {
        if (m_pMetadataOutput) return;
        AVCaptureMetadataOutput* output = new AVCaptureMetadataOutput();
        setMetadataOutput(output);
        output->release();
        m_pCaptureSession->addOutput(output);
        // The types are set once the output is in the session: only then
        // does it know which types its session's camera can give.
        output->setMetadataObjectTypes({AVMetadataObjectTypeQRCode});
        output->setMetadataObjectsDelegateQueue(this, NSRunLoop::mainRunLoop());
    } else if (m_pMetadataOutput) {
        m_pMetadataOutput->setMetadataObjectsDelegateQueue(nullptr, nullptr);
        m_pCaptureSession->removeOutput(m_pMetadataOutput);
        setMetadataOutput(nullptr);
    }
}

void CameraWallpaper::setAnimating(bool animating) {
    m_bAnimating = animating;
    if (animating) {
        if (m_pCaptureSession->isInterrupted()) return;
        m_pCaptureSession->startRunning();
    } else {
        m_pCaptureSession->stopRunning();
    }
}

void CameraWallpaper::observeValueForKeyPathOfObjectChangeContext(const std::string& keyPath, NSObject* object,
                                                                  const NSDictionary& change, void* context) {
    if (object != m_pCaptureSession || keyPath != kInterruptedKeyPath) return;
    auto it = change.find(NSKeyValueChangeNewKey);
    const bool interrupted = it != change.end() ? it->second.boolValue() : m_pCaptureSession->isInterrupted();
    if (!interrupted && m_bAnimating) m_pCaptureSession->startRunning();
}

void CameraWallpaper::captureOutputDidOutputMetadataObjectsFromConnection(
    AVCaptureOutput* captureOutput, const std::vector<AVMetadataObject*>& metadataObjects,
    AVCaptureConnection* connection) {
    AVMetadataMachineReadableCodeObject* code =
        metadataObjects.empty() ? nullptr : dynamic_cast<AVMetadataMachineReadableCodeObject*>(metadataObjects[0]);
    if (!code) return;
    if (m_pPreviousCapture && std::fabs(m_pPreviousCapture->timeIntervalSinceNow()) < kCaptureInterval) return;
    setPreviousCapture(NSDate::date());

    const std::string& text = code->stringValue();
    NSURL* url = NSURL::URLWithString(text);
    UIAlertView* alert = new UIAlertView();
    if (isWebLink(url)) {
        alert->initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles("Open link", text.c_str(), this,
                                                                             "Cancel", {"Open"});
        alert->retain();
        m_openLinkAlerts.push_back(alert);
    } else {
        if (url) NSLog("CameraWallpaper: a code holds a %s link; it is shown, not offered to be opened",
                       url->scheme().c_str());
        alert->initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles("QR", text.c_str(), nullptr, "OK", {});
    }
    alert->show();
    alert->release();
}

void CameraWallpaper::alertViewClickedButtonAtIndex(UIAlertView* alertView, int buttonIndex) {
    if (buttonIndex != 1) return;
    NSURL* url = NSURL::URLWithString(alertView->message());
    // The alert only ever carries a web link; the check stands guard
    // over the one place that hands a link to the system.
    if (!isWebLink(url)) {
        NSLog("CameraWallpaper: refused to open a link that is not a web link");
        return;
    }
    UIApplication::sharedApplication()->openURL(url);
}

void CameraWallpaper::alertViewDidDismissWithButtonIndex(UIAlertView* alertView, int buttonIndex) {
    auto it = std::find(m_openLinkAlerts.begin(), m_openLinkAlerts.end(), alertView);
    if (it == m_openLinkAlerts.end()) return;
    m_openLinkAlerts.erase(it);
    alertView->release();
}
