#include "EffectsTestSupport.h"

#include "CCDirector.h"
#include "CCScheduler.h"
#include "base_nodes/CCNode.h"
#include "cocoa/CCPoolManager.h"
#include "textures/CCTexture2D.h"

#include <GLES2/gl2.h>
#include <cstdlib>
#include <vector>

namespace effectstest {

namespace {

talvotest::OffscreenTarget& target()
{
    // Never closed: the engine's caches hold what was made in its context.
    static talvotest::OffscreenTarget* shared = new talvotest::OffscreenTarget();
    return *shared;
}

}  // namespace

bool startGL(int width, int height)
{
    if (!talvotest::openEngineTarget(target(), width, height, nullptr)) return false;
    talvo2d::CCDirector* director = talvo2d::CCDirector::sharedDirector();
    director->setContentScaleFactor(1);
    director->setWinSizeInPoints(talvo2d::CCSize(static_cast<float>(width), static_cast<float>(height)));
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    return true;
}

void clearTo(Rgba colour) { target().clear(colour); }
Image readFrame() { return target().read(); }
Rgba pixelAt(int x, int y) { return target().pixelAt(x, y); }

talvo2d::CCTexture2D* newTestTexture(int size)
{
    std::vector<unsigned char> data(static_cast<size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            unsigned char* p = &data[(static_cast<size_t>(y) * size + x) * 4];
            const bool dark = ((x / 16) + (y / 16)) % 2 == 0;
            const unsigned char shade = static_cast<unsigned char>(64 + 191 * x / (size - 1));
            p[0] = dark ? shade : 255;
            p[1] = dark ? 32 : static_cast<unsigned char>(255 - shade / 2);
            p[2] = dark ? static_cast<unsigned char>(255 - shade) : 64;
            p[3] = 255;
        }
    }
    auto* tex = new talvo2d::CCTexture2D();
    tex->initWithData(data.data(), talvo2d::kCCTexture2DPixelFormat_RGBA8888, size, size,
                      talvo2d::CCSize(static_cast<float>(size), static_cast<float>(size)));
    return tex;
}

talvo2d::CCTexture2D* newPlainTexture(int width, int height, Rgba colour)
{
    std::vector<unsigned char> data(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < data.size(); i += 4) {
        data[i] = colour.r;
        data[i + 1] = colour.g;
        data[i + 2] = colour.b;
        data[i + 3] = colour.a;
    }
    auto* tex = new talvo2d::CCTexture2D();
    tex->initWithData(data.data(), talvo2d::kCCTexture2DPixelFormat_RGBA8888, width, height,
                      talvo2d::CCSize(static_cast<float>(width), static_cast<float>(height)));
    return tex;
}

void EffectsTest::SetUp()
{
    ASSERT_TRUE(startGL(128, 128));
    // The shaking and shuffling effects draw from the process-wide
    // generator: every test starts from the same sequence.
    std::srand(1);
    m_pStage = new talvo2d::CCNode();
    m_pStage->init();
    m_pStage->onEnter();
    m_pStage->onEnterTransitionDidFinish();
}

void EffectsTest::TearDown()
{
    m_pStage->onExit();
    m_pStage->removeAllChildrenWithCleanup(true);
    m_pStage->release();
    talvo2d::CCPoolManager::sharedPoolManager()->pop();
}

void EffectsTest::step(float dt, int n)
{
    talvo2d::CCScheduler* scheduler = talvo2d::CCDirector::sharedDirector()->getScheduler();
    for (int i = 0; i < n; ++i) scheduler->update(dt);
}

}  // namespace effectstest
