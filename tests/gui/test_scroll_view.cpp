// The scroll view on a running director under the stepped clock: a drag
// scrolls its container only past the move threshold, the lifted finger
// leaves it gliding, past the edge it springs back, and what lies outside
// the view is clipped. A strip of frames shows the run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GUI/CCScrollView/CCScrollView.h"
#include "Golden.h"
#include "MenuStage.h"
#include "layers_scenes_transitions_nodes/CCLayerColor.h"
#include "support/CCPointExtension.h"

using namespace talvo2d;
using namespace talvo2d::extension;
using talvotest::Image;
using talvotest::Rgba;

namespace {

// Bands of the container, 100 points each from its bottom.
const ccColor4B kBands[6] = {
    {220, 60, 60, 255}, {60, 200, 80, 255}, {60, 90, 220, 255},
    {230, 200, 50, 255}, {200, 80, 200, 255}, {60, 200, 200, 255},
};

class Scrolling : public actiontest::MenuStage {
protected:
    void SetUp() override
    {
        MenuStage::SetUp();
        if (IsSkipped()) return;
        CCLayer* content = CCLayer::create();
        for (int i = 0; i < 6; ++i) {
            CCLayerColor* band = CCLayerColor::create(kBands[i], 200, 100);
            band->setPosition(ccp(0, 100.0f * i));
            content->addChild(band);
        }
        view = CCScrollView::create(CCSizeMake(200, 200), content);
        ASSERT_NE(nullptr, view);
        view->setContentSize(CCSizeMake(200, 600));
        view->setDirection(kCCScrollViewDirectionVertical);
        view->setPosition(ccp(60, 140));
        scene->addChild(view);
        frame();
    }
    void TearDown() override
    {
        if (view) view->removeFromParent();
        MenuStage::TearDown();
    }
    float offsetY() { return view->getContentOffset().y; }
    // The window's part around the view.
    Image crop(const Image& f) const
    {
        Image out;
        out.width = 240;
        out.height = 260;
        out.pixels.resize(static_cast<size_t>(out.width) * out.height * 4);
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x) {
                const Rgba p = f.at(40 + x, 480 - 370 + y);
                uint8_t* q = &out.pixels[(static_cast<size_t>(y) * out.width + x) * 4];
                q[0] = p.r, q[1] = p.g, q[2] = p.b, q[3] = 255;
            }
        return out;
    }
    CCScrollView* view = nullptr;
};

TEST_F(Scrolling, DraggedGlidingSpringingBackAndClipped)
{
    std::vector<Image> strip;
    touchDown(160, 240);
    frame();
    // Passing the threshold does not scroll; the next move does.
    touchMove(160, 230);
    frame();
    EXPECT_FLOAT_EQ(0, offsetY());
    EXPECT_TRUE(view->isTouchMoved());
    touchMove(160, 200);
    frame();
    // Touches travel through the view's pixels: a few hundredths of a point off.
    EXPECT_NEAR(-30, offsetY(), 0.1);
    strip.push_back(crop(lastFrame()));

    // Lifted, it glides on by the last move, slowing by 0.95 a frame
    // (the glide's timer starts in the frame after the lift).
    touchUp(160, 200);
    frame();
    frame();
    EXPECT_NEAR(-60, offsetY(), 0.3);
    frame();
    EXPECT_NEAR(-60 - 30 * 0.95f, offsetY(), 0.3);
    strip.push_back(crop(lastFrame()));
    for (int i = 0; i < 40 && view->getContainer()->numberOfRunningActions() == 0; ++i) frame();
    // Past the content's edge the glide ends and the container springs
    // back to the edge over 0.15 s.
    EXPECT_LT(offsetY(), -400);
    strip.push_back(crop(lastFrame()));
    for (int i = 0; i < 12; ++i) frame();
    EXPECT_FLOAT_EQ(-400, offsetY());
    EXPECT_FALSE(view->isDragging());
    const Image settled = lastFrame();
    strip.push_back(crop(settled));

    // Clipped to the view: the window shows the top band inside, nothing
    // outside (GL y 140..340 is the view; 100 is below it).
    EXPECT_EQ((Rgba{kBands[5].r, kBands[5].g, kBands[5].b, 255}), settled.at(160, 480 - 300));
    EXPECT_EQ((Rgba{0, 0, 0, 255}), settled.at(160, 480 - 100));
    EXPECT_EQ((Rgba{0, 0, 0, 255}), settled.at(160, 480 - 400));

    Image sheet;
    sheet.width = 240 * static_cast<int>(strip.size());
    sheet.height = 260;
    sheet.pixels.assign(static_cast<size_t>(sheet.width) * sheet.height * 4, 0);
    for (size_t i = 0; i < strip.size(); ++i)
        for (int y = 0; y < 260; ++y)
            std::copy_n(&strip[i].pixels[static_cast<size_t>(y) * 240 * 4], 240 * 4,
                        &sheet.pixels[(static_cast<size_t>(y) * sheet.width + 240 * i) * 4]);
    // Flat bands with straight edges: only the edges' rows may land one
    // pixel apart between builds.
    EXPECT_TRUE(talvotest::matchesGolden(sheet, talvotest::goldenPath("scroll-view-strip.png"),
                                         talvotest::Tolerance{4, 1000, false}));
}

TEST_F(Scrolling, ATapDoesNotScrollAndWithoutBouncingTheOffsetStaysInside)
{
    touchDown(160, 240);
    frame();
    touchMove(160, 239);
    frame();
    touchUp(160, 239);
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_FLOAT_EQ(0, offsetY());

    view->setBounceable(false);
    view->setContentOffset(ccp(0, -1000));
    EXPECT_FLOAT_EQ(-400, offsetY());
    view->setContentOffset(ccp(0, 50));
    EXPECT_FLOAT_EQ(0, offsetY());
    // A small container is placed with its top at the view's top.
    view->setContentSize(CCSizeMake(200, 120));
    view->relocateContainer(false);
    EXPECT_FLOAT_EQ(80, offsetY());
}

}  // namespace
