#ifndef TESTS_RUNTIME_RENDERTESTSUPPORT_H
#define TESTS_RUNTIME_RENDERTESTSUPPORT_H

#include "TestGL.h"
#include "Golden.h"
#include "InputTestSupport.h"
#include "shaders/CCShaderCache.h"

#include <string>

namespace inputtest {

// A pool test drawing into the offscreen target, width x height pixels
// cleared to opaque black, with the engine's programs built in its
// context.
class RenderPoolTest : public PoolTest {
protected:
    RenderPoolTest(int width, int height) : m_nWidth(width), m_nHeight(height) {}
    void SetUp() override
    {
        PoolTest::SetUp();
        std::string why;
        if (!talvotest::openEngineTarget(gl, m_nWidth, m_nHeight, &why)) {
            GTEST_SKIP() << "no headless GL: " << why;
        }
        gl.clear({0, 0, 0, 255});
        talvo2d::CCShaderCache::sharedShaderCache();
    }
    void TearDown() override
    {
        drainPool();
        talvo2d::CCShaderCache::purgeSharedShaderCache();
        gl.close();
        PoolTest::TearDown();
    }
    talvotest::OffscreenTarget gl;

private:
    int m_nWidth;
    int m_nHeight;
};

}  // namespace inputtest

#endif
