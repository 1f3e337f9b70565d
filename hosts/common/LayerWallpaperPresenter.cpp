#include "LayerWallpaperPresenter.h"

#include "EAGL/EAGLContext.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSRunLoop.h"
#include "QuartzCore/CADisplayLink.h"
#include "QuartzCore/CAEAGLLayer.h"
#include "QuartzCore/CARenderer.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIView.h"

LayerWallpaperPresenter::LayerWallpaperPresenter(ViewProvider provider) : m_provider(std::move(provider)) {
    m_pDisplayLink = CADisplayLink::displayLinkWithAction([this](CADisplayLink*) { refresh(); });
    m_pDisplayLink->retain();
    m_pDisplayLink->addToRunLoopForMode(NSRunLoop::mainRunLoop(), NSDefaultRunLoopMode);
}

LayerWallpaperPresenter::~LayerWallpaperPresenter() {
    m_pDisplayLink->invalidate();
    m_pDisplayLink->release();
    if (m_pContext) {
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
    if (m_pRenderer) return true;
    if (m_bFailed) return false;
    m_bFailed = true;
    m_pContext = (new EAGLContext())->initWithAPI(kEAGLRenderingAPIOpenGLES2);
    if (!m_pContext || !EAGLContext::setCurrentContext(m_pContext)) {
        NSLog("springboard: no GL context for the wallpaper's layers");
        return false;
    }
    m_pSurface = new CAEAGLLayer();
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

void LayerWallpaperPresenter::refresh() {
    UIView* view = m_provider ? m_provider() : nullptr;
    if (!view || !setUpGL()) return;
    EAGLContext::setCurrentContext(m_pContext);
    glBindFramebuffer(GL_FRAMEBUFFER, m_uFramebuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, m_uRenderbuffer);
    m_pRenderer->setLayer(view->layer());
    m_pRenderer->beginFrameAtTime(m_pDisplayLink->timestamp());
    m_pRenderer->render();
    m_pRenderer->endFrame();
    m_pContext->presentRenderbuffer(GL_RENDERBUFFER);
}
