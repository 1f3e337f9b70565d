// The application's live preview of a package whose script, called from
// one of the engine's walks, lets go of what the walk holds or asks for
// another pass of the list that calls it (the rows the home screen plays
// too, see ../plugin/WalkRows.h). The walk freed what it went on using,
// and the application died with it. What goes is freed when the walk
// ends instead, a second pass is refused with a script error naming the
// call and its line, the package plays on, and after "Back" the next
// package plays.
#include "../plugin/ScriptPackage.h"
#include "../plugin/WalkRows.h"
#include "PreTalvoWallpaper.h"
#include "PreviewDevice.h"

#include "LogCapture.h"
#include "UIKit/UIScreen.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class PreviewWalks : public PreviewDeviceTest, public ::testing::WithParamInterface<walkrows::WalkRow> {
protected:
    PreviewWalks() : PreviewDeviceTest("app-preview-walks") {}
};

TEST_P(PreviewWalks, WhatAWalkHoldsOutlivesItAndTheNextPackagePlays) {
    if (!laidOut()) return;
    const walkrows::WalkRow& row = GetParam();
    ASSERT_TRUE(scriptpackage::write(packages, row.id, walkrows::setupOf(row)));
    talvotest::LogCapture log;
    PreTalvoWallpaper* view = new PreTalvoWallpaper();
    view->initWithFrame(UIScreen::mainScreen()->bounds());
    ASSERT_TRUE(view->showWallpaperWithID(row.id)) << log.all();
    const unsigned long long shown = view->framesShown();
    advance(0.5);
    if (row.error) {
        EXPECT_TRUE(log.contains(walkrows::errorLineOf(row))) << walkrows::errorLineOf(row) << "\n" << log.all();
    } else {
        EXPECT_FALSE(log.contains("[LUA ERROR]")) << log.all();
    }
    EXPECT_FALSE(log.contains("PackageSession: package " + std::string(row.id) + " stopped")) << log.all();
    EXPECT_GT(view->framesShown(), shown) << "the package plays on";
    backAndTheNextPackagePlays(view, log.all());
}

INSTANTIATE_TEST_SUITE_P(Rows, PreviewWalks, ::testing::ValuesIn(walkrows::kWalkRows),
                         [](const ::testing::TestParamInfo<walkrows::WalkRow>& info) {
                             return std::string(info.param.id);
                         });

}  // namespace
