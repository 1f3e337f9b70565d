/*
 * Checks a list of control points by filling it, then inserting, removing, reversing and copying,
 * and reading the points back by index. Later checks in a test build on the order that earlier
 * edits left. A separate test evaluates the cardinal spline between its two inner points.
 */
#include <gtest/gtest.h>

#include "InputTestSupport.h"
#include "actions/CCPointArray.h"

using namespace talvo2d;

namespace {

class PointArrayTest : public inputtest::PoolTest {};

TEST_F(PointArrayTest, IndicesClampToTheLastPoint)
{
    CCPointArray* a = CCPointArray::create(4);
    a->addControlPoint(CCPointMake(1, 2));
    a->addControlPoint(CCPointMake(3, 4));
    EXPECT_EQ(a->count(), 2u);
    EXPECT_TRUE(a->getControlPointAtIndex(1).equals(CCPointMake(3, 4)));
    EXPECT_TRUE(a->getControlPointAtIndex(7).equals(CCPointMake(3, 4)));
    // The index before the first, computed unsigned, wraps to the last.
    EXPECT_TRUE(a->getControlPointAtIndex(0u - 1u).equals(CCPointMake(3, 4)));
    CCPoint mid = CCPointMake(9, 9);
    a->insertControlPoint(mid, 1);
    // The insert made the list (1,2), (9,9), (3,4), so this leaves (9,9), (3,4).
    a->removeControlPointAtIndex(0);
    EXPECT_TRUE(a->getControlPointAtIndex(0).equals(CCPointMake(9, 9)));
    CCPointArray* r = a->reverse();
    EXPECT_TRUE(r->getControlPointAtIndex(0).equals(CCPointMake(3, 4)));
    a->reverseInline();
    // The list is (3,4), (9,9) only if reverse() above left it alone; otherwise this would be the
    // second turn and index 1 would hold (3,4).
    EXPECT_TRUE(a->getControlPointAtIndex(1).equals(CCPointMake(9, 9)));
    CCPointArray* c = static_cast<CCPointArray*>(a->copy());
    EXPECT_EQ(c->count(), 2u);
    c->release();
}

TEST_F(PointArrayTest, EmptyListAnswersOrigin)
{
    CCPointArray* a = CCPointArray::create(0);
    EXPECT_TRUE(a->getControlPointAtIndex(0).equals(CCPointZero));
}

TEST(CardinalSplineTest, EndsAtItsSegmentPoints)
{
    CCPoint p0 = CCPointMake(0, 0), p1 = CCPointMake(10, 0), p2 = CCPointMake(20, 10), p3 = CCPointMake(30, 30);
    EXPECT_TRUE(ccCardinalSplineAt(p0, p1, p2, p3, 0.5f, 0).equals(p1));
    EXPECT_TRUE(ccCardinalSplineAt(p0, p1, p2, p3, 0.5f, 1).equals(p2));
    // Tension 1: straight between p1 and p2.
    CCPoint m = ccCardinalSplineAt(p0, p1, p2, p3, 1.0f, 0.5f);
    // Halfway between (10,0) and (20,10) is (15,5).
    EXPECT_FLOAT_EQ(m.x, 15);
    EXPECT_FLOAT_EQ(m.y, 5);
}

}  // namespace
