/*
 * Checks the easing actions through what they pass to the action they wrap. Tables of cases hold a
 * factory for each ease plus the values expected of it, and one loop runs the same checks on each
 * row. Curves are sampled by calling update directly on a started ease, with an inner action that
 * stores the time it receives. Other tests cover stepping, the elastic period, reversing and
 * copying. Objects are autoreleased and stay alive until the fixture drains the pool, so raw
 * pointers to them hold for the whole test.
 */
#include "ActionTestSupport.h"

#include <cmath>
#include <typeinfo>

#include "actions/CCActionEase.h"

using namespace talvo2d;
using namespace actiontest;

namespace {

class EaseTest : public ActionTest {};

// An inner action that keeps the last time it was given.
class Last : public CCActionInterval {
public:
    // The duration of 1 is what the curve test later expects the wrapping ease to report as its
    // own.
    static Last* make()
    {
        Last* l = new Last();
        l->initWithDuration(1);
        l->autorelease();
        return l;
    }
    void update(float t) override { value = t; }
    CCObject* copyWithZone(CCZone*) override
    {
        Last* l = make();
        // A copy is handed over with a reference the caller owns, but make() has already promised
        // its only one to the pool. This retain supplies the caller's; without it the caller's own
        // autorelease would release the object once too often.
        l->retain();
        return l;
    }
    CCActionInterval* reverse() override { return make(); }
    // Lies outside the range of expected values, so an ease that fails to pass its time on cannot
    // match by accident, as it could with 0.
    float value = -99;
};

struct EaseCase {
    const char* name;
    std::function<CCActionEase*(CCActionInterval*)> make;
    std::vector<std::pair<float, float>> expected;  // (t, eased t)
};

// The eased time each curve hands its inner action. The ends are exact;
// the points between are the curves' values worked out by hand.
TEST_F(EaseTest, EveryCurveAtFixedTimes)
{
    // Some rows worked out: in at rate 2 gives 0.5 squared = 0.25, and out gives the square root
    // of 0.25 = 0.5. Exponential in at 0.5 is 2^-5 - 0.001 = 0.03025, and the same 0.001 keeps its
    // end at 0.999. Exponential in-out misses both ends by 2^-11. Bounce out at 0.2 is 7.5625 *
    // 0.04 = 0.3025, and bounce in at 0.5 mirrors bounce out: 1 - 0.765625 = 0.234375.
    const EaseCase cases[] = {
        {"in, rate 2", [](CCActionInterval* a) { return CCEaseIn::create(a, 2); }, {{0, 0}, {0.5f, 0.25f}, {1, 1}}},
        {"out, rate 2", [](CCActionInterval* a) { return CCEaseOut::create(a, 2); }, {{0, 0}, {0.25f, 0.5f}, {1, 1}}},
        {"in-out, rate 2", [](CCActionInterval* a) { return CCEaseInOut::create(a, 2); },
         {{0, 0}, {0.25f, 0.125f}, {0.75f, 0.875f}, {1, 1}}},
        {"exponential in", [](CCActionInterval* a) { return CCEaseExponentialIn::create(a); },
         {{0, 0}, {0.5f, 0.03025f}, {1, 0.9990000128746033f}}},
        {"exponential out", [](CCActionInterval* a) { return CCEaseExponentialOut::create(a); },
         {{0, 0}, {0.5f, 0.96875f}, {1, 1}}},
        {"exponential in-out", [](CCActionInterval* a) { return CCEaseExponentialInOut::create(a); },
         {{0, 0.00048828125f}, {0.5f, 0.5f}, {1, 0.99951171875f}}},
        {"sine in", [](CCActionInterval* a) { return CCEaseSineIn::create(a); },
         {{0, 0}, {0.5f, 0.2928932f}, {1, 1}}},
        {"sine out", [](CCActionInterval* a) { return CCEaseSineOut::create(a); },
         {{0, 0}, {0.5f, 0.7071068f}, {1, 1}}},
        {"sine in-out", [](CCActionInterval* a) { return CCEaseSineInOut::create(a); },
         {{0, 0}, {0.25f, 0.1464466f}, {0.5f, 0.5f}, {1, 1}}},
        {"back in dips below 0", [](CCActionInterval* a) { return CCEaseBackIn::create(a); },
         {{0, 0}, {0.5f, -0.0876975f}, {1, 1}}},
        {"back out overshoots 1", [](CCActionInterval* a) { return CCEaseBackOut::create(a); },
         {{0, 0}, {0.5f, 1.0876975f}, {1, 1}}},
        {"back in-out", [](CCActionInterval* a) { return CCEaseBackInOut::create(a); },
         {{0, 0}, {0.25f, -0.0996818f}, {0.75f, 1.0996818f}, {1, 1}}},
        {"elastic in", [](CCActionInterval* a) { return CCEaseElasticIn::create(a); },
         {{0, 0}, {0.5f, -0.015625f}, {1, 1}}},
        {"elastic out", [](CCActionInterval* a) { return CCEaseElasticOut::create(a); },
         {{0, 0}, {0.5f, 1.015625f}, {1, 1}}},
        {"elastic in-out", [](CCActionInterval* a) { return CCEaseElasticInOut::create(a, 0.3f); },
         {{0, 0}, {0.5f, 0.5f}, {1, 1}}},
        {"bounce out", [](CCActionInterval* a) { return CCEaseBounceOut::create(a); },
         {{0, 0}, {0.2f, 0.3025f}, {0.5f, 0.765625f}, {1, 1}}},
        {"bounce in", [](CCActionInterval* a) { return CCEaseBounceIn::create(a); },
         {{0, 0}, {0.5f, 0.234375f}, {1, 1}}},
        {"bounce in-out", [](CCActionInterval* a) { return CCEaseBounceInOut::create(a); },
         {{0, 0}, {0.25f, 0.1171875f}, {0.75f, 0.8828125f}, {1, 1}}},
        {"plain ease passes time through", [](CCActionInterval* a) { return CCActionEase::create(a); },
         {{0, 0}, {0.3f, 0.3f}, {1, 1}}},
    };
    for (const EaseCase& c : cases) {
        SCOPED_TRACE(c.name);
        Last* inner = Last::make();
        CCActionEase* ease = c.make(inner);
        // Being fatal, this ends the whole test rather than just the row, since the lines below
        // dereference the ease.
        ASSERT_NE(nullptr, ease);
        EXPECT_EQ(inner, ease->getInnerAction());
        EXPECT_FLOAT_EQ(1, ease->getDuration());
        ease->startWithTarget(nullptr);
        for (const auto& te : c.expected) {
            ease->update(te.first);
            // The table holds literal 0 and 1, so comparing floats with == is reliable here.
            // Points between get a tolerance of 2e-6 because several expected values are rounded
            // to seven digits.
            if (te.first == 0 || te.first == 1) {
                EXPECT_FLOAT_EQ(te.second, inner->value) << "at t = " << te.first;
            } else {
                EXPECT_NEAR(te.second, inner->value, 2e-6) << "at t = " << te.first;
            }
        }
    }
}

TEST_F(EaseTest, BounceTimeAndTheElasticPeriodRule)
{
    CCEaseBounce* b = CCEaseBounce::create(Last::make());
    EXPECT_EQ(0, b->bounceTime(0));
    EXPECT_EQ(1, b->bounceTime(1));
    // The float nearest 1 / 2.75 lies above the border: second segment.
    float nearBorder = 0.3636363744735718f;
    // u is about -0.1818, so the second segment gives 7.5625 * 0.03306 + 0.75, or about 1. The
    // first segment's 7.5625 * t * t is also about 1 here, so only an exact comparison with the
    // second formula can tell which one ran.
    float u = nearBorder - 0.5454545617103577f;
    EXPECT_EQ(7.5625f * u * u + 0.75f, b->bounceTime(nearBorder));

    CCEaseElasticInOut* e = CCEaseElasticInOut::create(Last::make(), 0);
    // The order matters: updating at 0 must leave the period of 0 alone, whereas the update at 0.3
    // stores 0.45 in its place. Checking the end first shows that it returns before the period is
    // filled in.
    e->update(0);
    EXPECT_EQ(0, e->getPeriod());
    e->update(0.3f);
    EXPECT_EQ(0.45000001788139343f, e->getPeriod());
    // No period is passed here, so this reads the default of elastic in.
    EXPECT_FLOAT_EQ(0.3f, CCEaseElasticIn::create(Last::make())->getPeriod());
}

// The ease alone advances time: the inner action is never stepped.
TEST_F(EaseTest, TheEaseStepsAndTheInnerActionFollows)
{
    Probe* p = Probe::create("p", 2, &out);
    CCActionEase* ease = CCEaseIn::create(p, 2);
    // With a duration of 2, the steps reach times 0, 0.5 and 1, which rate 2 squares to 0, 0.25
    // and 1.
    run(ease, nullptr, {0, 1, 1});
    EXPECT_EQ("p start; p 0; p 0.25; p 1", out.take());
    EXPECT_TRUE(ease->isDone());
    // Zero elapsed time on the probe shows that it received updates but no steps of its own.
    EXPECT_EQ(0, p->getElapsed());
    ease->stop();
    // The earlier take() emptied the transcript, so this text holds only what stop() caused, and
    // shows that the ease passes it on once.
    EXPECT_EQ("p stop", out.take());
}

struct ReverseCase {
    const char* name;
    std::function<CCActionInterval*()> make;
    // A reference is enough, as type_info objects live until the program ends.
    const std::type_info& reverseType;
    // Compared only when the reverse is a rate or elastic ease; in the other rows the 0 is never
    // read.
    float parameter;  // rate or period of the reverse, or 0
};

TEST_F(EaseTest, ReversesPairTheCurvesAndCopiesCarryTheirParameters)
{
    // Rate eases keep their class and invert the rate, so in at 2 becomes in at 0.5 and out at 4
    // becomes out at 0.25; in-out is the exception and keeps its 3. Curves without a rate swap
    // their in and out classes instead, and elastic ones carry the period across unchanged.
    const ReverseCase cases[] = {
        {"in", [] { return CCEaseIn::create(Last::make(), 2); }, typeid(CCEaseIn), 0.5f},
        {"out", [] { return CCEaseOut::create(Last::make(), 4); }, typeid(CCEaseOut), 0.25f},
        {"in-out keeps its rate", [] { return CCEaseInOut::create(Last::make(), 3); }, typeid(CCEaseInOut), 3},
        {"rate", [] { return CCEaseRateAction::create(Last::make(), 2); }, typeid(CCEaseRateAction), 0.5f},
        {"exponential in", [] { return CCEaseExponentialIn::create(Last::make()); }, typeid(CCEaseExponentialOut), 0},
        {"exponential out", [] { return CCEaseExponentialOut::create(Last::make()); }, typeid(CCEaseExponentialIn), 0},
        {"exponential in-out", [] { return CCEaseExponentialInOut::create(Last::make()); },
         typeid(CCEaseExponentialInOut), 0},
        {"sine in", [] { return CCEaseSineIn::create(Last::make()); }, typeid(CCEaseSineOut), 0},
        {"sine out", [] { return CCEaseSineOut::create(Last::make()); }, typeid(CCEaseSineIn), 0},
        {"sine in-out", [] { return CCEaseSineInOut::create(Last::make()); }, typeid(CCEaseSineInOut), 0},
        {"back in", [] { return CCEaseBackIn::create(Last::make()); }, typeid(CCEaseBackOut), 0},
        {"back out", [] { return CCEaseBackOut::create(Last::make()); }, typeid(CCEaseBackIn), 0},
        {"back in-out", [] { return CCEaseBackInOut::create(Last::make()); }, typeid(CCEaseBackInOut), 0},
        {"elastic in", [] { return CCEaseElasticIn::create(Last::make(), 0.4f); }, typeid(CCEaseElasticOut), 0.4f},
        {"elastic out", [] { return CCEaseElasticOut::create(Last::make(), 0.4f); }, typeid(CCEaseElasticIn), 0.4f},
        {"elastic in-out", [] { return CCEaseElasticInOut::create(Last::make(), 0.4f); },
         typeid(CCEaseElasticInOut), 0.4f},
        {"bounce", [] { return CCEaseBounce::create(Last::make()); }, typeid(CCEaseBounce), 0},
        {"bounce in", [] { return CCEaseBounceIn::create(Last::make()); }, typeid(CCEaseBounceOut), 0},
        {"bounce out", [] { return CCEaseBounceOut::create(Last::make()); }, typeid(CCEaseBounceIn), 0},
        {"bounce in-out", [] { return CCEaseBounceInOut::create(Last::make()); }, typeid(CCEaseBounceInOut), 0},
        {"plain", [] { return CCActionEase::create(Last::make()); }, typeid(CCActionEase), 0},
    };
    for (const ReverseCase& c : cases) {
        SCOPED_TRACE(c.name);
        CCActionInterval* ease = c.make();
        // Any tag other than kCCActionTagInvalid would do: it lets the check on the copy tell a
        // kept tag from a default one.
        ease->setTag(9);
        CCActionInterval* rev = ease->reverse();
        ASSERT_NE(nullptr, rev);
        // typeid on the dereferenced pointer gives the exact dynamic class, so a base or derived
        // class of the expected one fails, where a dynamic_cast would let a derived one pass.
        EXPECT_EQ(c.reverseType, typeid(*rev));
        if (auto* rate = dynamic_cast<CCEaseRateAction*>(rev)) { EXPECT_FLOAT_EQ(c.parameter, rate->getRate()); }
        if (auto* el = dynamic_cast<CCEaseElastic*>(rev)) { EXPECT_FLOAT_EQ(c.parameter, el->getPeriod()); }

        // copy() returns a reference owned by the caller, which autorelease hands to the pool.
        CCActionEase* copy = static_cast<CCActionEase*>(ease->copy()->autorelease());
        EXPECT_EQ(typeid(*ease), typeid(*copy));
        // The copy needs an inner action of its own, or running both eases would drive one shared
        // action with two different times.
        EXPECT_NE(static_cast<CCActionEase*>(ease)->getInnerAction(), copy->getInnerAction());
        // Only a plain ease's copy keeps the tag.
        EXPECT_EQ(typeid(*ease) == typeid(CCActionEase) ? 9 : kCCActionTagInvalid, copy->getTag());
        if (auto* rate = dynamic_cast<CCEaseRateAction*>(ease)) {
            // The rate should be carried over unchanged, so it is compared exactly, unlike the
            // reverse's rate, which is compared with float tolerance.
            EXPECT_EQ(rate->getRate(), static_cast<CCEaseRateAction*>(copy)->getRate());
        }
    }
}

}  // namespace
