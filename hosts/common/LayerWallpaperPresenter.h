#ifndef HOSTS_COMMON_LAYERWALLPAPERPRESENTER_H
#define HOSTS_COMMON_LAYERWALLPAPERPRESENTER_H

#include <GLES2/gl2.h>
#include <functional>
#include <utility>
#include <vector>

class CADisplayLink;
class CAEAGLLayer;
class CALayer;
class CARenderer;
class UIAlertView;
class EAGLContext;
class UIView;

// What the home screen's compositor does for a wallpaper made of layers
// (one with no GL view of its own): on every display refresh it draws the
// view's layer tree at the screen's pixel size into a GL surface of the
// host's and presents it, so frames reach the present hook (PNG files,
// the window) the same way as the engine's, with the alerts on screen
// that no window holds drawn over it. The view is asked for anew each
// refresh; no view, no frame. GL is set up on the first frame.
class LayerWallpaperPresenter {
public:
    typedef std::function<UIView*()> ViewProvider;
    explicit LayerWallpaperPresenter(ViewProvider provider);
    ~LayerWallpaperPresenter();
    LayerWallpaperPresenter(const LayerWallpaperPresenter&) = delete;
    LayerWallpaperPresenter& operator=(const LayerWallpaperPresenter&) = delete;

private:
    void refresh();
    bool setUpGL();
    void setAlerts(const std::vector<UIAlertView*>& alerts);

    ViewProvider m_provider;
    CADisplayLink* m_pDisplayLink = nullptr;
    EAGLContext* m_pContext = nullptr;
    CAEAGLLayer* m_pSurface = nullptr;
    CARenderer* m_pRenderer = nullptr;
    GLuint m_uFramebuffer = 0, m_uRenderbuffer = 0;
    bool m_bFailed = false;
    std::vector<std::pair<UIAlertView*, CALayer*>> m_alerts;
};

#endif
