/*
 * Drives the UIKit classes from code: views are built by hand, while touches, alert presses,
 * accelerometer samples and the keyboard come from sdk helpers. Small subclasses and delegates
 * record the callbacks they receive, and the tests compare those records. Layout is deferred, so a
 * test runs a pass of the main run loop to see it happen. The device profile, shown alerts, shared
 * accelerometer, notification observers and first responder outlive a single test, so a test that
 * changes one has to leave it as the others expect.
 */
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSRunLoop.h"
#include "QuartzCore/CAEAGLLayer.h"
#include "UIKit/SDKDeviceProfile.h"
#include "UIKit/SDKTouchInjector.h"
#include "UIKit/UIAccelerometer.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"

#include <gtest/gtest.h>

TEST(UIScreen, DefaultProfileIsAPortraitPhoneAtScale2) {
    CGRect b = UIScreen::mainScreen()->bounds();
    EXPECT_TRUE(CGRectEqualToRect(b, CGRectMake(0, 0, 320, 568)));
    EXPECT_EQ(UIScreen::mainScreen()->scale(), 2.0);
    EXPECT_EQ(UIDevice::currentDevice()->userInterfaceIdiom(), UIUserInterfaceIdiomPhone);
    EXPECT_EQ(UIApplication::sharedApplication()->statusBarOrientation(), UIInterfaceOrientationPortrait);
    // The profile is process-wide: the phone profile has to come back at the end, since later
    // tests count on a 568 point high screen at scale 2.
    sdk::setDeviceProfile(sdk::iPadProfile(1.0));
    EXPECT_EQ(UIDevice::currentDevice()->userInterfaceIdiom(), UIUserInterfaceIdiomPad);
    EXPECT_EQ(UIScreen::mainScreen()->scale(), 1.0);
    sdk::setDeviceProfile(sdk::iPhoneProfile());
}

namespace {
class LayoutCounter : public UIView {
public:
    int layouts = 0;
    void layoutSubviews() override { ++layouts; }
};

class GLView : public UIView {
public:
    // The view's layer is whatever this returns, which is why the cast to CAEAGLLayer in the scale
    // test succeeds.
    CALayer* newLayer() const override { return new CAEAGLLayer(); }
};

class TouchRecorder : public UIView {
public:
    std::vector<std::string> log;
    // The view whose coordinates are logged; null logs window coordinates.
    const UIView* measureIn = nullptr;
    // Coordinates are cut to whole numbers, so the logs compare as exact strings. One entry is
    // added per touch, not per event.
    void record(const char* phase, const UITouchSet& touches) {
        for (UITouch* t : touches) {
            CGPoint p = t->locationInView(measureIn);
            log.push_back(std::string(phase) + " " + std::to_string(static_cast<int>(p.x)) + "," +
                          std::to_string(static_cast<int>(p.y)));
        }
    }
    void touchesBeganWithEvent(const UITouchSet& t, UIEvent*) override { record("began", t); }
    void touchesMovedWithEvent(const UITouchSet& t, UIEvent*) override { record("moved", t); }
    void touchesEndedWithEvent(const UITouchSet& t, UIEvent*) override { record("ended", t); }
    void touchesCancelledWithEvent(const UITouchSet& t, UIEvent*) override { record("cancelled", t); }
};
}  // namespace

// Two layout requests and a resize before the pass lead to a single layoutSubviews call, and none
// happens before the pass runs.
TEST(UIView, LayoutRunsOnceOnTheNextPass) {
    LayoutCounter* v = new LayoutCounter();
    v->initWithFrame(CGRectMake(0, 0, 10, 10));
    v->setNeedsLayout();
    v->setNeedsLayout();
    v->setFrame(CGRectMake(0, 0, 20, 20));
    EXPECT_EQ(v->layouts, 0);
    // The second argument is a point in time, not a duration; 0 is long past, so the pass does not
    // wait for anything.
    NSRunLoop::mainRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode, 0);
    EXPECT_EQ(v->layouts, 1);
    v->release();
}

// A view backed by a GL layer starts at scale 1 even on a scale 2 screen, while a plain view
// starts at the screen's scale. A GL view therefore has to be given the scale explicitly to draw
// at full resolution.
TEST(UIView, GLLayerViewStartsAtScale1AndLayerFollowsTheView) {
    GLView* v = new GLView();
    v->initWithFrame(CGRectMake(0, 0, 320, 568));
    EXPECT_EQ(v->contentScaleFactor(), 1.0);
    v->setContentScaleFactor(UIScreen::mainScreen()->scale());
    auto* layer = dynamic_cast<CAEAGLLayer*>(v->layer());
    ASSERT_NE(layer, nullptr);
    // The drawable is the view's size times its scale factor: 320 * 2 = 640 and 568 * 2 = 1136.
    EXPECT_EQ(layer->drawableDescription().pixelWidth, 640);
    EXPECT_EQ(layer->drawableDescription().pixelHeight, 1136);
    NSRunLoop::mainRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode, 0);
    v->release();
    UIView* plain = (new UIView())->initWithFrame(CGRectZero);
    EXPECT_EQ(plain->contentScaleFactor(), 2.0);
    plain->release();
}

