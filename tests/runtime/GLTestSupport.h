/*
 * Provides an off-screen GL surface for tests and a comparison of what was drawn with a stored
 * PNG. A test calls open(), draws, reads the pixels with read() or matchesGolden(), and finally
 * calls close(); there is no destructor that does this. Pixels are held bottom row first, as GL
 * returns them, and are turned over only for PNG files. The size given to open() governs the later
 * reads and comparisons.
 */
#ifndef TESTS_INPUT_GLTESTSUPPORT_H
#define TESTS_INPUT_GLTESTSUPPORT_H

#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "EAGL/EAGLContext.h"
#include "EAGL/SDKPNGWriter.h"
#include "kmath/GL/kmGL.h"
#include "kmath/kmMat4.h"
#include "shaders/ccGLStateCache.h"

namespace inputtest {

// A current ES2 context drawing into an off-screen RGBA frame buffer of
// the given size, with an orthographic projection in points (1 point =
// 1 pixel, origin bottom left) on the GL matrix stacks.
class OffscreenGL {
public:
    // Returns false with a reason in why, which must not be null. After an incomplete frame buffer
    // the context is still held, so isOpen() is true and close() is needed to release it.
    bool open(int width, int height, std::string* why)
    {
        if (!sdk::glAvailable(why)) {
            return false;
        }
        m_pContext = (new EAGLContext())->initWithAPI(kEAGLRenderingAPIOpenGLES2);
        if (!m_pContext || !EAGLContext::setCurrentContext(m_pContext)) {
            *why = "no context";
            return false;
        }
        // The engine's GL state cache outlives contexts: start it afresh.
        talvo2d::ccGLInvalidateStateCache();
        m_nWidth = width;
        m_nHeight = height;
        glGenFramebuffers(1, &m_uFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, m_uFramebuffer);
        glGenRenderbuffers(1, &m_uColor);
        glBindRenderbuffer(GL_RENDERBUFFER, m_uColor);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_uColor);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            *why = "incomplete frame buffer";
            return false;
        }
        glViewport(0, 0, width, height);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);

        kmGLMatrixMode(KM_GL_PROJECTION);
        kmGLLoadIdentity();
        kmMat4 ortho;
        kmMat4OrthographicProjection(&ortho, 0, static_cast<float>(width), 0, static_cast<float>(height), -1024,
                                     1024);
        kmGLMultMatrix(&ortho);
        // Leaves the model-view stack selected, so that transforms made by a test do not alter the
        // projection.
        kmGLMatrixMode(KM_GL_MODELVIEW);
        kmGLLoadIdentity();
        return true;
    }

    bool isOpen() const { return m_pContext != nullptr; }

    // The GL objects are deleted while their context is still current, since the delete calls act
    // on that one. Calling it again does nothing because the pointer has been cleared.
    void close()
    {
        if (!m_pContext) {
            return;
        }
        glDeleteRenderbuffers(1, &m_uColor);
        glDeleteFramebuffers(1, &m_uFramebuffer);
        EAGLContext::setCurrentContext(nullptr);
        m_pContext->release();
        m_pContext = nullptr;
    }

    // RGBA rows, bottom row first (GL order).
    std::vector<uint8_t> read() const
    {
        std::vector<uint8_t> px(static_cast<size_t>(m_nWidth) * m_nHeight * 4);
        glReadPixels(0, 0, m_nWidth, m_nHeight, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return px;
    }

    // y counts from the bottom. On a surface 100 wide, pixel (3, 2) starts at byte (2 * 100 + 3) *
    // 4 = 812. The result points into px, and x and y are not checked.
    const uint8_t* at(const std::vector<uint8_t>& px, int x, int y) const
    {
        return &px[(static_cast<size_t>(y) * m_nWidth + x) * 4];
    }

    // Compares with the golden PNG beside the tests (top row first, as PNG
    // stores it). Up to maxBadPixels may differ by more than tolerance; a
    // failing comparison writes the actual image next to the test output.
    // TALVO_UPDATE_GOLDEN=1 rewrites the golden instead.
    ::testing::AssertionResult matchesGolden(const std::string& name, int tolerance, int maxBadPixels) const
    {
        std::vector<uint8_t> px = read();
        std::vector<uint8_t> top(px.size());
        size_t row = static_cast<size_t>(m_nWidth) * 4;
        // Turns the rows over: with a height of 4, output row 0 is copied from GL row 3.
        for (int y = 0; y < m_nHeight; ++y) {
            std::copy(px.begin() + (m_nHeight - 1 - y) * row, px.begin() + (m_nHeight - y) * row,
                      top.begin() + y * row);
        }
        std::string golden = std::string(TALVO_TEST_DIR) + "/golden/" + name + ".png";
        const char* update = getenv("TALVO_UPDATE_GOLDEN");
        if (update && *update == '1') {
            sdk::writeRGBAPNG(golden, m_nWidth, m_nHeight, top);
            return ::testing::AssertionSuccess();
        }
        int w = 0, h = 0;
        std::vector<uint8_t> expected;
        const char* tmp = getenv("TALVO_TEST_TMP");
        std::string actual = std::string(tmp ? tmp : "/tmp") + "/" + name + ".actual.png";
        // Equal dimensions are required before comparing, because the loop below uses the same
        // index for both buffers.
        if (!sdk::readRGBAPNG(golden, &w, &h, &expected) || w != m_nWidth || h != m_nHeight) {
            sdk::writeRGBAPNG(actual, m_nWidth, m_nHeight, top);
            return ::testing::AssertionFailure() << "no usable golden " << golden << "; actual in " << actual;
        }
        int bad = 0;
        for (size_t i = 0; i < top.size(); i += 4) {
            for (int c = 0; c < 4; ++c) {
                if (std::abs(int(top[i + c]) - int(expected[i + c])) > tolerance) {
                    ++bad;
                    // One channel over the tolerance marks the pixel; stopping here keeps it from
                    // being counted up to four times.
                    break;
                }
            }
        }
        if (bad > maxBadPixels) {
            sdk::writeRGBAPNG(actual, m_nWidth, m_nHeight, top);
            return ::testing::AssertionFailure() << bad << " pixels differ from " << golden << "; actual in " << actual;
        }
        return ::testing::AssertionSuccess();
    }

private:
    EAGLContext* m_pContext = nullptr;
    GLuint m_uFramebuffer = 0;
    GLuint m_uColor = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
};

}  // namespace inputtest

#endif
