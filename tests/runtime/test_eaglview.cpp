/*
 * Runs the GL view on a headless surface and checks what it passes on to the engine: surface size,
 * touches, keyboard rectangles and text input answers. Input goes in through the view's own
 * callbacks or simulated system events, and comes out in the shared engine view's touch queue, at
 * a keyboard delegate or in the log. The engine view, the status bar orientation and the build
 * flavour are shared by all tests in the process. The fixture therefore empties the touch queue
 * around each test, and tests that change the other two set them back.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "CCDirector.h"
#include "RuntimeTestSupport.h"
#include "EAGL/EAGLContext.h"
#include "EAGL/EAGLDrawable.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSRunLoop.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UITouch.h"
#include "UIKit/UIWindow.h"
#include "cocoa/CCPoolManager.h"
#include "platform/ios/CCES2Renderer.h"
#include "platform/ios/CCEGLView.h"
#include "platform/ios/EAGLView.h"
#include "text_input_node/CCIMEDelegate.h"
#include "UIKit/UIApplication.h"
#include "touch_dispatcher/CCTouchData.h"

using namespace talvo2d;

namespace {

class EAGLViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string reason;
        if (!sdk::glAvailable(&reason)) {
            GTEST_SKIP() << "no headless GL: " << reason;
        }
        CCPoolManager::sharedPoolManager()->push();
        view = EAGLView::viewWithFramePixelFormatDepthFormatPreserveBackbufferSharegroupMultiSamplingNumberOfSamples(
            UIScreen::mainScreen()->bounds(), kEAGLColorFormatRGBA8, 0x88F0, false, nullptr, false, 0);
        ASSERT_NE(nullptr, view);
        // The fixture's own reference, given back in TearDown. It keeps the view alive whatever a
        // test does with the run loop or the autorelease pools.
        view->retain();
        drain();
    }
    void TearDown() override
    {
        // gtest calls TearDown even when SetUp skipped. No view was made then and no pool was
        // pushed, so there is nothing to undo.
        if (!view) return;
        drain();
        view->release();
        // A layout the view asked for holds it until the run loop runs.
        NSRunLoop::mainRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode, 0);
        NSAutoreleasePool::drain();
        // A null shared view shows that the last reference is gone. That takes the release, the
        // run loop pass and the pool drain above, since each can drop a different holder.
        EXPECT_EQ(nullptr, EAGLView::sharedEGLView());
        CCPoolManager::sharedPoolManager()->pop();
    }
    // Empties the queue of the shared engine view, so that records from one test are not read by
    // the next. A record taken out belongs to the caller, which must release it; a null record
    // ends the loop.
    void drain()
    {
        TouchQueue& queue = CCEGLView::sharedOpenGLView()->getTouchQueue();
        while (CCTouchData* record = queue.getTouchData()) record->release();
    }
    EAGLView* view = nullptr;
};

TEST_F(EAGLViewTest, SurfaceSizeAndResponderState)
{
    // The screen is 320 x 568 points at scale 2, which makes 640 x 1136 pixels.
    EXPECT_EQ(640, view->getWidth());
    EXPECT_EQ(1136, view->getHeight());
    EXPECT_EQ(view, EAGLView::sharedEGLView());
    // The view accepts first responder status only once it has been asked to become first
    // responder, so the answer changes between these two checks.
    EXPECT_FALSE(view->canBecomeFirstResponder());
    view->becomeFirstResponder();
    EXPECT_TRUE(view->canBecomeFirstResponder());
    view->resignFirstResponder();

    view->layoutSubviews();
    EXPECT_EQ(640, view->surfaceSize().width);
    CCES2Renderer* renderer = static_cast<CCES2Renderer*>(view->renderer());
    EXPECT_NE(0u, renderer->depthBuffer());
    GLuint depth = renderer->depthBuffer();
    // A second layout at the same size must keep the depth buffer: the same GL name before and
    // after shows that it was not made anew.
    view->layoutSubviews();
    EXPECT_EQ(depth, renderer->depthBuffer());
    EXPECT_TRUE(CCEGLView::sharedOpenGLView()->isOpenGLReady());
}

TEST_F(EAGLViewTest, TouchesAreQueuedInPixelsAndCappedAtTen)
{
    UITouch* touch = new UITouch(view, CGPointMake(100, 200), 0);
    view->touchesBeganWithEvent(UITouchSet{touch}, nullptr);
    TouchQueue& queue = CCEGLView::sharedOpenGLView()->getTouchQueue();
    CCTouchData* record = queue.getTouchData();
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(kTouchTypeBegin, record->type);
    ASSERT_EQ(1, record->count);
    // The touch was at (100, 200) in points; doubled for the scale of 2 it is queued as (200,
    // 400).
    EXPECT_FLOAT_EQ(200, record->xs[0]);
    EXPECT_FLOAT_EQ(400, record->ys[0]);
    record->release();
    touch->release();

    UITouchSet many;
    // Twelve touches, two more than a record takes. The extra ones are dropped without an error,
    // and the test still owns and releases all twelve.
    for (int i = 0; i < 12; i++) many.push_back(new UITouch(view, CGPointMake(i, i), 0));
    view->touchesMovedWithEvent(many, nullptr);
    record = queue.getTouchData();
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(10, record->count);
    record->release();
    for (UITouch* t : many) t->release();
}

TEST_F(EAGLViewTest, NoTouchesWhileTheKeyboardIsShown)
{
    // The view moves to a window twice, yet one show and one hide must be enough to set and clear
    // the keyboard flag.
    view->didMoveToWindow();
    view->didMoveToWindow();
    sdk::simulateKeyboardShow();
    EXPECT_TRUE(view->isKeyboardShown());
    UITouch* touch = new UITouch(view, CGPointMake(10, 10), 0);
    view->touchesBeganWithEvent(UITouchSet{touch}, nullptr);
    view->touchesEndedWithEvent(UITouchSet{touch}, nullptr);
    // Both the began and the ended event are dropped while the keyboard is up, so the queue stays
    // at 0 rather than holding half a touch.
    EXPECT_EQ(0, CCEGLView::sharedOpenGLView()->getTouchQueue().getTouchDataCount());
    sdk::simulateKeyboardHide();
    EXPECT_FALSE(view->isKeyboardShown());
    touch->release();
}

// Copies the values out of the notification, which arrives by reference, so that the test can look
// at them after the call. It never attaches to the input method: keyboard notices go to registered
// delegates whether attached or not.
class KeyboardRecorder : public CCIMEDelegate {
public:
    void keyboardWillShow(CCIMEKeyboardNotificationInfo& info) override
    {
        begin = info.begin;
        end = info.end;
        duration = info.duration;
    }
    CCRect begin, end;
    float duration = 0;
};

// The keyboard's rectangles come in the window's points and reach the
// engine in its design units, turned by the status bar's orientation and
// scaled to pixels on a double-density view (320 x 568 points here).
TEST_F(EAGLViewTest, KeyboardGeometryFollowsTheOrientation)
{
    ASSERT_EQ(2.0, view->contentScaleFactor());
    // The rectangles below are in pixels; the engine view's scale (left by
    // earlier tests) turns them into design units. A viewport below the
    // screen's origin would stretch them further; none is set here.
    CCEGLView* glView = CCEGLView::sharedOpenGLView();
    ASSERT_GE(glView->getViewPortRect().origin.y, 0.0f);
    const float sx = glView->getScaleX();
    const float sy = glView->getScaleY();
    // Expected values are written in pixels and divided by the engine view's scale here, so the
    // table below holds whatever scale earlier tests left. The margin of 1e-3 covers float
    // rounding.
    auto expectRect = [sx, sy](const CCRect& pixels, const CCRect& got) {
        EXPECT_NEAR(pixels.origin.x / sx, got.origin.x, 1e-3);
        EXPECT_NEAR(pixels.origin.y / sy, got.origin.y, 1e-3);
        EXPECT_NEAR(pixels.size.width / sx, got.size.width, 1e-3);
        EXPECT_NEAR(pixels.size.height / sy, got.size.height, 1e-3);
    };
    NSDictionary info;
    info[UIKeyboardFrameBeginUserInfoKey] = NSValue::valueWithCGRect(CGRectMake(4, 568, 300, 216));
    info[UIKeyboardFrameEndUserInfoKey] = NSValue::valueWithCGRect(CGRectMake(4, 352, 300, 216));
    info[UIKeyboardAnimationDurationUserInfoKey] = NSValue::numberWithDouble(0.25);
    // Each row starts from the same two rectangles, doubled to pixels: the end one, (4, 352, 300,
    // 216), becomes (8, 704, 600, 432). Portrait turns y into 1136 - 704 - 432 = 0. Upside down
    // turns x into 640 - 8 - 600 = 32. Landscape right swaps the axes to (704, 8, 432, 600), and
    // landscape left also mirrors the short side, giving y = 32.
    const struct {
        UIInterfaceOrientation orientation;
        CCRect begin, end;
    } cases[] = {
        // y measured from the bottom
        {UIInterfaceOrientationPortrait, CCRect(8, -432, 600, 432), CCRect(8, 0, 600, 432)},
        // x mirrored
        {UIInterfaceOrientationPortraitUpsideDown, CCRect(32, 1136, 600, 432), CCRect(32, 704, 600, 432)},
        // sizes and coordinates swapped
        {UIInterfaceOrientationLandscapeRight, CCRect(1136, 8, 432, 600), CCRect(704, 8, 432, 600)},
        // sizes swapped, x from the swapped view height
        {UIInterfaceOrientationLandscapeLeft, CCRect(1136, 32, 432, 600), CCRect(704, 32, 432, 600)},
        // unknown: as given
        {UIInterfaceOrientationUnknown, CCRect(8, 1136, 600, 432), CCRect(8, 704, 600, 432)},
    };
    KeyboardRecorder recorder;
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.orientation));
        UIApplication::sharedApplication()->setStatusBarOrientation(c.orientation);
        view->onUIKeyboardNotification(NSNotification(UIKeyboardWillShowNotification, nullptr, info));
        expectRect(c.begin, recorder.begin);
        expectRect(c.end, recorder.end);
        EXPECT_FLOAT_EQ(0.25f, recorder.duration);
    }
    // The orientation belongs to the shared application object, so it goes back to portrait for
    // the tests that follow.
    UIApplication::sharedApplication()->setStatusBarOrientation(UIInterfaceOrientationPortrait);
}

}  // namespace

// The engine keeps no document: the text system's questions get empty
// answers and its changes do nothing, and in the plug-in's build each call
// is named in the log (some under a shared name), in the application's not.
TEST_F(EAGLViewTest, TextInputConversationHasNoDocument)
{
    UITextPosition position;
    UITextRange range;
    const CGPoint point = CGPointMake(10, 20);
    // One text input call with the name it logs. Calls that return nothing answer true, so for
    // them only the log line is tested.
    struct Call {
        const char* logged;
        std::function<bool()> answer;  // true when the answer is the empty one
    };
    // The lambdas hold references to the locals above, so the table must not outlive this
    // function.
    const std::vector<Call> calls = {
        {"textInRange", [&] { return view->textInRange(&range).empty(); }},
        {"replaceRange", [&] { view->replaceRangeWithText(&range, "x"); return true; }},
        {"UITextRange:setSelectedTextRange", [&] { view->setSelectedTextRange(&range); return true; }},
        {"markedTextRange", [&] { return view->markedTextRange() == nullptr; }},
        {"markedTextStyle", [&] { return view->markedTextStyle() == nullptr; }},
        {"setMarkedTextStyle", [&] { view->setMarkedTextStyle(&range); return true; }},
        {"setMarkedTextRange", [&] { view->setMarkedTextRange(&range); return true; }},
        {"textRangeFromPosition", [&] { return view->textRangeFromPositionToPosition(&position, &position) == nullptr; }},
        {"positionFromPosition", [&] { return view->positionFromPositionOffset(&position, 3) == nullptr; }},
        {"positionFromPosition", [&] { return view->positionFromPositionInDirectionOffset(&position, 2, 3) == nullptr; }},
        {"comparePosition", [&] { return view->comparePositionToPosition(&position, &position) == NSOrderedSame; }},
        {"offsetFromPosition", [&] { return view->offsetFromPositionToPosition(&position, &position) == 0; }},
        {"positionWithinRange", [&] { return view->positionWithinRangeFarthestInDirection(&range, 1) == nullptr; }},
        {"characterRangeByExtendingPosition",
         [&] { return view->characterRangeByExtendingPositionInDirection(&position, 1) == nullptr; }},
        {"baseWritingDirectionForPosition",
         [&] { return view->baseWritingDirectionForPositionInDirection(&position, 0) == UITextWritingDirectionNatural; }},
        {"setBaseWritingDirection", [&] { view->setBaseWritingDirectionForRange(0, &range); return true; }},
        {"firstRectForRange", [&] { return CGRectIsNull(view->firstRectForRange(&range)); }},
        {"selectionRectsForRange", [&] { return view->selectionRectsForRange(&range) == nullptr; }},
        {"closestPositionToPoint", [&] { return view->closestPositionToPoint(point) == nullptr; }},
        {"closestPositionToPoint", [&] { return view->closestPositionToPointWithinRange(point, &range) == nullptr; }},
        {"characterRangeAtPoint", [&] { return view->characterRangeAtPoint(point) == nullptr; }},
    };
    const bool wasPlugin = isPluginFlavour();
    for (bool plugin : {true, false}) {
        setPluginFlavour(plugin);
        for (const Call& call : calls) {
            // Throws away lines logged earlier, so that the count below belongs to this one call.
            takeLogLines();
            EXPECT_TRUE(call.answer()) << call.logged;
            const std::vector<std::string> lines = takeLogLines();
            if (plugin) {
                // Stops the test when the count is wrong, because the next line reads the first
                // element.
                ASSERT_EQ(1u, lines.size()) << call.logged;
                EXPECT_EQ(std::string("Talvo2d: ") + call.logged, lines[0]);
            } else {
                EXPECT_TRUE(lines.empty()) << call.logged;
            }
        }
    }
    setPluginFlavour(wasPlugin);

    UITextRange* selected = view->selectedTextRange();
    ASSERT_NE(nullptr, selected);
    EXPECT_TRUE(selected->isEmpty());
    // Comparing addresses means something only while the first range is still alive, so the pool
    // is drained at the very end of the test.
    EXPECT_NE(selected, view->selectedTextRange());  // a new one each time
    EXPECT_EQ(nullptr, view->beginningOfDocument());
    EXPECT_EQ(nullptr, view->endOfDocument());
    EXPECT_EQ(nullptr, view->tokenizer());
    EXPECT_FALSE(view->hasText());
    UITextInputDelegate delegate;
    view->setInputDelegate(&delegate);
    EXPECT_EQ(&delegate, view->inputDelegate());
    // The view answers through the protocol the text system holds.
    UITextInput* input = view;
    EXPECT_EQ(&delegate, input->inputDelegate());
    NSAutoreleasePool::drain();
}
