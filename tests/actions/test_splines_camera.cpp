/*
 * Drives the spline and orbit-camera actions by hand and compares the node's position, or its
 * camera's eye, with values worked out beforehand. A test starts an action on a new node and then
 * mostly feeds update() a progress from 0 to 1, so no clock is involved. Starting has to come
 * first, because it fixes what the motion is measured from. Some tests also move the node between
 * updates, or copy and reverse an action, to pin down which state carries over.
 */
#include "ActionTestSupport.h"

#include <cfloat>
#include <cmath>

#include "CCCamera.h"
#include "actions/CCActionCamera.h"
#include "actions/CCActionCatmullRom.h"
#include "base_nodes/CCNode.h"

using namespace talvo2d;
using namespace actiontest;

namespace {

class SplineTest : public ActionTest {};

CCPointArray* points(std::initializer_list<CCPoint> list)
{
    CCPointArray* a = CCPointArray::create(list.size());
    for (const CCPoint& p : list) a->addControlPoint(p);
    return a;
}

::testing::AssertionResult near(const CCPoint& expected, const CCPoint& actual, float tolerance = 1e-3f)
{
    // The tolerance holds per axis, limits included. A NaN coordinate makes its comparison false
    // and so ends in the failure message.
    if (std::fabs(expected.x - actual.x) <= tolerance && std::fabs(expected.y - actual.y) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "expected (" << expected.x << ", " << expected.y << "), got ("
                                         << actual.x << ", " << actual.y << ")";
}

TEST_F(SplineTest, ToAndByPassThroughTheirPoints)
{
    CCNode* node = CCNode::create();
    node->setPosition(CCPointMake(5, 5));
    CCPointArray* pts = points({CCPointMake(0, 0), CCPointMake(100, 0), CCPointMake(100, 100), CCPointMake(0, 100)});
    CCCatmullRomTo* to = CCCatmullRomTo::create(3, pts);
    to->startWithTarget(node);
    for (float t : {0.0f, 1 / 3.0f, 2 / 3.0f, 1.0f}) {
        to->update(t);
        // Four points bound three equal spans, so t = i / 3 must land on point i. Rounding is
        // needed because a float third times 3 need not be a whole number.
        unsigned int i = static_cast<unsigned int>(std::lround(t * 3));
        EXPECT_TRUE(near(pts->getControlPointAtIndex(i), node->getPosition())) << "t = " << t;
    }
    // The first action left the node at (0, 100). The by-spline adds its points to the start set
    // here, so its last point (0, 100) gives (5, 105).
    node->setPosition(CCPointMake(5, 5));
    CCCatmullRomBy* by = CCCatmullRomBy::create(3, pts);
    by->startWithTarget(node);
    by->update(0);
    EXPECT_TRUE(near(CCPointMake(5, 5), node->getPosition()));
    by->update(1);
    EXPECT_TRUE(near(CCPointMake(5, 105), node->getPosition()));

    // Two points: a straight line.
    CCCardinalSplineTo* line = CCCardinalSplineTo::create(1, points({CCPointMake(0, 0), CCPointMake(10, 20)}), 0.5f);
    line->startWithTarget(node);
    line->update(0.5f);
    EXPECT_TRUE(near(CCPointMake(5, 10), node->getPosition()));
}

TEST_F(SplineTest, OthersMovingTheNodeStayAsAnOffset)
{
    CCNode* node = CCNode::create();
    CCCardinalSplineTo* to = CCCardinalSplineTo::create(1, points({CCPointMake(0, 0), CCPointMake(100, 0)}), 1);
    to->startWithTarget(node);
    to->update(0.25f);
    // A shift made between two updates must survive the next one: the spline's end (100, 0)
    // becomes (100, 7) instead of overwriting the 7.
    node->setPosition(node->getPosition() + CCPointMake(0, 7));
    to->update(1);
    EXPECT_TRUE(near(CCPointMake(100, 7), node->getPosition()));
}

TEST_F(SplineTest, ReverseOfABySplineRetracesTheCurve)
{
    CCNode* node = CCNode::create();
    CCPointArray* pts = points({CCPointMake(0, 0), CCPointMake(100, 0), CCPointMake(100, 100)});
    CCCardinalSplineBy* by = CCCardinalSplineBy::create(2, pts, 0);
    by->startWithTarget(node);
    std::vector<CCPoint> forward;
    for (float t : {0.0f, 0.5f, 1.0f}) {
        by->update(t);
        forward.push_back(node->getPosition());
    }
    CCActionInterval* back = by->reverse();
    back->startWithTarget(node);
    for (float t : {0.0f, 0.5f, 1.0f}) {
        back->update(t);
        // forward.back() is the forward position at 1 - t, and popping it after the check walks
        // backwards through the recording.
        EXPECT_TRUE(near(forward.back(), node->getPosition())) << "t = " << t;
        forward.pop_back();
    }
    // A copy shares the points and moves relative to its own start.
    CCCatmullRomBy* rom = CCCatmullRomBy::create(1, pts);
    CCCatmullRomBy* copy = static_cast<CCCatmullRomBy*>(rom->copy()->autorelease());
    EXPECT_EQ(pts, copy->getPoints());
    node->setPosition(CCPointMake(1, 1));
    copy->startWithTarget(node);
    copy->update(1);
    EXPECT_TRUE(near(CCPointMake(101, 101), node->getPosition()));
}

TEST_F(SplineTest, OnePointHoldsItsPoint)
{
    CCNode* node = CCNode::create();
    CCCatmullRomTo* one = CCCatmullRomTo::create(1, points({CCPointMake(3, 4)}));
    run(one, node, {0, 0.5f, 0.5f});
    EXPECT_TRUE(node->getPosition().equals(CCPointMake(3, 4)));
}

TEST_F(SplineTest, PointArrayReversesExactly)
{
    CCPointArray* a = points({CCPointMake(0.5f, 0.5f), CCPointMake(1, 1), CCPointMake(2.25f, 3.75f)});
    a->reverseInline();
    EXPECT_TRUE(a->getControlPointAtIndex(0).equals(CCPointMake(2.25f, 3.75f)));
    EXPECT_TRUE(a->getControlPointAtIndex(2).equals(CCPointMake(0.5f, 0.5f)));
    // An index past the end gives the last point, which after the reversal is (0.5, 0.5).
    EXPECT_TRUE(a->getControlPointAtIndex(9).equals(CCPointMake(0.5f, 0.5f)));
}

class OrbitTest : public ActionTest {};

TEST_F(OrbitTest, NaNStartsComeFromTheCamera)
{
    CCNode* node = CCNode::create();
    const float nan = std::nanf("");
    // The NaN arguments are the start radius and the two start angles. Starting the action
    // replaces them with the camera's own values, so the copy has to be taken after that.
    CCOrbitCamera* orbit = CCOrbitCamera::create(1, nan, 0, nan, 0, nan, 0);
    orbit->startWithTarget(node);
    CCOrbitCamera* copy = static_cast<CCOrbitCamera*>(orbit->copy()->autorelease());
    // The copy carries the resolved values: radius 1, both angles 0.
    copy->startWithTarget(node);
    copy->update(1);
    float x, y, z;
    node->getCamera()->getEyeXYZ(&x, &y, &z);
    EXPECT_FLOAT_EQ(FLT_EPSILON, z);
    EXPECT_NEAR(0, x, 1e-12);
}

TEST_F(OrbitTest, HalfATurnSeesTheSceneFromBehind)
{
    CCNode* node = CCNode::create();
    CCOrbitCamera* orbit = CCOrbitCamera::create(1, 1, 0, 0, 180, 0, 0);
    orbit->startWithTarget(node);
    float x, y, z;
    // Half of the 180 degree turn swings the eye from the z axis onto the x axis. The 1e-12
    // tolerance must stay far below the eye distance, FLT_EPSILON (about 1.2e-7), or 0 and that
    // distance would both pass.
    orbit->update(0.5f);
    node->getCamera()->getEyeXYZ(&x, &y, &z);
    EXPECT_NEAR(FLT_EPSILON, x, 1e-12);
    EXPECT_NEAR(0, z, 1e-12);
    orbit->update(1);
    node->getCamera()->getEyeXYZ(&x, &y, &z);
    EXPECT_NEAR(-FLT_EPSILON, z, 1e-12);

    // The reverse ends where the forward action started.
    CCActionInterval* back = orbit->reverse();
    back->startWithTarget(node);
    back->update(1);
    node->getCamera()->getEyeXYZ(&x, &y, &z);
    EXPECT_NEAR(FLT_EPSILON, z, 1e-12);
}

TEST_F(OrbitTest, AnEyeOnTheCentreDividesByNothing)
{
    CCNode* node = CCNode::create();
    // With the eye on the centre the distance is 0, and an angle found by dividing by it would be
    // 0 / 0, which is NaN.
    node->getCamera()->setEyeXYZ(0, 0, 0);
    CCOrbitCamera* orbit = CCOrbitCamera::create(1, 1, 0, 0, 0, 0, 0);
    orbit->startWithTarget(node);
    float r, zenith, azimuth;
    orbit->sphericalRadius(&r, &zenith, &azimuth);
    EXPECT_FALSE(std::isnan(r));
    EXPECT_FALSE(std::isnan(zenith));
    EXPECT_FALSE(std::isnan(azimuth));
}

}  // namespace
