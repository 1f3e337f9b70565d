// View animations, layer animations and scroll motion on the stepped clock.
#include "StandInFixture.h"

#include "QuartzCore/CALayer.h"
#include "QuartzCore/CAShapeLayer.h"
#include "QuartzCore/SDKAnimator.h"
#include "UIKit/SDKTouchInjector.h"
#include "UIKit/UIScrollView.h"
#include "UIKit/UIView.h"

#include <cmath>
#include <vector>

using uitest::Owned;

namespace {

// The caller owns the reference that new gives: the tests hand it to Owned, and the scrolling
// fixture releases it in TearDown.
UIView* newView(CGRect frame) {
    UIView* v = new UIView();
    v->initWithFrame(frame);
    return v;
}

class ViewAnimation : public uitest::SteppedTest {};

TEST_F(ViewAnimation, ModelJumpsPresentationFollowsTheCurveAndCompletionRunsOnce) {
    Owned<UIView> v(newView(CGRectMake(0, 0, 100, 100)));
    std::vector<bool> completions;
    // The animations block has run by the time this call returns, which is why the model values
    // can be checked before the clock moves.
    UIView::animateWithDurationDelayOptionsAnimationsCompletion(
        1.0, 0, UIViewAnimationOptionCurveLinear,
        [&] {
            v->setFrame(CGRectMake(200, 0, 100, 100));
            v->setAlpha(0);
        },
        [&](bool finished) { completions.push_back(finished); });
    // The model has its new values at once.
    EXPECT_EQ(v->frame().origin.x, 200);
    EXPECT_EQ(v->alpha(), 0);
    struct Case {
        double at;  // seconds since the start
        double x, alpha;
    };
    // On the linear curve a quarter of a second covers a quarter of the way: 200 * 0.25 = 50
    // points, with alpha at 1 - 0.25 = 0.75. The last row lies past the one-second duration, so it
    // expects the end values.
    const Case cases[] = {{0.0, 0, 1}, {0.25, 50, 0.75}, {0.5, 100, 0.5}, {1.5, 200, 0}};
    double now = 0;
    for (const Case& c : cases) {
        // The table holds times since the start, but the clock takes steps; the row at 1.5
        // advances by 1.0 from the one at 0.5.
        advance(c.at - now);
        now = c.at;
        // At 200 points per second one frame of a sixtieth covers about 3.3 points, so the
        // tolerance of 4 allows for being one frame off.
        EXPECT_NEAR(v->presentationFrame().origin.x, c.x, 4) << "at " << c.at;
        EXPECT_NEAR(v->presentationAlpha(), c.alpha, 0.02) << "at " << c.at;
    }
    // Comparing the whole vector checks two things: the completion ran once, and it was told the
    // animation finished.
    EXPECT_EQ(completions, std::vector<bool>{true});
    EXPECT_FALSE(v->isAnimating());
}

TEST_F(ViewAnimation, ANewAnimationStartsWhereTheRunningOneIsDrawn) {
    Owned<UIView> v(newView(CGRectMake(0, 0, 10, 10)));
    int done = 0;
    UIView::animateWithDurationDelayOptionsAnimationsCompletion(
        1.0, 0, UIViewAnimationOptionCurveLinear, [&] { v->setFrame(CGRectMake(100, 0, 10, 10)); },
        [&](bool) { ++done; });
    advance(0.5);
    // The first animation is drawn at 50 here while its model already says 100. The second starts
    // from the drawn 50, so there is no jump, and half a second later it stands at 25.
    UIView::animateWithDurationDelayOptionsAnimationsCompletion(
        1.0, 0, UIViewAnimationOptionCurveLinear, [&] { v->setFrame(CGRectMake(0, 0, 10, 10)); },
        [&](bool) { ++done; });
    EXPECT_NEAR(v->presentationFrame().origin.x, 50, 2);
    advance(0.5);
    EXPECT_NEAR(v->presentationFrame().origin.x, 25, 2);
    advance(1.0);
    EXPECT_EQ(v->presentationFrame().origin.x, 0);
    // The replaced animation's completion runs too. The count ignores the flag, so this does not
    // say whether that one was told it finished.
    EXPECT_EQ(done, 2);
}

TEST_F(ViewAnimation, ZeroDurationCompletesOnTheNextPass) {
    Owned<UIView> v(newView(CGRectMake(0, 0, 10, 10)));
    bool done = false;
    UIView::animateWithDurationAnimationsCompletion(0, [&] { v->setAlpha(0.5); }, [&](bool f) { done = f; });
    // The new value shows at once, but the completion waits for the run loop and so never runs
    // inside the call that started the animation.
    EXPECT_FALSE(done);
    EXPECT_EQ(v->presentationAlpha(), 0.5);
    // The pass is made at the clock's present time: no time goes by, only waiting work is run.
    NSRunLoop::mainRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode, sdk::Clock::now());
    EXPECT_TRUE(done);
}

