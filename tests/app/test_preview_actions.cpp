// The application's live preview of a package whose callback gives the
// action running it new parts while that action is being stepped, then
// collects its garbage (the rows the home screen plays too, see
// ../plugin/ActionStepRows.h). The parts given away were freed under the
// step; the call is refused with a script error naming it instead, the
// package plays on, and after "Back" the next package plays.
#include "../plugin/ActionStepRows.h"
#include "../plugin/ScriptPackage.h"
#include "PreTalvoWallpaper.h"
#include "PreviewDevice.h"

#include "LogCapture.h"
#include "UIKit/UIScreen.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class PreviewActionSteps : public PreviewDeviceTest, public ::testing::WithParamInterface<actionsteps::StepRow> {
protected:
    PreviewActionSteps() : PreviewDeviceTest("app-preview-action-steps") {}
};

TEST_P(PreviewActionSteps, NewPartsFromACallbackAreRefusedAndTheNextPackagePlays) {
    if (!laidOut()) return;
    const actionsteps::StepRow& row = GetParam();
    ASSERT_TRUE(scriptpackage::write(packages, row.id, actionsteps::setupOf(row)));
    talvotest::LogCapture log;
    PreTalvoWallpaper* view = new PreTalvoWallpaper();
    view->initWithFrame(UIScreen::mainScreen()->bounds());
    ASSERT_TRUE(view->showWallpaperWithID(row.id)) << log.all();
    const unsigned long long shown = view->framesShown();
    advance(0.5);
    EXPECT_TRUE(log.contains(row.refusal)) << log.all();
    EXPECT_GT(view->framesShown(), shown) << "the package plays on";
    backAndTheNextPackagePlays(view, log.all());
}

INSTANTIATE_TEST_SUITE_P(Rows, PreviewActionSteps, ::testing::ValuesIn(actionsteps::kStepRows),
                         [](const ::testing::TestParamInfo<actionsteps::StepRow>& info) {
                             return std::string(info.param.id);
                         });

}  // namespace
