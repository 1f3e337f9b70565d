#include "AVFoundation/AVCaptureVideoPreviewLayer.h"

#include "AVFoundation/AVCaptureSession.h"
#include "Foundation/NSLog.h"

const char* const AVLayerVideoGravityResize = "AVLayerVideoGravityResize";
const char* const AVLayerVideoGravityResizeAspect = "AVLayerVideoGravityResizeAspect";
const char* const AVLayerVideoGravityResizeAspectFill = "AVLayerVideoGravityResizeAspectFill";

AVCaptureVideoPreviewLayer* AVCaptureVideoPreviewLayer::layerWithSession(AVCaptureSession* session) {
    AVCaptureVideoPreviewLayer* layer = new AVCaptureVideoPreviewLayer();
    layer->m_sVideoGravity = AVLayerVideoGravityResizeAspect;
    layer->setSession(session);
    layer->autorelease();
    return layer;
}

AVCaptureVideoPreviewLayer::~AVCaptureVideoPreviewLayer() { setSession(nullptr); }

void AVCaptureVideoPreviewLayer::setSession(AVCaptureSession* session) {
    if (session == m_pSession) return;
    if (session) {
        session->retain();
        session->addPreviewLayer(this);
    }
    if (m_pSession) {
        m_pSession->removePreviewLayer(this);
        m_pSession->release();
    }
    m_pSession = session;
}

void AVCaptureVideoPreviewLayer::setVideoGravity(const std::string& gravity) {
    if (gravity != AVLayerVideoGravityResize && gravity != AVLayerVideoGravityResizeAspect &&
        gravity != AVLayerVideoGravityResizeAspectFill) {
        NSLog("AVCaptureVideoPreviewLayer: the video gravity \"%s\" is not known", gravity.c_str());
        return;
    }
    m_sVideoGravity = gravity;
}

void AVCaptureVideoPreviewLayer::showFrame(const sdk::CameraFrame& frame) { m_latestFrame = frame; }
