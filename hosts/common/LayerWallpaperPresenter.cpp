/*
 * Draws a view's layer tree into an offscreen GL surface once per display refresh and presents the
 * result. A display link on the main run loop drives refresh(), which asks the provider for the
 * view, builds the GL objects on first need, brings the alert layers up to date and renders. The
 * context, surface and renderer last from the first drawn frame to the destructor. Alert layers
 * are kept between frames, so an alert that stays on screen is composited only once.
 */
#include "LayerWallpaperPresenter.h"

#include "EAGL/EAGLContext.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSRunLoop.h"
#include "QuartzCore/CADisplayLink.h"
#include "QuartzCore/CAEAGLLayer.h"
#include "QuartzCore/CALayer.h"
#include "QuartzCore/CARenderer.h"
#include "QuartzCore/CGImage.h"
#include "UIKit/SDKViewCompositor.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIView.h"

#include <cstring>

LayerWallpaperPresenter::LayerWallpaperPresenter(ViewProvider provider) : m_provider(std::move(provider)) {
    m_pDisplayLink = CADisplayLink::displayLinkWithAction([this](CADisplayLink*) { refresh(); });
    // This reference is held until the destructor, which needs the link to stop it.
    m_pDisplayLink->retain();
    m_pDisplayLink->addToRunLoopForMode(NSRunLoop::mainRunLoop(), NSDefaultRunLoopMode);
}

LayerWallpaperPresenter::~LayerWallpaperPresenter() {
    // The link's action captures this, so it is stopped before anything refresh() uses is torn
    // down.
    m_pDisplayLink->invalidate();
    m_pDisplayLink->release();
    setAlerts({});
    if (m_pContext) {
        // GL names belong to a context, so this one has to be current for the deletes to reach
        // them. After a set-up that failed early the names are still 0, which GL ignores.
        EAGLContext::setCurrentContext(m_pContext);
        glDeleteFramebuffers(1, &m_uFramebuffer);
        glDeleteRenderbuffers(1, &m_uRenderbuffer);
        if (m_pRenderer) m_pRenderer->release();
        m_pRenderer = nullptr;
        EAGLContext::setCurrentContext(nullptr);
        m_pContext->release();
    }
    if (m_pSurface) m_pSurface->release();
}

// Once: a GL set-up that failed is not tried again (one log line, no
// frames).
bool LayerWallpaperPresenter::setUpGL() {
    // The renderer is made last, so a non-null one means the whole set-up succeeded.
    if (m_pRenderer) return true;
    if (m_bFailed) return false;
    // Set before the attempt so that each early return leaves it standing; after a success the
    // renderer check above answers first.
    m_bFailed = true;
    m_pContext = (new EAGLContext())->initWithAPI(kEAGLRenderingAPIOpenGLES2);
    if (!m_pContext || !EAGLContext::setCurrentContext(m_pContext)) {
        NSLog("springboard: no GL context for the wallpaper's layers");
        return false;
    }
    m_pSurface = new CAEAGLLayer();
    // Bounds and scale come before the storage call below, which sizes the renderbuffer from them:
    // 320x480 points at scale 2 give 640x960 pixels.
    m_pSurface->setBounds(UIScreen::mainScreen()->bounds());
    m_pSurface->setContentsScale(UIScreen::mainScreen()->scale());
    glGenFramebuffers(1, &m_uFramebuffer);
    glGenRenderbuffers(1, &m_uRenderbuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_uFramebuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, m_uRenderbuffer);
    if (!m_pContext->renderbufferStorageFromDrawable(GL_RENDERBUFFER, m_pSurface)) {
        NSLog("springboard: no GL surface for the wallpaper's layers");
        return false;
    }
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_uRenderbuffer);
    m_pRenderer = CARenderer::rendererWithEAGLContext(m_pContext);
    m_pRenderer->retain();
    m_pRenderer->setBounds(UIScreen::mainScreen()->bounds());
    m_pRenderer->setScale(UIScreen::mainScreen()->scale());
    return true;
}

// The alerts on screen, each drawn once by the view compositor into a
// layer of its own; an alert is kept (retained) while its layer is, so
// that a new alert at a freed one's address is never taken for it.
void LayerWallpaperPresenter::setAlerts(const std::vector<UIAlertView*>& alerts) {
    std::vector<std::pair<UIAlertView*, CALayer*>> kept;
    for (UIAlertView* alert : alerts) {
        CALayer* layer = nullptr;
        // Swapping leaves null in the old entry, so the release loop below passes over a layer
        // that is carried on.
        for (auto& entry : m_alerts)
            if (entry.first == alert) std::swap(layer, entry.second);
        if (!layer) {
            sdk::CompositedImage image;
            const double scale = UIScreen::mainScreen()->scale();
            sdk::ViewCompositor compositor;
            // An alert that cannot be drawn is not kept, so the next drawn frame tries it again.
            if (!compositor.render(alert, scale, &image, true)) continue;
            // Cairo's native words (premultiplied ARGB) to RGBA bytes.
            std::vector<uint8_t> rgba(static_cast<size_t>(image.width) * image.height * 4);
            for (int y = 0; y < image.height; ++y)
                for (int x = 0; x < image.width; ++x) {
                    uint32_t word;
                    // Rows are stepped by stride, which may be larger than width * 4, while the
                    // output is tightly packed. A word 0x80402010 becomes the bytes 40 20 10 80.
                    std::memcpy(&word, &image.pixels[static_cast<size_t>(y) * image.stride + x * 4], 4);
                    uint8_t* out = &rgba[(static_cast<size_t>(y) * image.width + x) * 4];
                    out[0] = (word >> 16) & 0xff;
                    out[1] = (word >> 8) & 0xff;
                    out[2] = word & 0xff;
                    out[3] = word >> 24;
                }
            CGImage* picture = CGImage::createWithPremultipliedRGBA(image.width, image.height, std::move(rgba));
            if (!picture) continue;
            layer = new CALayer();
            layer->setFrame(alert->frame());
            layer->setContentsScale(scale);
            layer->setContents(picture);
            picture->release();
        }
        // The new reference is taken before the old list drops its own, so an alert in both lists
        // never loses its last reference here.
        alert->retain();
        kept.emplace_back(alert, layer);
    }
    for (auto& entry : m_alerts) {
        if (entry.second) entry.second->release();
        entry.first->release();
    }
    m_alerts = std::move(kept);
}

void LayerWallpaperPresenter::refresh() {
    UIView* view = m_provider ? m_provider() : nullptr;
    if (!view || !setUpGL()) return;
    // Other code on this thread may have made its own context current since the last refresh, so
    // context and bindings are set anew for each frame.
    EAGLContext::setCurrentContext(m_pContext);
    glBindFramebuffer(GL_FRAMEBUFFER, m_uFramebuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, m_uRenderbuffer);
    // The wallpaper's alerts stand over it, as the home screen draws them:
    // their layers join the wallpaper's tree for the frame alone.
    setAlerts(sdk::windowlessAlerts());
    // Sublayers are appended, so alerts come after the view's own layers, and later alerts after
    // earlier ones.
    for (auto& entry : m_alerts) view->layer()->addSublayer(entry.second);
    m_pRenderer->setLayer(view->layer());
    m_pRenderer->beginFrameAtTime(m_pDisplayLink->timestamp());
    m_pRenderer->render();
    m_pRenderer->endFrame();
    // Taken out again before presenting, so the wallpaper's tree holds no host layers between
    // frames.
    for (auto& entry : m_alerts) entry.second->removeFromSuperlayer();
    m_pContext->presentRenderbuffer(GL_RENDERBUFFER);
}
