/*
 * Builds the stage from the platform view up to a running scene, then lets a test inject touches,
 * draw a frame and read its pixels. Each presented frame is copied by a hook into the fixture, and
 * lastFrame crops and shrinks that copy. Touch points go the other way, from GL coordinates to
 * view coordinates. TearDown also has to cope with a SetUp that stopped early.
 */
#include "MenuStage.h"

#include "EAGL/EAGLContext.h"
#include "EAGL/EAGLDrawable.h"
#include "Foundation/SDKClock.h"
#include "UIKit/SDKTouchInjector.h"
#include "UIKit/UIScreen.h"
#include "platform/ios/CCEGLView.h"
#include "platform/ios/EAGLView.h"
#include "touch_dispatcher/CCTouchDispatcher.h"

using namespace talvo2d;

namespace actiontest {

namespace {
const float kWindowWidth = 320;
const float kWindowHeight = 480;
// The screen is 568 points tall: the window sits between 44-point bars.
const float kBar = 44;
}  // namespace

void MenuStage::SetUp()
{
    ActionTest::SetUp();
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    sdk::Clock::useSteppedClock();
    m_eagl = EAGLView::viewWithFramePixelFormatDepthFormatPreserveBackbufferSharegroupMultiSamplingNumberOfSamples(
        UIScreen::mainScreen()->bounds(), kEAGLColorFormatRGBA8, 0x81A5, false, nullptr, false, 0);
    ASSERT_NE(nullptr, m_eagl);
    m_eagl->retain();
    CCEGLView* view = CCEGLView::sharedOpenGLView();
    view->refreshFrameSizeFromPlatformView();
    director = CCDirector::sharedDirector();
    director->setOpenGLView(view);
    // Show-all takes the smaller of the two ratios: 320 / 320 = 1 and 568 / 480 = 1.18 give a
    // scale of 1. The 88 points of height left over make the two 44-point bars. The frame size
    // must therefore have been refreshed beforehand.
    view->setDesignResolutionSize(kWindowWidth, kWindowHeight, kResolutionShowAll);
    m_eagl->layoutSubviews();
    scene = CCScene::create();
    director->runWithScene(scene);
    touches = director->getTouchDispatcher();
    m_fingers = new sdk::TouchInjector(m_eagl);
    m_fingers->setFixedTarget(m_eagl);
    // The hook captures this, so it must not outlive the fixture. It is set before the first frame
    // so that it can catch that one too.
    sdk::setPresentHook([this](const sdk::PresentedFrame& f) {
        m_pixels = f.readPixels();
        m_width = f.width();
        m_height = f.height();
    });
    frame(0);
}

void MenuStage::TearDown()
{
    // Goes first, so that nothing presented while the director ends calls back into the fixture.
    sdk::setPresentHook(nullptr);
    delete m_fingers;
    m_fingers = nullptr;
    // GoogleTest runs TearDown even after a skip or fatal failure in SetUp, when director and
    // m_eagl may still be null.
    if (director) director->syncEnd();
    if (m_eagl) m_eagl->release();
    sdk::Clock::useRealClock();
    ActionTest::TearDown();
}

void MenuStage::frame(float dt)
{
    // The clock moves before the draw, so that the frame sees the new time; a dt of 0 draws
    // without time passing.
    sdk::Clock::advanceBy(dt);
    director->drawScene();
}

talvotest::Image MenuStage::lastFrame() const
{
    // Presented rows come top first at two pixels per point: keep the
    // window's rows and average each 2 x 2 block.
    talvotest::Image out;
    out.width = static_cast<int>(kWindowWidth);
    out.height = static_cast<int>(kWindowHeight);
    out.pixels.resize(static_cast<size_t>(out.width) * out.height * 4);
    if (m_pixels.empty()) return out;
    const int top = static_cast<int>(kBar * 2);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int dy = 0; dy < 2; ++dy) {
                    for (int dx = 0; dx < 2; ++dx) {
                        // With top at 88, window pixel (10, 5) reads rows 98 and 99, columns 20
                        // and 21. A sample past the end of the buffer counts as 0.
                        size_t at = (static_cast<size_t>(top + y * 2 + dy) * m_width + (x * 2 + dx)) * 4 + c;
                        sum += at < m_pixels.size() ? m_pixels[at] : 0;
                    }
                }
                // Adding 2 rounds to nearest: samples 10, 10, 11, 11 sum to 42 and give 11. The
                // largest sum, 1020, gives 255 and still fits a byte.
                out.pixels[(static_cast<size_t>(y) * out.width + x) * 4 + c] = static_cast<uint8_t>((sum + 2) / 4);
            }
        }
    }
    return out;
}

namespace {
// A GL point of the window as a point of the platform view (origin top
// left, below the upper bar).
CGPoint viewPoint(float x, float y)
{
    // Flips y and skips the upper bar: y = 480 becomes 44, and y = 0 becomes 524.
    return CGPointMake(x, kBar + (kWindowHeight - y));
}
}  // namespace

void MenuStage::touchDown(float x, float y)
{
    // The same 1 goes with the point in all four touch methods, so a down, its moves and its up
    // belong to one finger.
    m_fingers->began({{1, viewPoint(x, y)}});
}

void MenuStage::touchMove(float x, float y)
{
    m_fingers->moved({{1, viewPoint(x, y)}});
}

void MenuStage::touchUp(float x, float y)
{
    m_fingers->ended({{1, viewPoint(x, y)}});
}

void MenuStage::touchCancel(float x, float y)
{
    m_fingers->cancelled({{1, viewPoint(x, y)}});
}

}  // namespace actiontest