TEST(UIView, ConvertsPointsThroughTheTree) {
    UIWindow* w = new UIWindow();
    w->initWithFrame(CGRectMake(0, 0, 320, 568));
    UIView* a = (new UIView())->initWithFrame(CGRectMake(10, 20, 100, 100));
    UIView* b = (new UIView())->initWithFrame(CGRectMake(5, 5, 50, 50));
    w->addSubview(a);
    a->addSubview(b);
    // The parent holds its own reference after addSubview, so the creator's can go; a and b stay
    // valid as long as the window keeps them.
    a->release();
    b->release();
    EXPECT_EQ(b->window(), w);
    // A null view stands for the window. The origins of b and a are added on the way up: x is 1 +
    // 5 + 10 = 16, y is 1 + 5 + 20 = 26.
    CGPoint p = b->convertPointToView(CGPointMake(1, 1), nullptr);
    EXPECT_EQ(p.x, 16);
    EXPECT_EQ(p.y, 26);
    CGPoint q = b->convertPointFromView(CGPointMake(16, 26), nullptr);
    EXPECT_EQ(q.x, 1);
    EXPECT_EQ(q.y, 1);
    // In window coordinates b covers x 15 to 65 and y 25 to 75, so the deepest view wins here. The
    // next point lies outside a, which leaves the window itself.
    EXPECT_EQ(w->hitTestWithEvent(CGPointMake(16, 26), nullptr), b);
    EXPECT_EQ(w->hitTestWithEvent(CGPointMake(200, 300), nullptr), w);
    NSRunLoop::mainRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode, 0);
    w->release();
}

TEST(TouchInjector, TouchesKeepTheirIdentityAndLocations) {
    UIWindow* w = new UIWindow();
    w->initWithFrame(CGRectMake(0, 0, 320, 568));
    TouchRecorder* r = new TouchRecorder();
    r->initWithFrame(CGRectMake(0, 100, 320, 468));
    w->addSubview(r);
    r->release();
    // The view starts at y = 100, so the log shows window y less 100: finger 1 at (100, 200) is
    // logged as 100,100.
    r->measureIn = r;
    {
        // The inner scope ends the injector before the window it was given is released.
        sdk::TouchInjector inj(w);
        inj.began({{1, CGPointMake(100, 200)}, {2, CGPointMake(10, 150)}});
        UITouch* first = inj.touchForFinger(1);
        inj.moved({{1, CGPointMake(110, 210)}});
        // A finger keeps one UITouch object from began to ended, so code may use the pointer to
        // tell fingers apart.
        EXPECT_EQ(inj.touchForFinger(1), first);
        EXPECT_EQ(first->phase(), UITouchPhaseMoved);
        CGPoint prev = first->previousLocationInView(nullptr);
        EXPECT_EQ(prev.x, 100);
        inj.ended({{1, CGPointMake(110, 210)}});
        inj.cancelled({{2, CGPointMake(10, 150)}});
        inj.ended({{7, CGPointMake(0, 0)}});  // never began: skipped
        EXPECT_EQ(inj.activeTouchCount(), 0u);
    }
    // Finger 2 adds no entry when only finger 1 moves, and the unknown finger 7 adds none at all.
    EXPECT_EQ(r->log, (std::vector<std::string>{"began 100,100", "began 10,50", "moved 110,110", "ended 110,110",
                                                 "cancelled 10,50"}));
    NSRunLoop::mainRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode, 0);
    w->release();
}

// Here the injector is given a plain view with no window above it, and measureIn stays null. A tap
// gives began and ended with no move between.
TEST(TouchInjector, NullViewGivesWindowCoordinates) {
    TouchRecorder* r = new TouchRecorder();
    r->initWithFrame(CGRectMake(0, 0, 320, 568));
    sdk::TouchInjector inj(r);
    inj.tap(CGPointMake(100, 200));
    EXPECT_EQ(r->log, (std::vector<std::string>{"began 100,200", "ended 100,200"}));
    NSRunLoop::mainRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode, 0);
    r->release();
}

namespace {
struct AlertDelegate : UIAlertViewDelegate {
    // Starts at -1 because 0 is a valid button index.
    int clicked = -1;
    void alertViewClickedButtonAtIndex(UIAlertView*, int i) override { clicked = i; }
};
}  // namespace

