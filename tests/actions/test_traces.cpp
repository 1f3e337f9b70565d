#include "ActionTestSupport.h"

#include <functional>

#include "TestGL.h"
#include "Golden.h"
#include "actions/CCActionCatmullRom.h"
#include "actions/CCActionEase.h"
#include "actions/CCActionInterval.h"
#include "base_nodes/CCNode.h"
#include "draw_nodes/CCDrawingPrimitives.h"
#include "shaders/CCShaderCache.h"

using namespace talvo2d;
using namespace actiontest;

namespace {

// Pictures of what actions do to a node: each trace is the node's
// positions over a run, sampled at fixed steps and drawn as a line.
class TraceTest : public ActionTest {
protected:
    void open(int width, int height)
    {
        std::string why;
        if (!talvotest::openEngineTarget(gl, width, height, &why)) GTEST_SKIP() << "no headless GL: " << why;
        gl.clear({16, 16, 24, 255});
        CCShaderCache::sharedShaderCache();
    }
    void TearDown() override
    {
        ccDrawFree();
        CCShaderCache::purgeSharedShaderCache();
        gl.close();
        ActionTest::TearDown();
    }
    // Runs the action on a node at start for its duration in steps and
    // gives the positions, x advanced by xPerStep each step when set.
    std::vector<CCPoint> trace(CCActionInterval* action, CCPoint start, int steps, float xPerStep = 0)
    {
        CCNode* node = CCNode::create();
        node->setPosition(start);
        std::vector<CCPoint> points;
        action->startWithTarget(node);
        action->step(0);
        for (int i = 0; i <= steps; ++i) {
            if (i > 0) action->step(action->getDuration() / steps);
            CCPoint p = node->getPosition();
            points.push_back(CCPointMake(xPerStep ? start.x + xPerStep * i : p.x, p.y));
        }
        return points;
    }
    void mark(CCPoint p, ccColor4F colour)
    {
        ccDrawSolidRect(p - CCPointMake(3, 3), p + CCPointMake(3, 3), colour);
    }
    talvotest::OffscreenTarget gl;
};

// A panel per curve, left to right and top down: the node moves up by
// 60 points along each ease of a move-by while the trace's x follows
// time. The grey lines mark the start and end heights, so back's dip
// and overshoot, elastic's oscillation and bounce's bounces show.
TEST_F(TraceTest, EaseCurves)
{
    const int columns = 4, rows = 5, w = 100, h = 110;
    open(columns * w, rows * h);
    std::vector<std::function<CCActionInterval*(CCActionInterval*)>> curves = {
        [](CCActionInterval* a) { return a; },
        [](CCActionInterval* a) { return CCEaseIn::create(a, 3); },
        [](CCActionInterval* a) { return CCEaseOut::create(a, 3); },
        [](CCActionInterval* a) { return CCEaseInOut::create(a, 3); },
        [](CCActionInterval* a) { return CCEaseExponentialIn::create(a); },
        [](CCActionInterval* a) { return CCEaseExponentialOut::create(a); },
        [](CCActionInterval* a) { return CCEaseExponentialInOut::create(a); },
        [](CCActionInterval* a) { return CCEaseSineIn::create(a); },
        [](CCActionInterval* a) { return CCEaseSineOut::create(a); },
        [](CCActionInterval* a) { return CCEaseSineInOut::create(a); },
        [](CCActionInterval* a) { return CCEaseElasticIn::create(a); },
        [](CCActionInterval* a) { return CCEaseElasticOut::create(a); },
        [](CCActionInterval* a) { return CCEaseElasticInOut::create(a); },
        [](CCActionInterval* a) { return CCEaseBounceIn::create(a); },
        [](CCActionInterval* a) { return CCEaseBounceOut::create(a); },
        [](CCActionInterval* a) { return CCEaseBounceInOut::create(a); },
        [](CCActionInterval* a) { return CCEaseBackIn::create(a); },
        [](CCActionInterval* a) { return CCEaseBackOut::create(a); },
        [](CCActionInterval* a) { return CCEaseBackInOut::create(a); },
    };
    for (size_t i = 0; i < curves.size(); ++i) {
        float left = static_cast<float>((i % columns) * w);
        float bottom = static_cast<float>((rows - 1 - i / columns) * h);
        CCPoint start = CCPointMake(left + 10, bottom + 25);
        ccDrawColor4B(90, 90, 100, 255);
        ccDrawLine(start, start + CCPointMake(80, 0));
        ccDrawLine(start + CCPointMake(0, 60), start + CCPointMake(80, 60));
        std::vector<CCPoint> path = trace(curves[i](CCMoveBy::create(1, CCPointMake(0, 60))), start, 80, 1);
        ccDrawColor4B(255, 255, 255, 255);
        ccDrawPoly(path.data(), static_cast<unsigned int>(path.size()), false);
    }
    // Tolerance: 8 levels per channel on up to 60 pixels (line
    // rasterisation rounds differently at the edges between drivers).
    EXPECT_TRUE(talvotest::matchesGolden(gl.read(), talvotest::goldenPath("ease-curves.png"), talvotest::Tolerance{8, 60}));
}

// Three panels: a jump-by of three jumps, a Bézier-by and a Catmull-Rom
// through five points; the control points are marked in orange, the
// start and end in green.
TEST_F(TraceTest, Paths)
{
    open(600, 200);
    const ccColor4F orange = ccc4f(1, 0.55f, 0, 1), green = ccc4f(0.2f, 0.9f, 0.3f, 1);

    CCPoint jumpStart = CCPointMake(20, 40);
    std::vector<CCPoint> jump = trace(CCJumpBy::create(1, CCPointMake(160, 0), 90, 3), jumpStart, 120);

    ccBezierConfig c;
    c.controlPoint_1 = CCPointMake(20, 150);
    c.controlPoint_2 = CCPointMake(140, 150);
    c.endPosition = CCPointMake(160, 0);
    CCPoint bezierStart = CCPointMake(220, 30);
    std::vector<CCPoint> bezier = trace(CCBezierBy::create(1, c), bezierStart, 120);

    CCPointArray* points = CCPointArray::create(5);
    for (CCPoint p : {CCPointMake(420, 30), CCPointMake(450, 160), CCPointMake(500, 60), CCPointMake(550, 170),
                      CCPointMake(580, 40)}) {
        points->addControlPoint(p);
    }
    std::vector<CCPoint> spline = trace(CCCatmullRomTo::create(1, points), CCPointZero, 160);

    ccDrawColor4B(255, 255, 255, 255);
    for (const std::vector<CCPoint>* path : {&jump, &bezier, &spline}) {
        ccDrawPoly(path->data(), static_cast<unsigned int>(path->size()), false);
    }
    mark(jumpStart, green);
    mark(jumpStart + CCPointMake(160, 0), green);
    mark(bezierStart, green);
    mark(bezierStart + c.controlPoint_1, orange);
    mark(bezierStart + c.controlPoint_2, orange);
    mark(bezierStart + c.endPosition, green);
    for (unsigned int i = 0; i < points->count(); ++i) mark(points->getControlPointAtIndex(i), orange);

    // The traces pass through their ends and the spline's points.
    EXPECT_NEAR(jumpStart.x + 160, jump.back().x, 0.01);
    EXPECT_NEAR(jumpStart.y, jump.back().y, 0.01);
    EXPECT_NEAR(580, spline.back().x, 0.01);
    EXPECT_NEAR(40, spline.back().y, 0.01);
    EXPECT_TRUE(talvotest::matchesGolden(gl.read(), talvotest::goldenPath("paths.png"), talvotest::Tolerance{8, 60}));
}

}  // namespace
