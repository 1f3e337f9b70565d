#ifndef TALVOPAPERS_APPWINDOW_H
#define TALVOPAPERS_APPWINDOW_H

#include <string>

namespace sdk {
struct CompositedImage;
class TouchInjector;
}  // namespace sdk

// The application's screen as a window: the composited pictures scaled
// to the window (the screen's size in points), the mouse as one finger
// and typed text going to the text field that has the keyboard.
class AppWindow {
public:
    AppWindow() = default;
    ~AppWindow();
    AppWindow(const AppWindow&) = delete;
    AppWindow& operator=(const AppWindow&) = delete;
    // False (logged) when there is no display or no window support.
    bool open();
    bool isOpen() const { return m_bOpen; }
    bool wasOpened() const { return m_bOpened; }
    void show(const sdk::CompositedImage& image);
    // Passes pending input on; false once the window was closed.
    bool pollEvents(sdk::TouchInjector* touches);
    // The window's own pixels as PNG.
    bool writeShot(const std::string& path);

private:
    void* m_pWindow = nullptr;
    void* m_pRenderer = nullptr;
    void* m_pTexture = nullptr;
    int m_nTextureW = 0, m_nTextureH = 0;
    bool m_bOpen = false, m_bOpened = false, m_bMouseDown = false;
};

#endif
