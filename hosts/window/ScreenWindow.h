#ifndef HOSTS_WINDOW_SCREENWINDOW_H
#define HOSTS_WINDOW_SCREENWINDOW_H

// The device's screen as a desktop window, for the home-screen host and
// the catalogue application alike: pictures made elsewhere, scaled to the
// window (the screen's size in points), the mouse as one finger and,
// where asked, typed text for the text field that has the keyboard. The
// window's pixels are drawn by the CPU, so that it never takes the GL
// context of the engine's thread. In a build without SDL2 it never opens.

#include <cstdint>
#include <functional>
#include <string>

namespace sdk {
class TouchInjector;
}

class ScreenWindow {
public:
    // How a picture's pixels lie in memory: 32-bit ARGB words (the CPU
    // compositor's), or R, G, B, A bytes (a GL frame read back).
    enum class Pixels { ArgbWords, RgbaBytes };
    // Where the window's lines go; each program puts its own name first.
    using LogSink = std::function<void(const std::string& line)>;

    explicit ScreenWindow(LogSink log);
    ~ScreenWindow();
    ScreenWindow(const ScreenWindow&) = delete;
    ScreenWindow& operator=(const ScreenWindow&) = delete;

    // A window of the screen's size; with keyboard, typed text and the
    // backspace key go to the first responder. False (logged) when there
    // is no display or no window support, and when the display named
    // cannot be opened (SDL would fall back to a driver that shows
    // nothing).
    bool open(bool keyboard);
    // Whether a window could be seen: an X or Wayland display is named,
    // or SDL_VIDEODRIVER names a video driver on purpose. Without either,
    // SDL falls back to a driver that draws nowhere, and a window that
    // runs until it is closed would never end. False with the reason.
    static bool displayAvailable(std::string* why);
    bool isOpen() const { return m_bOpen; }
    bool wasOpened() const { return m_bOpened; }

    // Puts a picture into the window, scaled to it; it shows at the next
    // present(). False when the window cannot take it (nothing to show).
    bool draw(const uint8_t* pixels, int width, int height, int stride, Pixels layout);
    void present();
    // The window's own pixels as PNG; false with the reason.
    bool writeShot(const std::string& path, std::string* why);
    // Passes pending input on; false once the window was closed.
    bool pollEvents(sdk::TouchInjector* touches);

private:
    LogSink m_log;
    void* m_pWindow = nullptr;
    void* m_pRenderer = nullptr;
    void* m_pTexture = nullptr;
    int m_nTextureW = 0, m_nTextureH = 0;
    Pixels m_textureLayout = Pixels::ArgbWords;
    bool m_bOpen = false, m_bOpened = false, m_bKeyboard = false, m_bMouseDown = false;
};

#endif