// The fixture is itself the animations' delegate, so each test begins with an empty list of stops.
class LayerAnimation : public uitest::SteppedTest, public CAAnimationDelegate {
protected:
    // True stands for an animation that ran its full length, false for one that was replaced or
    // removed.
    void animationDidStopFinished(CAAnimation*, bool finished) override { stops.push_back(finished); }
    std::vector<bool> stops;
};

TEST_F(LayerAnimation, GroupOfScaleAndOpacityWithEaseOut) {
    Owned<CAShapeLayer> ripple(new CAShapeLayer());
    // The model value is set to the end state, so the layer stays invisible once the group is gone
    // and the model shows again.
    ripple->setOpacity(0);
    CABasicAnimation* scale = CABasicAnimation::animationWithKeyPath("transform.scale");
    scale->setFromValue(CAAnimationValue::withTransform(CATransform3DIdentity));
    scale->setToValue(CAAnimationValue::withTransform(CATransform3DMakeScale(2.5, 2.5, 1)));
    CABasicAnimation* fade = CABasicAnimation::animationWithKeyPath("opacity");
    fade->setFromValue(CAAnimationValue::withNumber(1));
    fade->setToValue(CAAnimationValue::withNumber(0));
    // Neither child has a duration, curve or delegate of its own. The group supplies all three, so
    // both move together and the delegate hears one stop.
    CAAnimationGroup* group = CAAnimationGroup::animation();
    group->setAnimations({scale, fade});
    group->setDuration(0.5);
    group->setTimingFunction(CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseOut));
    group->setDelegate(this);
    ripple->addAnimationForKey(group, "clickAnimation");
    const sdk::TimingCurve easeOut = sdk::TimingCurve::easeOut();
    double now = 0;
    for (double at : {0.0, 0.1, 0.25, 0.4}) {
        advance(at - now);
        now = at;
        // At 0.25 of 0.5 seconds the curve is halfway in time and gives about 0.685. The scale is
        // then 1 + 1.5 * 0.685, about 2.03, and the opacity about 0.315.
        double p = easeOut.apply(at / 0.5);
        CALayerPresentation shown = ripple->presentation();
        EXPECT_NEAR(shown.transform.m11, 1 + 1.5 * p, 0.08) << "at " << at;
        EXPECT_NEAR(shown.opacity, 1 - p, 0.08) << "at " << at;
    }
    EXPECT_TRUE(stops.empty());
    // This brings the time to 0.6, past the group's 0.5, so the group stops and is taken off the
    // layer.
    advance(0.2);
    EXPECT_EQ(stops, std::vector<bool>{true});
    EXPECT_TRUE(ripple->animationKeys().empty());
    // Back to the model values: invisible.
    EXPECT_EQ(ripple->presentation().opacity, 0);
}

TEST_F(LayerAnimation, ReplacedOrRemovedAnimationsStopUnfinished) {
    Owned<CALayer> layer(new CALayer());
    // Both rounds use the key "k", so the second animation pushes the first out, and its stop is
    // reported without the clock moving.
    for (int i = 0; i < 2; ++i) {
        CABasicAnimation* a = CABasicAnimation::animationWithKeyPath("opacity");
        a->setDuration(1);
        a->setDelegate(this);
        layer->addAnimationForKey(a, "k");
    }
    EXPECT_EQ(stops, std::vector<bool>{false});
    layer->removeAnimationForKey("k");
    EXPECT_EQ(stops, (std::vector<bool>{false, false}));
    // Two seconds is longer than either animation would have lasted, so a late second stop for one
    // of them would show up here.
    advance(2);
    EXPECT_EQ(stops.size(), 2u);
}

