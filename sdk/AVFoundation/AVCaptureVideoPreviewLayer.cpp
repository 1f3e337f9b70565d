/*
 * Turns camera frames into the layer's contents image. fitPicture works out from the bounds and
 * gravity which part of the picture to copy, how large the image is and where the part lands in
 * it; showFrame copies the rows and sets the image. The pixels, size and gravity last used are
 * kept, so an unchanged picture costs no new image. setSession keeps the retain on the session and
 * the registration with it in step.
 */
#include "AVFoundation/AVCaptureVideoPreviewLayer.h"

#include "AVFoundation/AVCaptureSession.h"
#include "Foundation/NSLog.h"
#include "QuartzCore/CGImage.h"

#include <cmath>
#include <cstring>

const char* const AVLayerVideoGravityResize = "AVLayerVideoGravityResize";
const char* const AVLayerVideoGravityResizeAspect = "AVLayerVideoGravityResizeAspect";
const char* const AVLayerVideoGravityResizeAspectFill = "AVLayerVideoGravityResizeAspectFill";

AVCaptureVideoPreviewLayer* AVCaptureVideoPreviewLayer::layerWithSession(AVCaptureSession* session) {
    AVCaptureVideoPreviewLayer* layer = new AVCaptureVideoPreviewLayer();
    // The constructor leaves the gravity empty, so the default is set here, before the session is
    // attached.
    layer->m_sVideoGravity = AVLayerVideoGravityResizeAspect;
    layer->setSession(session);
    layer->autorelease();
    return layer;
}

AVCaptureVideoPreviewLayer::~AVCaptureVideoPreviewLayer() { setSession(nullptr); }

void AVCaptureVideoPreviewLayer::setSession(AVCaptureSession* session) {
    // Without this return, setting the same session again would register the layer twice. Null
    // only detaches, which is how the destructor lets go.
    if (session == m_pSession) return;
    if (session) {
        session->retain();
        session->addPreviewLayer(this);
    }
    if (m_pSession) {
        // Unregister while the layer's retain still holds the session, because the release may
        // destroy it.
        m_pSession->removePreviewLayer(this);
        m_pSession->release();
    }
    m_pSession = session;
}

void AVCaptureVideoPreviewLayer::setVideoGravity(const std::string& gravity) {
    // Refusing unknown names matters because fitPicture treats whatever is neither Resize nor
    // ResizeAspectFill as ResizeAspect. A new gravity takes effect with the next frame.
    if (gravity != AVLayerVideoGravityResize && gravity != AVLayerVideoGravityResizeAspect &&
        gravity != AVLayerVideoGravityResizeAspectFill) {
        NSLog("AVCaptureVideoPreviewLayer: the video gravity \"%s\" is not known", gravity.c_str());
        return;
    }
    m_sVideoGravity = gravity;
}

void AVCaptureVideoPreviewLayer::fitPicture(int pw, int ph, CGSize bounds, const std::string& gravity,
                                            CGRect* shownPart, CGSize* contentsSize, CGPoint* placedAt) {
    *shownPart = CGRectMake(0, 0, pw, ph);
    *contentsSize = CGSizeMake(pw, ph);
    *placedAt = CGPointZero;
    // Written as !(x > 0) so that NaN bounds also end here, with the whole picture unplaced and
    // uncropped.
    if (gravity == AVLayerVideoGravityResize || !(bounds.width > 0) || !(bounds.height > 0) || pw <= 0 || ph <= 0)
        return;
    const double layerAspect = bounds.width / bounds.height;
    const double pictureAspect = static_cast<double>(pw) / ph;
    if (gravity == AVLayerVideoGravityResizeAspectFill) {
        // The middle of the picture, cut to the layer's shape.
        if (pictureAspect > layerAspect) {
            // A 640x480 picture in a square layer gives w = 480, cut from x = 80. At least one
            // column is kept, however narrow the layer.
            const double w = std::max(1.0, std::round(ph * layerAspect));
            *shownPart = CGRectMake(std::floor((pw - w) / 2), 0, w, ph);
        } else {
            const double h = std::max(1.0, std::round(pw / layerAspect));
            *shownPart = CGRectMake(0, std::floor((ph - h) / 2), pw, h);
        }
        *contentsSize = shownPart->size;
    } else {
        // The whole picture, with clear bands to the layer's shape.
        if (pictureAspect > layerAspect) {
            // The same 640x480 picture in a square layer gives a 640x640 image with the picture 80
            // rows down.
            const double h = std::round(pw / layerAspect);
            *contentsSize = CGSizeMake(pw, h);
            *placedAt = CGPointMake(0, std::floor((h - ph) / 2));
        } else {
            const double w = std::round(ph * layerAspect);
            *contentsSize = CGSizeMake(w, ph);
            *placedAt = CGPointMake(std::floor((w - pw) / 2), 0);
        }
        // A layer of an extreme shape would need bands many times the
        // picture's size: the picture is stretched instead.
        if (contentsSize->width * contentsSize->height > 4.0 * pw * ph) {
            *contentsSize = CGSizeMake(pw, ph);
            *placedAt = CGPointZero;
        }
    }
}

void AVCaptureVideoPreviewLayer::showFrame(const sdk::CameraFrame& frame) {
    m_latestFrame = frame;
    const CGSize size = bounds().size;
    // Comparing buffer pointers is enough: the pixels never change once made, and holding
    // m_pShownPixels keeps its address from being reused. m_latestFrame is already updated, so its
    // number and time advance even when no image is made.
    if (frame.rgba == m_pShownPixels && CGSizeEqualToSize(size, m_tShownForSize) &&
        m_sShownForGravity == m_sVideoGravity)
        return;
    CGRect part;
    CGSize contentsSize;
    CGPoint at;
    fitPicture(frame.width, frame.height, size, m_sVideoGravity, &part, &contentsSize, &at);
    const int cw = static_cast<int>(contentsSize.width), ch = static_cast<int>(contentsSize.height);
    const int px = static_cast<int>(part.origin.x), py = static_cast<int>(part.origin.y);
    const int pw = static_cast<int>(part.size.width), ph = static_cast<int>(part.size.height);
    const int ax = static_cast<int>(at.x), ay = static_cast<int>(at.y);
    // Opaque camera pixels are their own premultiplied form; the bands
    // stay clear (zero).
    std::vector<uint8_t> pixels(static_cast<size_t>(cw) * static_cast<size_t>(ch) * 4, 0);
    const uint8_t* src = frame.rgba->data();
    for (int y = 0; y < ph; ++y) {
        // Source rows are frame.width wide and target rows cw wide, so each side needs its own
        // stride.
        const uint8_t* from = src + (static_cast<size_t>(py + y) * static_cast<size_t>(frame.width) + px) * 4;
        uint8_t* to = pixels.data() + (static_cast<size_t>(ay + y) * static_cast<size_t>(cw) + ax) * 4;
        std::memcpy(to, from, static_cast<size_t>(pw) * 4);
    }
    CGImage* image = CGImage::createWithPremultipliedRGBA(cw, ch, std::move(pixels));
    setContents(image);
    if (image) image->release();
    m_pShownPixels = frame.rgba;
    m_tShownForSize = size;
    m_sShownForGravity = m_sVideoGravity;
}
