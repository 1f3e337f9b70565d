#ifndef SDK_EAGL_EAGLCONTEXT_H
#define SDK_EAGL_EAGLCONTEXT_H

#include "Foundation/NSObject.h"

#include <GLES2/gl2.h>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class EAGLDrawable;
class EAGLContext;

enum EAGLRenderingAPI {
    kEAGLRenderingAPIOpenGLES1 = 1,
    kEAGLRenderingAPIOpenGLES2 = 2,
    kEAGLRenderingAPIOpenGLES3 = 3,
};

// Contexts made on one share group share textures, buffers and programs.
// The EGL context of the group's first member is the share root that
// later members share with; the group keeps it until the group itself
// goes (every member retains the group), so members can come and go in
// any order.
class EAGLSharegroup : public NSObject {
public:
    EAGLSharegroup();
    ~EAGLSharegroup() override;
    // The EGL context members share with; null before the first member.
    void* shareRoot() const { return m_pRoot; }
    void adoptRoot(void* eglContext);
    const char* className() const override { return "EAGLSharegroup"; }

private:
    void* m_pRoot;
};

namespace sdk {
// One presented frame, handed to the present hook while the presenting
// context is current.
class PresentedFrame {
public:
    PresentedFrame(EAGLContext* context, GLuint renderbuffer, int width, int height)
        : m_pContext(context), m_uRenderbuffer(renderbuffer), m_nWidth(width), m_nHeight(height) {}
    EAGLContext* context() const { return m_pContext; }
    GLuint renderbuffer() const { return m_uRenderbuffer; }
    int width() const { return m_nWidth; }
    int height() const { return m_nHeight; }
    // The render buffer's pixels as RGBA, top row first (empty on a GL
    // failure). The bindings of the context are left as they were.
    std::vector<uint8_t> readPixels() const;
    // readPixels() written as an RGBA PNG. Logs and returns false on failure.
    bool writePNG(const std::string& path) const;

private:
    EAGLContext* m_pContext;
    GLuint m_uRenderbuffer;
    int m_nWidth;
    int m_nHeight;
};

typedef std::function<void(const PresentedFrame&)> PresentHook;
// Installs the process-wide hook that every presentRenderbuffer runs;
// an empty function removes it. Returns the previous hook.
PresentHook setPresentHook(PresentHook hook);
// Frames presented by every context of the process so far.
unsigned long long presentedFrameCount();
// Whether headless GL works here (EGL display, ES2 context); the reason
// when it does not.
bool glAvailable(std::string* reason = nullptr);
}  // namespace sdk

// An OpenGL ES context over EGL on a surfaceless display (Mesa's
// llvmpipe when there is no GPU). There is no window surface: the engine
// draws into its own frame buffer, whose colour render buffer gets its
// storage "from the drawable", i.e. at the layer's pixel size.
//
// Made the platform way: (new EAGLContext())->initWithAPI(api); an
// initialiser that fails releases the object and returns null.
class EAGLContext : public NSObject {
public:
    EAGLContext();
    ~EAGLContext() override;

    EAGLContext* initWithAPI(EAGLRenderingAPI api);
    EAGLContext* initWithAPISharegroup(EAGLRenderingAPI api, EAGLSharegroup* sharegroup);

    // Per thread; the current context is retained while current.
    static bool setCurrentContext(EAGLContext* context);
    static EAGLContext* currentContext();

    EAGLRenderingAPI API() const { return m_eAPI; }
    EAGLSharegroup* sharegroup() const { return m_pSharegroup; }

    // Allocates the render buffer bound to target (GL_RENDERBUFFER) at the
    // drawable's pixel size and colour format. This context must be current.
    bool renderbufferStorageFromDrawable(GLenum target, EAGLDrawable* drawable);
    // Finishes the frame in the render buffer bound to target and runs the
    // present hook. This context must be current.
    bool presentRenderbuffer(GLenum target);

    const char* className() const override { return "EAGLContext"; }

private:
    EAGLRenderingAPI m_eAPI = kEAGLRenderingAPIOpenGLES2;
    EAGLSharegroup* m_pSharegroup = nullptr;
    void* m_pContext = nullptr;  // EGLContext
    void* m_pSurface = nullptr;  // 1×1 pbuffer where surfaceless contexts are missing
};

#endif
