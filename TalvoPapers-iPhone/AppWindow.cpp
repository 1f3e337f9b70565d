/*
 * Shows composited pictures in an SDL window and turns its mouse and keyboard events into touches
 * and text input. After open() succeeds, the caller alternates show(), which copies a picture into
 * a texture and presents it, with pollEvents(), which drains the event queue and reports whether
 * the window is still open. Closing only clears m_bOpen; the SDL objects stay until the
 * destructor. Without TALVO_APP_WINDOW the same methods exist as stubs.
 */
#include "AppWindow.h"

#include "Foundation/NSLog.h"
#include "ImageIO/SDKPNGWriter.h"
#include "UIKit/SDKTouchInjector.h"
#include "UIKit/SDKViewCompositor.h"
#include "UIKit/UIResponder.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UITextInput.h"

#include <vector>

#ifdef TALVO_APP_WINDOW
#define SDL_MAIN_HANDLED
#include <SDL.h>

// The header holds plain void pointers, so it needs no SDL types; these cast them back.
#define WINDOW static_cast<SDL_Window*>(m_pWindow)
#define RENDERER static_cast<SDL_Renderer*>(m_pRenderer)
#define TEXTURE static_cast<SDL_Texture*>(m_pTexture)

// Goes from the dependent object to its owner: the texture belongs to the renderer, and the
// renderer to the window.
AppWindow::~AppWindow() {
    if (m_pTexture) SDL_DestroyTexture(TEXTURE);
    if (m_pRenderer) SDL_DestroyRenderer(RENDERER);
    if (m_pWindow) {
        SDL_DestroyWindow(WINDOW);
        SDL_Quit();
    }
}

bool AppWindow::open() {
    // Pictures come from the CPU compositor; no GL context is wanted.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Hints are set before SDL_Init and the renderer's creation, which read them; set later they
    // could come too late.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        NSLog("TalvoPapers: no window (%s)", SDL_GetError());
        return false;
    }
    const CGRect b = UIScreen::mainScreen()->bounds();
    m_pWindow = SDL_CreateWindow("TalvoPapers", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, int(b.size.width),
                                 int(b.size.height), 0);
    m_pRenderer = m_pWindow ? SDL_CreateRenderer(WINDOW, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (!m_pRenderer) {
        NSLog("TalvoPapers: no window (%s)", SDL_GetError());
        return false;
    }
    // SDL_TEXTINPUT events, which pollEvents() turns into typed text, arrive only while text input
    // is on.
    SDL_StartTextInput();
    // m_bOpen falls when the window is closed, while m_bOpened stays true, so a closed window can
    // be told from one that never opened.
    m_bOpen = m_bOpened = true;
    NSLog("TalvoPapers: window %dx%d opened on the %s video driver", int(b.size.width), int(b.size.height),
          SDL_GetCurrentVideoDriver());
    return true;
}

void AppWindow::show(const sdk::CompositedImage& image) {
    if (!m_bOpen) return;
    // The texture is kept between frames and remade only for the first picture or a new size.
    if (!m_pTexture || m_nTextureW != image.width || m_nTextureH != image.height) {
        if (m_pTexture) SDL_DestroyTexture(TEXTURE);
        // Cairo's native pixels are ARGB words.
        m_pTexture = SDL_CreateTexture(RENDERER, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, image.width,
                                       image.height);
        m_nTextureW = image.width;
        m_nTextureH = image.height;
    }
    if (!m_pTexture) return;
    SDL_UpdateTexture(TEXTURE, nullptr, image.pixels.data(), image.stride);
    SDL_RenderClear(RENDERER);
    // Null rectangles stretch the whole texture over the whole window, so a 640 x 1136 picture
    // fills a 320 x 568 window.
    SDL_RenderCopy(RENDERER, TEXTURE, nullptr, nullptr);
    SDL_RenderPresent(RENDERER);
}

bool AppWindow::pollEvents(sdk::TouchInjector* touches) {
    SDL_Event e;
    while (m_bOpen && SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) m_bOpen = false;
        // Without an injector the queue is still drained and a close still counts, but mouse and
        // text events are dropped.
        if (!touches) continue;
        if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT) {
            m_bMouseDown = true;
            touches->began({{1, CGPointMake(e.button.x, e.button.y)}});
        } else if (e.type == SDL_MOUSEMOTION && m_bMouseDown) {
            touches->moved({{1, CGPointMake(e.motion.x, e.motion.y)}});
        } else if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT && m_bMouseDown) {
            m_bMouseDown = false;
            touches->ended({{1, CGPointMake(e.button.x, e.button.y)}});
        } else if (e.type == SDL_TEXTINPUT) {
            // The cast gives null when nothing has the keyboard or the responder takes no text,
            // and the typed text is then dropped.
            if (auto* input = dynamic_cast<UIKeyInput*>(UIResponder::currentFirstResponder()))
                input->insertText(e.text.text);
        } else if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_BACKSPACE) {
            if (auto* input = dynamic_cast<UIKeyInput*>(UIResponder::currentFirstResponder())) input->deleteBackward();
        }
    }
    return m_bOpen;
}

bool AppWindow::writeShot(const std::string& path) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(RENDERER, &w, &h);
    std::vector<uint8_t> shot(size_t(w) * size_t(h) * 4);
    // ABGR8888 words lie in memory as R, G, B, A bytes on a little-endian machine, the order the
    // PNG writer takes. Rows are w * 4 bytes with no padding, so 320 x 568 needs 727040 bytes.
    if (w <= 0 || h <= 0 || SDL_RenderReadPixels(RENDERER, nullptr, SDL_PIXELFORMAT_ABGR8888, shot.data(), w * 4) != 0 ||
        !sdk::writeRGBAPNG(path, w, h, shot)) {
        NSLog("TalvoPapers: cannot write the window picture to %s", path.c_str());
        return false;
    }
    NSLog("TalvoPapers: window picture written to %s", path.c_str());
    return true;
}

#else

// In a build without SDL, open() fails with a log line and pollEvents() answers false, as for a
// closed window, so a loop waiting on it ends.
AppWindow::~AppWindow() = default;
bool AppWindow::open() {
    NSLog("TalvoPapers: no window support in this build (SDL2 is missing)");
    return false;
}
void AppWindow::show(const sdk::CompositedImage&) {}
bool AppWindow::pollEvents(sdk::TouchInjector*) { return false; }
bool AppWindow::writeShot(const std::string&) { return false; }

#endif
