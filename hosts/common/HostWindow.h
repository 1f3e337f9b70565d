#ifndef HOSTS_COMMON_HOSTWINDOW_H
#define HOSTS_COMMON_HOSTWINDOW_H

#include <string>

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;

namespace sdk {
class PresentedFrame;
class TouchInjector;
}  // namespace sdk

namespace host {

// A window that shows the presented frames, scaled to it, with the mouse
// as one finger. Its pixels are drawn by the CPU, so that the window never
// takes the GL context of the wallpaper's thread.
class HostWindow {
public:
    HostWindow() = default;
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    // A window of the screen's size; logs and returns false when there is
    // no display to open it on.
    bool open();
    // Shows one frame. With a shot file, the window's own pixels are read
    // back before they go to the screen and written there as PNG; false
    // when that fails.
    bool show(const sdk::PresentedFrame& frame, const std::string& shotFile);
    // Passes pending mouse events to the touches (when there are any);
    // false once the window was closed.
    bool pollEvents(sdk::TouchInjector* touches);

private:
    SDL_Window* m_pWindow = nullptr;
    SDL_Renderer* m_pRenderer = nullptr;
    SDL_Texture* m_pTexture = nullptr;
    bool m_bMouseDown = false;
};

}  // namespace host

#endif
