#ifndef TESTS_RESOURCES_GLTESTBASE_H
#define TESTS_RESOURCES_GLTESTBASE_H

#include "TestGL.h"
#include "FileTestBase.h"
#include "Golden.h"
#include "CCConfiguration.h"
#include "EAGL/EAGLContext.h"
#include "ImageIO/ImageCodec.h"
#include "kmath/GL/kmGL.h"
#include "kmath/kmMat4.h"
#include "shaders/CCShaderCache.h"
#include "shaders/ccGLStateCache.h"
#include "textures/CCTextureCache.h"

#include <GLES2/gl2.h>
#include <cstring>

#include <vector>

// The offscreen target, 64 x 64 pixels cleared to transparent black,
// with one unit per pixel and no blending, over fresh file roots; the
// engine's caches are purged afterwards.
class GLTestBase : public FileTestBase {
protected:
    static const int kSize = 64;

    void SetUp() override {
        FileTestBase::SetUp();
        std::string why;
        if (!talvotest::openEngineTarget(target, kSize, kSize, &why)) GTEST_SKIP() << "no headless GL: " << why;
        target.clear({0, 0, 0, 0});
        talvo2d::ccGLBlendFunc(GL_ONE, GL_ZERO);
    }

    void TearDown() override {
        if (target.isOpen()) {
            talvotest::purgeEngineGL();
            target.close();
        }
        FileTestBase::TearDown();
    }

    // The frame buffer's pixels, top row first.
    std::vector<uint8_t> readBack() { return target.read().pixels; }

    // Writes the actual frame beside the test output for a person to see.
    void writeActual(const std::string& name, const std::vector<uint8_t>& px) {
        talvotest::Image image;
        image.width = image.height = kSize;
        image.pixels = px;
        talvotest::writePng(talvotest::scratchPath(name), image);
    }

    talvotest::OffscreenTarget target;
};

#endif
