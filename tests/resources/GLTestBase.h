#ifndef TESTS_RESOURCES_GLTESTBASE_H
#define TESTS_RESOURCES_GLTESTBASE_H

#include "EAGL/EAGLContext.h"
#include "FileTestBase.h"
#include "CCConfiguration.h"
#include "ImageIO/ImageCodec.h"
#include "kmath/GL/kmGL.h"
#include "kmath/kmMat4.h"
#include "shaders/CCShaderCache.h"
#include "shaders/ccGLStateCache.h"
#include "textures/CCTextureCache.h"

#include <GLES2/gl2.h>
#include <cstring>

// A headless GL context with a 64 x 64 RGBA frame buffer to draw into,
// an orthographic projection of one unit per pixel, and fresh engine
// caches.
class GLTestBase : public FileTestBase {
protected:
    static const int kSize = 64;

    void SetUp() override {
        FileTestBase::SetUp();
        std::string why;
        if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
        context = (new EAGLContext())->initWithAPI(kEAGLRenderingAPIOpenGLES2);
        ASSERT_NE(context, nullptr);
        ASSERT_TRUE(EAGLContext::setCurrentContext(context));
        talvo2d::ccGLInvalidateStateCache();
        talvo2d::CCConfiguration::sharedConfiguration()->gatherGPUInfo();
        glGenTextures(1, &target);
        glBindTexture(GL_TEXTURE_2D, target);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &fb);
        glBindFramebuffer(GL_FRAMEBUFFER, fb);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        glBindTexture(GL_TEXTURE_2D, 0);
        talvo2d::ccGLResetTextureStateCache();
        glViewport(0, 0, kSize, kSize);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        kmMat4 ortho;
        kmMat4OrthographicProjection(&ortho, 0, kSize, 0, kSize, -1, 1);
        kmGLMatrixMode(KM_GL_PROJECTION);
        kmGLLoadMatrix(&ortho);
        kmGLMatrixMode(KM_GL_MODELVIEW);
        kmGLLoadIdentity();
        talvo2d::ccGLBlendFunc(GL_ONE, GL_ZERO);
    }

    void TearDown() override {
        if (context) {
            talvo2d::CCTextureCache::purgeSharedTextureCache();
            talvo2d::CCShaderCache::purgeSharedShaderCache();
            talvo2d::CCConfiguration::purgeConfiguration();
            talvo2d::ccGLInvalidateStateCache();
            glDeleteFramebuffers(1, &fb);
            glDeleteTextures(1, &target);
            EAGLContext::setCurrentContext(nullptr);
            context->release();
            context = nullptr;
        }
        FileTestBase::TearDown();
    }

    // The frame buffer's pixels, top row first.
    std::vector<uint8_t> readBack() {
        std::vector<uint8_t> px(size_t(kSize) * kSize * 4);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        std::vector<uint8_t> flipped(px.size());
        for (int y = 0; y < kSize; ++y) {
            std::memcpy(&flipped[size_t(y) * kSize * 4], &px[size_t(kSize - 1 - y) * kSize * 4], size_t(kSize) * 4);
        }
        return flipped;
    }

    // Writes the actual frame beside the test output for a person to see.
    void writeActual(const std::string& name, const std::vector<uint8_t>& px) {
        std::vector<uint8_t> png;
        if (sdk::encodePNG(px.data(), kSize, kSize, 4, false, png)) {
            const char* tmp = std::getenv("TALVO_TEST_TMP");
            sdk::writeFileAtomically(std::string(tmp ? tmp : "/tmp") + "/" + name, png.data(), png.size());
        }
    }

    EAGLContext* context = nullptr;
    GLuint fb = 0, target = 0;
};

#endif
