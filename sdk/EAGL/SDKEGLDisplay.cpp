/*
 * Brings up the process's one EGL display and makes OpenGL ES contexts on it. The first call to
 * eglDisplayInfo() does the setup, and later calls return the same record; createGLESContext()
 * starts from it, so no other initialisation is needed. Both watch for driver threads that start
 * during their EGL calls.
 */
#include "EAGL/SDKEGLDisplay.h"

#include "EAGL/GLDriverThreads.h"

#include <EGL/eglext.h>
#include <mutex>

namespace sdk {

const EGLDisplayInfo& eglDisplayInfo() {
    static EGLDisplayInfo info;
    static std::once_flag once;
    std::call_once(once, [] {
        // The driver may start its threads with its display.
        GLDriverThreadWatch driverThreads;
        EGLDisplay d = EGL_NO_DISPLAY;
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay) d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0, minor = 0;
        // The default display is the second choice, tried when the surfaceless platform is missing
        // or doesn't initialise.
        if (d == EGL_NO_DISPLAY || !eglInitialize(d, &major, &minor)) {
            d = eglGetDisplay(EGL_DEFAULT_DISPLAY);
            if (d == EGL_NO_DISPLAY || !eglInitialize(d, &major, &minor)) {
                info.error = "no EGL display (eglInitialize failed)";
                return;
            }
        }
        const char* ext = eglQueryString(d, EGL_EXTENSIONS);
        std::string extensions = ext ? ext : "";
        auto has = [&](const char* name) {
            size_t pos = 0;
            std::string n(name);
            while ((pos = extensions.find(n, pos)) != std::string::npos) {
                size_t end = pos + n.size();
                if ((pos == 0 || extensions[pos - 1] == ' ') && (end == extensions.size() || extensions[end] == ' '))
                    return true;
                pos = end;
            }
            return false;
        };
        info.noConfigContext = has("EGL_KHR_no_config_context") || has("EGL_MESA_configless_context");
        info.surfaceless = has("EGL_KHR_surfaceless_context");
        const EGLint attrs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                                EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                EGL_NONE};
        EGLint n = 0;
        if (!eglChooseConfig(d, attrs, &info.config, 1, &n) || n < 1) info.config = nullptr;
        // A missing config is an error only if contexts can't do without one, which takes both
        // extensions.
        if (!info.config && !(info.noConfigContext && info.surfaceless)) {
            info.error = "no EGL config for OpenGL ES 2";
            return;
        }
        // Stored last, after every check, because callers take a set display to mean that contexts
        // can be made.
        info.display = d;
    });
    return info;
}

EGLContext createGLESContext(int majorVersion, EGLContext share) {
    const EGLDisplayInfo& info = eglDisplayInfo();
    if (info.display == EGL_NO_DISPLAY) return EGL_NO_CONTEXT;
    // The bound API is per-thread state in EGL, so it is set on every call.
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint attrs[] = {EGL_CONTEXT_MAJOR_VERSION, majorVersion, EGL_NONE};
    // EAGLContext tests the same two flags before it skips the pbuffer; the two conditions must
    // agree.
    EGLConfig config = info.noConfigContext && info.surfaceless ? EGL_NO_CONFIG_KHR : info.config;
    // A software rasteriser starts its workers with the first context.
    GLDriverThreadWatch driverThreads;
    return eglCreateContext(info.display, config, share, attrs);
}

}  // namespace sdk
