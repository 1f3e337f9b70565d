/*
 * Shows pictures made on the CPU in an SDL window and turns the window's input into touches and
 * typed text. Once open() has succeeded, draw() copies a picture into a texture and on into the
 * renderer, and present() brings it to the screen. pollEvents() drains the input and clears
 * m_bOpen when the window is closed, after which draw() refuses. The SDL handles are void pointers
 * in the class and are cast back by macros here, so the header needs no SDL. Without
 * TALVO_SCREEN_WINDOW the same methods are stubs that report failure.
 */
#include "ScreenWindow.h"

#include "ImageIO/SDKPNGWriter.h"
#include "UIKit/SDKTouchInjector.h"
#include "UIKit/UIResponder.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UITextInput.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

ScreenWindow::ScreenWindow(LogSink log) : m_log(std::move(log)) {}

bool ScreenWindow::displayAvailable(std::string* why) {
    // A variable that is set but empty counts as unset: with DISPLAY="" and
    // WAYLAND_DISPLAY=wayland-0 the second pass returns true. The reason is written only on
    // failure.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    if (why) *why = "neither DISPLAY nor WAYLAND_DISPLAY is set (xvfb-run -a gives the window one)";
    return false;
}

#ifdef TALVO_SCREEN_WINDOW
#define SDL_MAIN_HANDLED
#include <SDL.h>

#define WINDOW static_cast<SDL_Window*>(m_pWindow)
#define RENDERER static_cast<SDL_Renderer*>(m_pRenderer)
#define TEXTURE static_cast<SDL_Texture*>(m_pTexture)

ScreenWindow::~ScreenWindow() {
    // The order matters: destroying a renderer also frees its textures, so the texture has to go
    // first, and both go before the window they draw to.
    if (m_pTexture) SDL_DestroyTexture(TEXTURE);
    if (m_pRenderer) SDL_DestroyRenderer(RENDERER);
    if (m_pWindow) {
        SDL_DestroyWindow(WINDOW);
        SDL_Quit();
    }
}