TEST(TimingCurve, PlatformCurvesAtTheirKnownPoints) {
    struct Case {
        sdk::TimingCurve curve;
        double t, expected;
    };
    // Ease-in and ease-out mirror each other, which ties their values at the middle: 0.315 = 1 -
    // 0.685. The last two rows pin a curve's ends to exactly 0 and 1.
    const Case cases[] = {
        {sdk::TimingCurve::linear(), 0.3, 0.3},       {sdk::TimingCurve::easeOut(), 0.5, 0.685},
        {sdk::TimingCurve::easeIn(), 0.5, 0.315},     {sdk::TimingCurve::easeInEaseOut(), 0.5, 0.5},
        {sdk::TimingCurve::easeOut(), 0.0, 0.0},      {sdk::TimingCurve::easeOut(), 1.0, 1.0},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.curve.apply(c.t), c.expected, 0.01) << c.t;
}

// Scrolling -----------------------------------------------------------------------

class Recorder : public UIScrollViewDelegate {
public:
    void scrollViewWillBeginDragging(UIScrollView*) override { events.push_back("begin"); }
    // The flag becomes part of the entry, so comparing the log also checks whether the content was
    // going to move on by itself.
    void scrollViewDidEndDraggingWillDecelerate(UIScrollView*, bool d) override {
        events.push_back(d ? "end-drag decelerate" : "end-drag");
    }
    void scrollViewDidEndDecelerating(UIScrollView*) override { events.push_back("end-decelerating"); }
    std::vector<std::string> events;
};

class Scrolling : public uitest::SteppedTest {
protected:
    void SetUp() override {
        SteppedTest::SetUp();
        root = newView(CGRectMake(0, 0, 320, 568));
        scroll = new UIScrollView();
        scroll->initWithFrame(CGRectMake(0, 0, 320, 500));
        scroll->setContentSize(CGSizeMake(320, 5000));
        scroll->setDelegate(&recorder);
        root->addSubview(scroll);
        touches = new sdk::TouchInjector(root);
    }
    void TearDown() override {
        // The injector was built over the root view, so it goes before the views do. The scroll
        // view has two holders, this fixture and its superview, and both let go here.
        delete touches;
        scroll->release();
        root->release();
        SteppedTest::TearDown();
    }
    // A drag of dy points in steps of a frame each, released at once.
    void flick(double fromY, double dy, int steps) {
        // The finger moves by dy / steps per frame and lifts where the last move left it, so the
        // speed is kept: -200 over 10 frames is 20 points a frame, or 1200 points per second.
        touches->began({{1, CGPointMake(160, fromY)}});
        for (int i = 1; i <= steps; ++i) {
            advance(1.0 / 60);
            touches->moved({{1, CGPointMake(160, fromY + dy * i / steps)}});
        }
        touches->ended({{1, CGPointMake(160, fromY + dy)}});
    }
    UIView* root;
    UIScrollView* scroll;
    sdk::TouchInjector* touches;
    // Held by value, so it is still there when TearDown releases the scroll view that has it as
    // delegate.
    Recorder recorder;
};

