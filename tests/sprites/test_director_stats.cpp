// The director's statistics display: three character-map labels over the
// engine's own digits image, refreshed about twice a second, drawn in the
// corner of a frame.

#include <gtest/gtest.h>

#include "CCDirector.h"
#include "Foundation/SDKClock.h"
#include "SpriteTestSupport.h"
#include "SpriteTestTextures.h"
#include "ccFPSImages.h"
#include "ccMacros.h"
#include "cocoa/CCPoolManager.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "platform/CCCommon.h"
#include "platform/ios/CCApplication.h"
#include "platform/ios/CCEGLView.h"
#include "sprite_nodes/CCSprite.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTextureCache.h"

using namespace talvo2d;
using namespace spritetest;

namespace {

// The application object a director needs to start its display link.
class StatsApplication : public CCApplication {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

}  // namespace

TEST(DirectorStats, DigitsImageIsTheProjectsOwnPng)
{
    unsigned char* data = nullptr;
    unsigned int length = 0;
    getFPSImageData(&data, &length);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(length, cc_fps_images_len());
    EXPECT_EQ(data[1], 'P');
    EXPECT_EQ(data[2], 'N');
    EXPECT_EQ(data[3], 'G');
}

// Forty frames at a stepped 60 frames per second over a scene of ten
// sprites: after the first half second the labels read 60.0 frames per
// second, 0.017 seconds per frame... and the draws of the scene. The frame
// is written for a person to look at and compared with the golden image.
TEST(DirectorStats, ShowsFrameRateSecondsAndDrawsInTheCorner)
{
    ASSERT_TRUE(startGL(320, 480));
    static StatsApplication* application = new StatsApplication();
    (void)application;
    sdk::Clock::useSteppedClock();
    CCEnableShowStatus(true);

    CCEGLView* view = CCEGLView::sharedOpenGLView();
    view->setFrameSize(320, 480);
    view->setDesignResolutionSize(320, 480, kResolutionExactFit);
    CCDirector* director = CCDirector::sharedDirector();
    CCTexture2DPixelFormat formatBefore = CCTexture2D::defaultAlphaPixelFormat();
    director->setOpenGLView(view);
    EXPECT_EQ(CCTexture2D::defaultAlphaPixelFormat(), formatBefore);
    EXPECT_NE(CCTextureCache::sharedTextureCache()->textureForKey("cc_fps_images"), nullptr);
    director->setDisplayStats(true);

    CCScene* scene = CCScene::create();
    CCTexture2D* tex = makeQuadrantTexture(32, 32);
    for (int i = 0; i < 10; ++i) {
        CCSprite* s = CCSprite::createWithTexture(tex);
        s->setPosition(CCPoint(static_cast<float>(60 + 24 * i), static_cast<float>(300 + 8 * i)));
        scene->addChild(s);
    }
    tex->release();
    director->runWithScene(scene);
    for (int frame = 0; frame < 40; ++frame) {
        sdk::Clock::advanceBy(1.0 / 60.0);
        director->drawScene();
        director->calculateMPF();
    }
    // The reset after the labels' own draws.
    EXPECT_EQ(g_uNumberOfDraws, 0u);

    director->drawScene();
    Image frame = readFrame();
    writePng(tmpPath("director-stats.png"), frame);
    std::string message;
    EXPECT_TRUE(matchesGolden(frame, "director-stats.png", 16, &message)) << message;

    director->setDisplayStats(false);
    g_uNumberOfDraws = 5;
    director->drawScene();
    EXPECT_GE(g_uNumberOfDraws, 5u);   // nothing resets the counter now
    sdk::Clock::useRealClock();
    CCEnableShowStatus(false);
    CCPoolManager::sharedPoolManager()->pop();
}
