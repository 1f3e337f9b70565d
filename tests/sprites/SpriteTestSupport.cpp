#include "SpriteTestSupport.h"

#include "FileIO/PathPolicy.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CCConfiguration.h"
#include "base_nodes/CCNode.h"
#include "platform/CCFileUtils.h"
#include "kmath/GL/kmGL.h"
#include "kmath/kmMat4.h"

namespace spritetest {

static int s_width = 0;
static int s_height = 0;

Rgba Image::at(int x, int y) const
{
    const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
    return Rgba{p[0], p[1], p[2], p[3]};
}

bool startGL(int width, int height)
{
    static bool started = false;
    static GLuint fbo = 0, colour = 0;
    if (!started) {
        EGLDisplay display = EGL_NO_DISPLAY;
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay) {
            display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        }
        if (display == EGL_NO_DISPLAY) {
            display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
        }
        if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
            return false;
        }
        eglBindAPI(EGL_OPENGL_ES_API);
        const EGLint configAttribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                                        EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8, EGL_NONE};
        EGLConfig config;
        EGLint count = 0;
        if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count == 0) {
            return false;
        }
        const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
        EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
        if (context == EGL_NO_CONTEXT) {
            return false;
        }
        if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
            return false;
        }
        started = true;
        // The engine's GL limits (the largest texture) come from the context.
        talvo2d::CCConfiguration::sharedConfiguration()->gatherGPUInfo();
        // The engine reads files only inside its roots: the fixtures and
        // the test tmp folder become read roots and search paths.
        sdk::setReadRoots({std::string(TALVO_TEST_DIR) + "/data/", tmpPath("")});
        talvo2d::CCFileUtils::sharedFileUtils()->addSearchPath((std::string(TALVO_TEST_DIR) + "/data/").c_str());
        talvo2d::CCFileUtils::sharedFileUtils()->addSearchPath((tmpPath("") ).c_str());
    }
    if (width != s_width || height != s_height) {
        if (fbo) {
            glDeleteFramebuffers(1, &fbo);
            glDeleteRenderbuffers(1, &colour);
        }
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glGenRenderbuffers(1, &colour);
        glBindRenderbuffer(GL_RENDERBUFFER, colour);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            return false;
        }
        s_width = width;
        s_height = height;
    }
    glViewport(0, 0, width, height);
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLLoadIdentity();
    kmMat4 ortho;
    kmMat4OrthographicProjection(&ortho, 0, static_cast<float>(width), 0, static_cast<float>(height), -1024, 1024);
    kmGLMultMatrix(&ortho);
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    return true;
}

int viewWidth() { return s_width; }
int viewHeight() { return s_height; }

void clearTo(Rgba c)
{
    glClearColor(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

void drawNode(talvo2d::CCNode* node)
{
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLLoadIdentity();
    node->visit();
    glFinish();
}

Image readFrame()
{
    Image img;
    img.width = s_width;
    img.height = s_height;
    img.pixels.resize(static_cast<size_t>(s_width) * s_height * 4);
    std::vector<uint8_t> raw(img.pixels.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, s_width, s_height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    for (int y = 0; y < s_height; ++y) {
        memcpy(&img.pixels[static_cast<size_t>(y) * s_width * 4],
               &raw[static_cast<size_t>(s_height - 1 - y) * s_width * 4], static_cast<size_t>(s_width) * 4);
    }
    return img;
}

Rgba pixelAt(int x, int y)
{
    uint8_t p[4] = {0, 0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return Rgba{p[0], p[1], p[2], p[3]};
}

bool readPng(const std::string& path, Image* out)
{
    png_image image;
    memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    out->width = static_cast<int>(image.width);
    out->height = static_cast<int>(image.height);
    out->pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out->pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    return true;
}

bool writePng(const std::string& path, const Image& img)
{
    png_image image;
    memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(img.width);
    image.height = static_cast<png_uint_32>(img.height);
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, path.c_str(), 0, img.pixels.data(), 0, nullptr) != 0;
}

std::string dataPath(const std::string& name)
{
    return std::string(TALVO_TEST_DIR) + "/data/" + name;
}

std::string tmpPath(const std::string& name)
{
    const char* dir = getenv("TALVO_TEST_TMP");
    return std::string(dir ? dir : "/tmp") + "/" + name;
}

bool matchesGolden(const Image& actual, const std::string& goldenName, int tolerance, std::string* message)
{
    std::string goldenPath = std::string(TALVO_TEST_DIR) + "/golden/" + goldenName;
    const char* update = getenv("TALVO_UPDATE_GOLDEN");
    if (update && strcmp(update, "1") == 0) {
        writePng(goldenPath, actual);
        return true;
    }
    std::string actualPath = tmpPath("actual-" + goldenName);
    Image golden;
    if (!readPng(goldenPath, &golden)) {
        writePng(actualPath, actual);
        *message = "no golden " + goldenPath + "; actual written to " + actualPath;
        return false;
    }
    if (golden.width != actual.width || golden.height != actual.height) {
        writePng(actualPath, actual);
        *message = "size differs from " + goldenPath + "; actual written to " + actualPath;
        return false;
    }
    size_t bad = 0;
    for (size_t i = 0; i < golden.pixels.size(); ++i) {
        if (abs(static_cast<int>(golden.pixels[i]) - static_cast<int>(actual.pixels[i])) > tolerance) {
            ++bad;
        }
    }
    if (bad) {
        writePng(actualPath, actual);
        *message = std::to_string(bad) + " channel values differ by more than " + std::to_string(tolerance) +
            " from " + goldenPath + "; actual written to " + actualPath;
        return false;
    }
    return true;
}

}  // namespace spritetest

#include "Foundation/NSLog.h"

namespace spritetest {

LogCapture::LogCapture()
{
    m_previous = sdk::setLogSink([this](const std::string& line) { m_lines.push_back(line); });
}

LogCapture::~LogCapture()
{
    sdk::setLogSink(m_previous);
}

int LogCapture::count(const std::string& text) const
{
    int n = 0;
    for (const std::string& line : m_lines) {
        if (line.find(text) != std::string::npos) {
            ++n;
        }
    }
    return n;
}

}  // namespace spritetest
