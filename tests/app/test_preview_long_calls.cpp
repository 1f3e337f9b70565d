// The application's live preview of a package whose one call would hold
// the main thread for seconds: ten megabytes of text for one picture. The
// preview has no frame watch, and the application ended itself while Pango
// laid the text out; the text is refused before any layout instead, the
// package plays on, and "Back" ends the page.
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
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

class PreviewLongCalls : public PreviewDeviceTest {
protected:
    PreviewLongCalls() : PreviewDeviceTest("app-preview-long-calls") {}
};

TEST_F(PreviewLongCalls, TenMegabytesOfTextAreRefusedAndThePageGoesBack) {
    ASSERT_TRUE(scriptpackage::write(
        packages, "7251",
        "local image = CCImage:new()\n"
        "imageMade = image:initWithString(string.rep('abcdefgh ', 1111111), 1, 0, 0x33, 'Arial', 12)\n"
        "image:release()\n"
        "sceneControllerLayer():addChild(CCLabelTTF:create('after', 'Arial', 12))\n"));
    talvotest::LogCapture log;
    PreTalvoWallpaper* view = new PreTalvoWallpaper();
    view->initWithFrame(UIScreen::mainScreen()->bounds());
    ASSERT_TRUE(view->showWallpaperWithID("7251")) << log.all();
    const unsigned long long shown = view->framesShown();
    NSRunLoop::mainRunLoop()->advanceBy(0.2);
    EXPECT_TRUE(log.contains("is too large to lay out: 9999999 characters, over the limit of 65536")) << log.all();
    EXPECT_FALSE(log.contains("PackageSession: package 7251 stopped")) << log.all();
    EXPECT_GT(view->framesShown(), shown) << "the preview plays on";
    // Back.
    view->release();
    EXPECT_FALSE(PreTalvoWallpaper::engineRunning());
}

}  // namespace