bool ScreenWindow::open(bool keyboard) {
    // The window's pixels are written by the CPU. Left to itself SDL
    // backs a window surface with a GL context of its own, which it
    // makes current on this thread, in place of the engine's EGL one.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    // SDL's X11 back end would otherwise load GLX, whose GL dispatch
    // then refuses to make the engine's EGL contexts current.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    std::string why;
    if (!displayAvailable(&why)) {
        m_log("no window: " + why);
        return false;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        m_log(std::string("no window (") + SDL_GetError() + ")");
        return false;
    }
    // When the display named cannot be opened SDL falls back to a driver
    // that draws nowhere: the run would show nothing, and one that waits
    // for its window to close would never end.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    // The driver name is empty when SDL reports none. A driver that shows nothing is refused here
    // even when SDL_VIDEODRIVER named it and displayAvailable() therefore said yes.
    if (driver.empty() || driver == "offscreen" || driver == "dummy" || driver == "evdev") {
        const char* display = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        std::string named;
        if (display && *display) named = "DISPLAY=" + std::string(display);
        // The separator is added only when DISPLAY was named too: ":0" and "wayland-1" give
        // "DISPLAY=:0, WAYLAND_DISPLAY=wayland-1".
        if (wayland && *wayland) named += (named.empty() ? "" : ", ") + std::string("WAYLAND_DISPLAY=") + wayland;
        m_log("no window: no display could be opened" + (named.empty() ? std::string() : " (" + named + ")") +
              "; the video driver left is '" + driver + "', which shows nothing (xvfb-run -a gives the window one)");
        SDL_Quit();
        return false;
    }
    const CGRect b = UIScreen::mainScreen()->bounds();
    m_pWindow = SDL_CreateWindow("TalvoPapers", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, int(b.size.width),
                                 int(b.size.height), 0);
    m_pRenderer = m_pWindow ? SDL_CreateRenderer(WINDOW, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (!m_pRenderer) {
        m_log(std::string("no window (") + SDL_GetError() + ")");
        return false;
    }
    // Kept besides the SDL call because pollEvents() tests this flag before it passes on text or a
    // backspace.
    m_bKeyboard = keyboard;
    if (keyboard) SDL_StartTextInput();
    // m_bOpened is not cleared when the window closes, so wasOpened() can still tell a closed
    // window from one that never opened.
    m_bOpen = m_bOpened = true;
    char line[160];
    std::snprintf(line, sizeof line, "window %dx%d opened on the %s video driver", int(b.size.width),
                  int(b.size.height), SDL_GetCurrentVideoDriver());
    m_log(line);
    return true;
}

bool ScreenWindow::draw(const uint8_t* pixels, int width, int height, int stride, Pixels layout) {
    if (!m_bOpen) return false;
    // The texture is reused while size and layout stay the same. The stride is no part of the
    // test, since it is given anew with each update.
    if (!m_pTexture || m_nTextureW != width || m_nTextureH != height || m_textureLayout != layout) {
        if (m_pTexture) SDL_DestroyTexture(TEXTURE);
        // SDL names these formats by the 32-bit word, not by byte order. On a little-endian
        // machine the bytes FF 00 00 FF (opaque red as R, G, B, A) read as the word 0xFF0000FF,
        // which is ABGR.
        const Uint32 format = layout == Pixels::ArgbWords ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_ABGR8888;
        m_pTexture = SDL_CreateTexture(RENDERER, format, SDL_TEXTUREACCESS_STREAMING, width, height);
        m_nTextureW = width;
        m_nTextureH = height;
        m_textureLayout = layout;
    }
    if (!m_pTexture) return false;
    SDL_UpdateTexture(TEXTURE, nullptr, pixels, stride);
    SDL_RenderClear(RENDERER);
    // Two null rectangles stretch the whole picture over the whole window, whatever its
    // proportions.
    SDL_RenderCopy(RENDERER, TEXTURE, nullptr, nullptr);
    return true;
}

void ScreenWindow::present() {
    if (m_pRenderer) SDL_RenderPresent(RENDERER);
}

bool ScreenWindow::writeShot(const std::string& path, std::string* why) {
    int w = 0, h = 0;
    if (m_pRenderer) SDL_GetRendererOutputSize(RENDERER, &w, &h);
    // The shot has the size of the renderer's output, not of the picture given to draw(): 320x480
    // takes 320 * 480 * 4 = 614400 bytes. Without a renderer both sizes stay 0 and the test below
    // fails before SDL is asked for pixels.
    std::vector<uint8_t> shot(size_t(w) * size_t(h) * 4);
    if (w > 0 && h > 0 && SDL_RenderReadPixels(RENDERER, nullptr, SDL_PIXELFORMAT_ABGR8888, shot.data(), w * 4) == 0 &&
        sdk::writeRGBAPNG(path, w, h, shot))
        return true;
    if (why) *why = SDL_GetError();
    return false;
}

bool ScreenWindow::pollEvents(sdk::TouchInjector* touches) {
    SDL_Event e;
    while (m_bOpen && SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) m_bOpen = false;
        // Without an injector a quit is still honoured, but all other input is dropped, typed text
        // included.
        if (!touches) continue;
        if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT) {
            // Motion and release count only after a press, so the injector sees began, moved and
            // ended in that order. The window is as large as the screen in points, so mouse
            // positions need no conversion.
            m_bMouseDown = true;
            touches->began({{1, CGPointMake(e.button.x, e.button.y)}});
        } else if (e.type == SDL_MOUSEMOTION && m_bMouseDown) {
            touches->moved({{1, CGPointMake(e.motion.x, e.motion.y)}});
        } else if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT && m_bMouseDown) {
            m_bMouseDown = false;
            touches->ended({{1, CGPointMake(e.button.x, e.button.y)}});
        } else if (m_bKeyboard && e.type == SDL_TEXTINPUT) {
            // The cast gives null when there is no first responder or it takes no keys, and the
            // text is then dropped.
            if (auto* input = dynamic_cast<UIKeyInput*>(UIResponder::currentFirstResponder()))
                input->insertText(e.text.text);
        } else if (m_bKeyboard && e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_BACKSPACE) {
            if (auto* input = dynamic_cast<UIKeyInput*>(UIResponder::currentFirstResponder())) input->deleteBackward();
        }
    }
    return m_bOpen;
}

#else

ScreenWindow::~ScreenWindow() = default;
bool ScreenWindow::open(bool) {
    m_log("no window support in this build (SDL2 is missing)");
    return false;
}
bool ScreenWindow::draw(const uint8_t*, int, int, int, Pixels) { return false; }
void ScreenWindow::present() {}
bool ScreenWindow::writeShot(const std::string&, std::string* why) {
    if (why) *why = "no window support in this build";
    return false;
}
// False reads as a closed window, so a loop that runs until the window closes ends at once.
bool ScreenWindow::pollEvents(sdk::TouchInjector*) { return false; }

#endif
