#ifndef SDK_EAGL_SDKEGLDISPLAY_H
#define SDK_EAGL_SDKEGLDISPLAY_H

#include <EGL/egl.h>
#include <string>

namespace sdk {
// The process's one EGL display: Mesa's surfaceless platform when it is
// there, the default display otherwise. Made on first use.
struct EGLDisplayInfo {
    EGLDisplay display = EGL_NO_DISPLAY;
    bool noConfigContext = false;   // contexts need no config
    bool surfaceless = false;       // contexts can be current without a surface
    EGLConfig config = nullptr;     // for pbuffer surfaces and configured contexts
    std::string error;              // why there is no display
};
const EGLDisplayInfo& eglDisplayInfo();
// Creates an ES context of the major version, sharing with share (may be
// EGL_NO_CONTEXT).
EGLContext createGLESContext(int majorVersion, EGLContext share);
}  // namespace sdk

#endif
