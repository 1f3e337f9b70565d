#include "HostWindow.h"

#include "EAGL/EAGLContext.h"
#include "ImageIO/SDKPNGWriter.h"
#include "HostLog.h"
#include "UIKit/SDKTouchInjector.h"
#include "UIKit/UIScreen.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <vector>

namespace host {

HostWindow::~HostWindow() {
    if (m_pTexture) SDL_DestroyTexture(m_pTexture);
    if (m_pRenderer) SDL_DestroyRenderer(m_pRenderer);
    if (m_pWindow) {
        SDL_DestroyWindow(m_pWindow);
        SDL_Quit();
    }
}

bool HostWindow::open() {
    // The window's pixels are written by the CPU. Left to itself SDL
    // backs a window surface with a GL context of its own, which it
    // makes current on this thread, in place of the engine's EGL one.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    // SDL's X11 back end would otherwise load GLX, whose GL dispatch
    // then refuses to make the wallpaper's EGL contexts current.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        hostLog("no window (%s)", SDL_GetError());
        return false;
    }
    const CGRect b = UIScreen::mainScreen()->bounds();
    m_pWindow = SDL_CreateWindow("TalvoPapers", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, int(b.size.width),
                                 int(b.size.height), 0);
    m_pRenderer = m_pWindow ? SDL_CreateRenderer(m_pWindow, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (!m_pRenderer) {
        hostLog("no window (%s)", SDL_GetError());
        return false;
    }
    hostLog("window %dx%d opened on the %s video driver", int(b.size.width), int(b.size.height),
            SDL_GetCurrentVideoDriver());
    return true;
}

bool HostWindow::show(const sdk::PresentedFrame& f, const std::string& shotFile) {
    // The frame goes to the window as it is, scaled to the window.
    std::vector<uint8_t> pixels = f.readPixels();
    if (!m_pTexture)
        m_pTexture = SDL_CreateTexture(m_pRenderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING, f.width(),
                                       f.height());
    if (!m_pTexture || pixels.empty()) return true;
    SDL_UpdateTexture(m_pTexture, nullptr, pixels.data(), f.width() * 4);
    SDL_RenderClear(m_pRenderer);
    SDL_RenderCopy(m_pRenderer, m_pTexture, nullptr, nullptr);
    bool ok = true;
    if (!shotFile.empty()) {
        // What the window shows: its own pixels, read back before they go to the screen.
        int ww = 0, wh = 0;
        SDL_GetRendererOutputSize(m_pRenderer, &ww, &wh);
        std::vector<uint8_t> shot(size_t(ww) * size_t(wh) * 4);
        if (ww > 0 && wh > 0 &&
            SDL_RenderReadPixels(m_pRenderer, nullptr, SDL_PIXELFORMAT_ABGR8888, shot.data(), ww * 4) == 0 &&
            sdk::writeRGBAPNG(shotFile, ww, wh, shot)) {
            hostLog("window picture written to %s", shotFile.c_str());
        } else {
            hostLog("cannot write the window picture to %s (%s)", shotFile.c_str(), SDL_GetError());
            ok = false;
        }
    }
    SDL_RenderPresent(m_pRenderer);
    return ok;
}

bool HostWindow::pollEvents(sdk::TouchInjector* touches) {
    bool open = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) open = false;
        if (!touches) continue;
        if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT) {
            m_bMouseDown = true;
            touches->began({{1, CGPointMake(e.button.x, e.button.y)}});
        } else if (e.type == SDL_MOUSEMOTION && m_bMouseDown) {
            touches->moved({{1, CGPointMake(e.motion.x, e.motion.y)}});
        } else if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT && m_bMouseDown) {
            m_bMouseDown = false;
            touches->ended({{1, CGPointMake(e.button.x, e.button.y)}});
        }
    }
    return open;
}

}  // namespace host