TEST(UIAlertView, ShownAlertsAreRecordedAndButtonsPressed) {
    // The record of shown alerts is shared, so it is emptied first for the count of one to hold.
    sdk::clearShownAlerts();
    AlertDelegate d;
    UIAlertView* a = (new UIAlertView())->initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles(
        "Title", nullptr, &d, "OK", {"More"});
    a->show();
    // The alert stays visible and can still be pressed after its creator lets go of it.
    a->release();
    EXPECT_EQ(sdk::visibleAlertCount(), 1u);
    auto shown = sdk::shownAlerts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Title");
    EXPECT_EQ(shown[0].message, "");
    EXPECT_EQ(shown[0].buttons, (std::vector<std::string>{"OK", "More"}));
    // The cancel button has index 0 and the others follow, so 1 is "More". The press also
    // dismisses the alert, so the next press finds nothing and returns false.
    EXPECT_TRUE(sdk::pressAlertButton(1));
    EXPECT_EQ(d.clicked, 1);
    EXPECT_EQ(sdk::visibleAlertCount(), 0u);
    EXPECT_FALSE(sdk::pressAlertButton(0));
}

namespace {
struct AccelDelegate : UIAccelerometerDelegate {
    std::vector<double> xs;
    void accelerometerDidAccelerate(UIAccelerometer*, UIAcceleration* a) override { xs.push_back(a->x()); }
};
class OwnAccelerometer : public UIAccelerometer {
public:
    double lastInterval = 0;
    void setUpdateInterval(double s) override { lastInterval = s; }
};
}  // namespace

TEST(UIAccelerometer, InjectedSamplesReachTheDelegateOfTheSharedInstance) {
    AccelDelegate d;
    UIAccelerometer::sharedAccelerometer()->setDelegate(&d);
    sdk::injectAcceleration(0.5, 0, -1, 12.0);
    // The delegate is a local object, so it must be detached before the test ends; the second
    // sample then shows that nothing more reaches it.
    UIAccelerometer::sharedAccelerometer()->setDelegate(nullptr);
    sdk::injectAcceleration(0.7, 0, -1, 13.0);
    EXPECT_EQ(d.xs, (std::vector<double>{0.5}));

    OwnAccelerometer* own = new OwnAccelerometer();
    UIAccelerometer::setSharedAccelerometer(own);
    // One reference is the test's, the other belongs to the shared slot, which gives it up when
    // replaced.
    EXPECT_EQ(own->retainCount(), 2u);
    EXPECT_EQ(UIAccelerometer::sharedAccelerometer(), own);
    // The call goes through the base class pointer, so it reaches the subclass only because
    // setUpdateInterval is virtual.
    UIAccelerometer::sharedAccelerometer()->setUpdateInterval(0.1);
    EXPECT_EQ(own->lastInterval, 0.1);
    // The test keeps its own reference until the end: a freed object's
    // address may be handed out again to the next shared instance.
    UIAccelerometer::setSharedAccelerometer(nullptr);
    EXPECT_EQ(own->retainCount(), 1u);
    EXPECT_NE(UIAccelerometer::sharedAccelerometer(), own);
    own->release();
}

TEST(Keyboard, SimulatedKeyboardPostsTheFourNotifications) {
    std::vector<std::string> names;
    double duration = 0;
    CGRect end = CGRectZero;
    int o = 0;
    // The address of o serves only as the observer's identity, and removeObserver needs the same
    // one. The block refers to locals, so it must be removed before they go.
    NSNotificationCenter::defaultCenter()->addObserverSelectorNameObject(&o, [&](const NSNotification& n) {
        names.push_back(n.name());
        duration = n.userInfo().at(UIKeyboardAnimationDurationUserInfoKey).doubleValue();
        end = n.userInfo().at(UIKeyboardFrameEndUserInfoKey).CGRectValue();
    }, "", nullptr);
    sdk::simulateKeyboardShow(0.3);
    // Checked before hiding, because each notification overwrites end. The keyboard is 216 points
    // high at the bottom of a 568 point screen, so its top is at 352.
    EXPECT_EQ(end.origin.y, 568 - 216);
    sdk::simulateKeyboardHide();
    NSNotificationCenter::defaultCenter()->removeObserver(&o);
    EXPECT_EQ(names, (std::vector<std::string>{UIKeyboardWillShowNotification, UIKeyboardDidShowNotification,
                                               UIKeyboardWillHideNotification, UIKeyboardDidHideNotification}));
    // This is the value from the last notification, the one posted after hiding.
    EXPECT_EQ(duration, 0.25);
}

TEST(UIResponder, FirstResponderMovesBetweenResponders) {
    struct Willing : UIView {
        bool canBecomeFirstResponder() override { return true; }
    };
    Willing* a = new Willing();
    Willing* b = new Willing();
    UIView* c = new UIView();
    EXPECT_TRUE(a->becomeFirstResponder());
    // A plain view refuses, and a refused request leaves the current first responder in place.
    EXPECT_FALSE(c->becomeFirstResponder());
    EXPECT_TRUE(a->isFirstResponder());
    EXPECT_TRUE(b->becomeFirstResponder());
    EXPECT_FALSE(a->isFirstResponder());
    // Freeing the first responder clears the shared pointer, so no dangling view is left behind.
    b->release();
    EXPECT_EQ(UIResponder::currentFirstResponder(), nullptr);
    a->release();
    c->release();
}
