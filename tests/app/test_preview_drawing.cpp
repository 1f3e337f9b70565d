// The application's live preview keeps the home screen's frame budget,
// and that budget counts the drawing a frame queues for the GL driver's
// threads: a package of 20,000 full-screen sprites (minutes of the
// driver's time in one frame on any machine) has its first frame cut
// near the budget of a second, is stopped over it, and "Back" ends the page at once.
// The budget reads the machine's real clocks, so the row asserts how far
// the frame got (a few hundred of its sprites at most), never a time.
#include "PreTalvoWallpaper.h"
#include "PreviewDevice.h"
#include "ProgramRun.h"
#include "../plugin/ScriptPackage.h"

#include "EAGL/EAGLContext.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/SDKClock.h"
#include "Foundation/SDKPaths.h"
#include "Foundation/SDKSettings.h"
#include "UIKit/UIScreen.h"
#include "platform/CCPlatformMacros.h"
#include "sprite_nodes/SpriteDrawQueue.h"
#include "support/FrameBudget.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

class PreviewDrawingTest : public PreviewDeviceTest {
protected:
    PreviewDrawingTest() : PreviewDeviceTest("app-preview-drawing") {}
    void SetUp() override {
        PreviewDeviceTest::SetUp();
        if (laidOut()) sdk::Settings::shared().setStringForKey("1000", "talvo.frame_cpu_limit_ms");
    }
};

TEST_F(PreviewDrawingTest, TwentyThousandFullScreenSpritesAreStoppedAndBackEndsThePage) {
    const int sprites = 20000;
    ASSERT_TRUE(scriptpackage::write(
        packages, "7251",
        "local size = CCDirector:sharedDirector():getWinSize()\n"
        "local layer = sceneControllerLayer()\n"
        "for i = 1, " + std::to_string(sprites) + " do\n"
        "  local s = CCSprite:create(entry.config.image)\n"
        "  local c = s:getContentSize()\n"
        "  s:setScaleX(size.width / c.width) s:setScaleY(size.height / c.height)\n"
        "  s:setPosition(ccp(size.width / 2, size.height / 2))\n"
        "  layer:addChild(s)\n"
        "end\n"));
    talvotest::LogCapture log;
    const unsigned long long over = talvo2d::framesOverBudget();
    PreTalvoWallpaper* view = new PreTalvoWallpaper();
    view->initWithFrame(UIScreen::mainScreen()->bounds());
    ASSERT_TRUE(view->showWallpaperWithID("7251")) << log.all();
    const unsigned long quads = talvo2d::SpriteDrawQueue::counts().quads;
    advance(0.2);
    const unsigned long drawn = talvo2d::SpriteDrawQueue::counts().quads - quads;
    EXPECT_EQ(talvo2d::framesOverBudget(), over + 1);
    EXPECT_TRUE(log.contains("[LUA BUDGET] package stopped: the frame's work ran over the frame's CPU budget of 1000 ms "
                             "(package 7251)"))
        << log.all();
    // The frame ended at its budget, a few dozen screens past it at most,
    // not after all its sprites (a second of CPU is a few hundred of them
    // here, and under 2,000 on a machine seven times as fast).
    EXPECT_GT(drawn, 0u);
    EXPECT_LT(drawn, unsigned(sprites / 4)) << "sprites drawn by the stopped frame";
    // Back.
    view->release();
    EXPECT_FALSE(PreTalvoWallpaper::engineRunning());

    // The shipped package's frames are in budget, drawing and all.
    view = new PreTalvoWallpaper();
    view->initWithFrame(UIScreen::mainScreen()->bounds());
    ASSERT_TRUE(view->showWallpaperWithID("4524")) << log.all();
    const unsigned long long shown = view->framesShown();
    advance(0.2);
    EXPECT_GT(view->framesShown(), shown);
    EXPECT_EQ(talvo2d::framesOverBudget(), over + 1);
    view->release();
}

}  // namespace