TEST_F(Scrolling, ReleasedContentDeceleratesAtTheNormalRate) {
    struct Case {
        double dy;  // finger travel over 10 frames (upwards scrolls down)
    };
    for (Case c : {Case{-60}, Case{-200}, Case{-400}}) {
        // An offset of 1000 out of a possible 4500 leaves room enough for the longest flick to end
        // without meeting an edge.
        scroll->setContentOffset(CGPointMake(0, 1000));
        recorder.events.clear();
        flick(400, c.dy, 10);
        // Taken after the drag, so the prediction starts from where the content really was and not
        // from the finger's travel.
        const double released = scroll->contentOffset().y;
        // The finger's last speed, in points per second of content motion.
        const double v = -c.dy / 10 * 60;
        advance(10);
        // Each millisecond keeps 0.998 of the speed until it is below 10
        // points per second: the content stops after v/1000/(1-d)
        // points, less the tail below the stopping speed.
        const double d = UIScrollView::kDecelerationRateNormal;
        // For the flick of -200 the speed is 1200, so it takes ln(10 / 1200) / ln(0.998), about
        // 2390 milliseconds, to fall to 10. The content then travels 1.2 * (1 - 10 / 1200) /
        // 0.002, about 595 points. The ten seconds advanced above are well beyond that.
        const double stopMs = std::log(10.0 / v) / std::log(d);
        const double expected = released + v / 1000 * (1 - std::pow(d, stopMs)) / (1 - d);
        // The tolerance is one frame's travel at the release speed, plus a point.
        EXPECT_NEAR(scroll->contentOffset().y, expected, v / 60 + 1) << "flick " << c.dy;
        EXPECT_EQ(recorder.events,
                  (std::vector<std::string>{"begin", "end-drag decelerate", "end-decelerating"}))
            << "flick " << c.dy;
        EXPECT_FALSE(scroll->isDecelerating());
    }
}

TEST_F(Scrolling, DecelerationStopsAtTheEdgeAndPullsPastItSpringBack) {
    // The content can scroll to 5000 - 500 = 4500, so this start leaves 100 points, less than the
    // finger's own 300.
    scroll->setContentOffset(CGPointMake(0, 4400));
    flick(400, -300, 10);
    advance(10);
    EXPECT_EQ(scroll->contentOffset().y, scroll->maximumContentOffset().y);

    scroll->setContentOffset(CGPointMake(0, 0));
    touches->began({{1, CGPointMake(160, 100)}});
    for (int i = 1; i <= 10; ++i) {
        advance(1.0 / 60);
        touches->moved({{1, CGPointMake(160, 100 + 20 * i)}});
    }
    // Past the top the content moves at half the finger's pace.
    EXPECT_NEAR(scroll->contentOffset().y, -(200 - 20) / 2.0, 1);
    // The finger rests before it lifts, so what follows is the spring back and not a throw.
    advance(0.5);
    touches->ended({{1, CGPointMake(160, 300)}});
    advance(UIScrollView::kBounceDuration + 0.05);
    EXPECT_EQ(scroll->contentOffset().y, 0);
}

TEST_F(Scrolling, PagingSettlesOnTheNearestPageOrTheNextInTheFlicksDirection) {
    scroll->setPagingEnabled(true);
    scroll->setFrame(CGRectMake(0, 0, 320, 500));
    scroll->setContentSize(CGSizeMake(320 * 5, 500));
    struct Case {
        double startPage;
        double dx;     // finger travel
        int steps;     // frames (few: a flick; many with a pause: a slow drag)
        bool pause;    // the finger rests before lifting
        double page;   // where it settles
    };
    // The slow drag of -200 brings the content from 320 to about 520, or 1.6 pages, which rounds
    // to page 2; -100 reaches about 1.3 and falls back to 1. The flick of -60 gets no further than
    // 1.2 pages but moves 20 points a frame, so its direction decides.
    const Case cases[] = {
        {1, -100, 10, true, 1},   // a slow short drag stays
        {1, -200, 10, true, 2},   // a slow long drag passes half a page
        {1, -60, 3, false, 2},    // a short flick goes on
        {1, 60, 3, false, 0},     // back
        {0, 80, 3, false, 0},     // nothing before the first page
        {4, -80, 3, false, 4},    // nor after the last
    };
    for (const Case& c : cases) {
        scroll->setContentOffset(CGPointMake(c.startPage * 320, 0));
        touches->began({{1, CGPointMake(200, 250)}});
        for (int i = 1; i <= c.steps; ++i) {
            advance(1.0 / 60);
            touches->moved({{1, CGPointMake(200 + c.dx * i / c.steps, 250)}});
        }
        // The rest takes away the finger's speed, so the page is chosen by position alone.
        if (c.pause) advance(0.3);
        touches->ended({{1, CGPointMake(200 + c.dx, 250)}});
        advance(UIScrollView::kPagingDuration + 0.05);
        EXPECT_EQ(scroll->contentOffset().x, c.page * 320) << "from " << c.startPage << " by " << c.dx;
    }
}

}  // namespace
