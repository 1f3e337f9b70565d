/*
 * Wraps an interval action and bends its time: a curve turns the elapsed fraction into another
 * one, and the inner action is updated with that. The base class holds the inner action, takes
 * over its duration, and starts and stops it along with itself. The curves mostly override update,
 * check the inner action through inner() and pass their result to updateInner. Reversing wraps the
 * reversed inner action in a matching curve, and yields null if there is nothing to reverse. The
 * back and elastic curves leave the range 0 to 1 on the way, so an inner action must cope with
 * such times.
 */
#include "actions/CCActionEase.h"

#include <cmath>

#include "actions/ActionCopy.h"
#include "actions/ActionMath.h"
#include "actions/ActionSteps.h"
#include "support/InputCheck.h"

NS_CC_BEGIN

namespace {

// The back curves' overshoot.
const float kBack = 1.70158f;


// A copy of the inner action for a copied ease; null when the ease was
// never initialised (its copy then refuses to run too).
CCActionInterval* innerCopy(CCActionInterval* inner)
{
    return autoreleasedCopyOf<CCActionInterval>(inner);
}

// The copy of a curve: an object of its own class initialised with a
// copy of the inner action and the same rate or period, if any. No base
// copy runs, so the copy keeps the tag of a new action.
template <class T, class... Parameter>
CCObject* copyCurve(CCZone* pZone, CCActionInterval* inner, Parameter... parameter)
{
    CCZone* pNewZone;
    T* pCopy = copyTargetOf<T>(pZone, pNewZone);
    // The copy gets an inner action of its own, so the two eases do not step the same one. With no
    // inner action the copy is left uninitialised.
    if (inner) pCopy->initWithAction(innerCopy(inner), parameter...);
    CC_SAFE_DELETE(pNewZone);
    return pCopy;
}

}  // namespace

// CCActionEase

CCActionEase* CCActionEase::create(CCActionInterval* pAction)
{
    return createChecked<CCActionEase>([&](CCActionEase* pRet) { return pRet->initWithAction(pAction); });
}

bool CCActionEase::initWithAction(CCActionInterval* pAction)
{
    if (refusesNewParts("initWithAction")) return false;
    if (!pAction) {
        refuseInput("CCActionEase: the inner action is null");
        return false;
    }
    if (!takeParts(pAction, nullptr, "CCActionEase")) return false;
    // The ease lasts as long as the inner action; just the pace within that time changes.
    return CCActionInterval::initWithDuration(pAction->getDuration());
}

CCObject* CCActionEase::copyWithZone(CCZone* pZone)
{
    CCZone* pNewZone;
    CCActionEase* pCopy = copyTargetOf<CCActionEase>(pZone, pNewZone);
    // Unlike copyCurve, this path does run the interval's own copy step.
    CCActionInterval::copyWithZone(pZone);
    if (innerPart()) pCopy->initWithAction(innerCopy(innerPart()));
    CC_SAFE_DELETE(pNewZone);
    return pCopy;
}

CCActionEase::~CCActionEase(void) {}

// For callers that need the action: it reports a missing one. Code for which a missing action is
// normal, such as stop and the copies, asks innerPart() and stays quiet.
CCActionInterval* CCActionEase::inner()
{
    if (!innerPart()) refuseInput("CCActionEase: used before initWithAction");
    return innerPart();
}

void CCActionEase::startWithTarget(CCNode* pTarget)
{
    CCActionInterval::startWithTarget(pTarget);
    // Comes after the base start, because the inner action is given the m_pTarget that the base
    // has set.
    if (inner()) innerPart()->startWithTarget(m_pTarget);
}

void CCActionEase::stop(void)
{
    // The inner action is stopped first, while the ease itself is still running on its target.
    if (innerPart()) innerPart()->stop();
    CCActionInterval::stop();
}

// Every curve ends here. The caller must have checked inner(), as the pointer is used unchecked.
// The mark lives until the function returns and so spans the whole inner update.
void CCActionEase::updateInner(float time)
{
    ActionStepMark stepping(this);
    innerPart()->update(time);
}

// Hands the time on unchanged, so a class that adds no curve of its own runs linearly.
void CCActionEase::update(float time)
{
    if (inner()) updateInner(time);
}

CCActionInterval* CCActionEase::reverse(void)
{
    // The inner action may itself have no reverse and answer null, which is passed on and not
    // wrapped.
    CCActionInterval* r = inner() ? innerPart()->reverse() : nullptr;
    return r ? CCActionEase::create(r) : nullptr;
}

CCActionInterval* CCActionEase::getInnerAction()
{
    return innerPart();
}

// CCEaseRateAction

bool CCEaseRateAction::rateAccepted(float rate)
{
    // A rate of 0 makes the out curve's exponent and the reverse's rate
    // infinite.
    if (rate == 0) {
        refuseInput("CCEaseRateAction: a rate of 0 is refused");
        return false;
    }
    return true;
}

CCEaseRateAction* CCEaseRateAction::create(CCActionInterval* pAction, float fRate)
{
    return createChecked<CCEaseRateAction>(
        [&](CCEaseRateAction* pRet) { return pRet->initWithAction(pAction, fRate); });
}

// The rate is checked before the base takes the action, and stored only after it has, so a refused
// call leaves m_fRate as it was.
bool CCEaseRateAction::initWithAction(CCActionInterval* pAction, float fRate)
{
    if (refusesNewParts("initWithAction")) return false;
    if (!rateAccepted(fRate)) return false;
    if (!CCActionEase::initWithAction(pAction)) return false;
    m_fRate = fRate;
    return true;
}

CCObject* CCEaseRateAction::copyWithZone(CCZone* pZone)
{
    return copyCurve<CCEaseRateAction>(pZone, innerPart(), m_fRate);
}

CCActionInterval* CCEaseRateAction::reverse(void)
{
    CCActionInterval* r = inner() ? innerPart()->reverse() : nullptr;
    // The exponent is inverted: a rate of 2 comes back as 0.5, and reversing once more restores 2.
    return r ? CCEaseRateAction::create(r, 1 / m_fRate) : nullptr;
}

// CCEaseElastic

CCEaseElastic* CCEaseElastic::create(CCActionInterval* pAction)
{
    // 0.3 is the period used when none is given, here and in the elastic curves below.
    return CCEaseElastic::create(pAction, 0.3f);
}

CCEaseElastic* CCEaseElastic::create(CCActionInterval* pAction, float fPeriod)
{
    return createChecked<CCEaseElastic>([&](CCEaseElastic* pRet) { return pRet->initWithAction(pAction, fPeriod); });
}

bool CCEaseElastic::initWithAction(CCActionInterval* pAction, float fPeriod)
{
    if (!CCActionEase::initWithAction(pAction)) return false;
    m_fPeriod = fPeriod;
    return true;
}

CCObject* CCEaseElastic::copyWithZone(CCZone* pZone)
{
    return copyCurve<CCEaseElastic>(pZone, innerPart(), m_fPeriod);
}

// This class has no curve to swap, so it reports the call and returns null. The three elastic
// curves below each bring their own reverse.
CCActionInterval* CCEaseElastic::reverse(void)
{
    refuseInput("Override me");
    return nullptr;
}

// CCEaseBounce

CCEaseBounce* CCEaseBounce::create(CCActionInterval* pAction)
{
    return createChecked<CCEaseBounce>([&](CCEaseBounce* pRet) { return pRet->initWithAction(pAction); });
}

CCObject* CCEaseBounce::copyWithZone(CCZone* pZone)
{
    return copyCurve<CCEaseBounce>(pZone, innerPart());
}

// Four pieces of the same parabola, moved sideways and up so that each bounce is shorter and
// shallower. The curve touches 1 at each border and at the end: at 1/2.75 the first piece gives
// 7.5625 / 7.5625 = 1.
float CCEaseBounce::bounceTime(float time)
{
    // The borders are compared in double precision, so the floats nearest
    // them fall into the next segment.
    if (time < 1 / 2.75) {
        return 7.5625f * time * time;
    } else if (time < 2 / 2.75) {
        // Centres the second piece on its lowest point. For time 0.5 the shifted value is about
        // -0.045, and the result is 0.0156 + 0.75 = 0.7656.
        time -= 1.5f / 2.75f;
        return 7.5625f * time * time + 0.75f;
    } else if (time < 2.5 / 2.75) {
        time -= 2.25f / 2.75f;
        return 7.5625f * time * time + 0.9375f;
    }
    // The last piece is centred at about 0.9545, so time 1 gives 0.015625 + 0.984375 = 1 and the
    // inner action ends exactly.
    time -= 2.625f / 2.75f;
    return 7.5625f * time * time + 0.984375f;
}

CCActionInterval* CCEaseBounce::reverse()
{
    CCActionInterval* r = inner() ? innerPart()->reverse() : nullptr;
    return r ? CCEaseBounce::create(r) : nullptr;
}

// CCEaseIn

CCEaseIn* CCEaseIn::create(CCActionInterval* pAction, float fRate)
{
    return createChecked<CCEaseIn>([&](CCEaseIn* pRet) { return pRet->initWithAction(pAction, fRate); });
}

// Each curve names itself to copyCurve. An inherited version would name the parent class, and the
// copy would lose this curve.
CCObject* CCEaseIn::copyWithZone(CCZone* pZone)
{
    return copyCurve<CCEaseIn>(pZone, innerPart(), m_fRate);
}

void CCEaseIn::update(float time)
{
    if (!inner()) return;
    // With rate 2 half the time gives 0.25, a slow start. A rate below 1 bends the curve the other
    // way and starts fast.
    float e = powf(time, m_fRate);
    updateInner(e);
}

CCActionInterval* CCEaseIn::reverse(void)
{
    CCActionInterval* r = inner() ? innerPart()->reverse() : nullptr;
    // Inverting the rate turns the slow start into a fast one, so the way back begins quickly and
    // slows down where the forward action had started.
    return r ? CCEaseIn::create(r, 1 / m_fRate) : nullptr;
}

// CCEaseOut

CCEaseOut* CCEaseOut::create(CCActionInterval* pAction, float fRate)
{
    return createChecked<CCEaseOut>([&](CCEaseOut* pRet) { return pRet->initWithAction(pAction, fRate); });
}

CCObject* CCEaseOut::copyWithZone(CCZone* pZone)
{
    return copyCurve<CCEaseOut>(pZone, innerPart(), m_fRate);
}

void CCEaseOut::update(float time)
{
    if (!inner()) return;
    // With rate 2 a quarter of the time already gives 0.5, a fast start that slows towards the
    // end.
    float e = powf(time, 1 / m_fRate);
    updateInner(e);
}

CCActionInterval* CCEaseOut::reverse(void)
{
    CCActionInterval* r = inner() ? innerPart()->reverse() : nullptr;
    return r ? CCEaseOut::create(r, 1 / m_fRate) : nullptr;
}

// CCEaseInOut

CCEaseInOut* CCEaseInOut::create(CCActionInterval* pAction, float fRate)
{
    return createChecked<CCEaseInOut>([&](CCEaseInOut* pRet) { return pRet->initWithAction(pAction, fRate); });
}

CCObject* CCEaseInOut::copyWithZone(CCZone* pZone)
{
    return copyCurve<CCEaseInOut>(pZone, innerPart(), m_fRate);
}

// Doubling the time splits the run into two halves that meet at 0.5. With rate 2, time 0.25 gives
// 0.5 * 0.25 = 0.125, and time 0.75 gives 1 - 0.125 = 0.875.
void CCEaseInOut::update(float time)
{
    if (!inner()) return;
    float e;
    time *= 2;
    if (time < 1) {
        e = 0.5f * powf(time, m_fRate);
    } else {
        e = 1.0f - 0.5f * powf(2 - time, m_fRate);
    }
    updateInner(e);
}

CCActionInterval* CCEaseInOut::reverse(void)
{
    CCActionInterval* r = inner() ? innerPart()->reverse() : nullptr;
    // The curve is symmetric about its middle, so the rate is kept here and not inverted as in the
    // one-sided curves.
    return r ? CCEaseInOut::create(r, m_fRate) : nullptr;
}

// CCEaseExponentialIn

CCEaseExponentialIn* CCEaseExponentialIn::create(CCActionInterval* pAction)
{
    return createChecked<CCEaseExponentialIn>([&](CCEaseExponentialIn* pRet) { return pRet->initWithAction(pAction); });
}

CCObject* CCEaseExponentialIn::copyWithZone(CCZone* pZone)
{
    return copyCurve<CCEaseExponentialIn>(pZone, innerPart());
}

void CCEaseExponentialIn::update(float time)
{
    if (!inner()) return;
    // Time 0 is handled apart because 2 to the power -10 is not 0; the formula would give about
    // -0.00002 there.
    float e = time == 0 ? 0 : powf(2, 10 * (time / 1 - 1)) - 1 * 0.001f;
    updateInner(e);
}

CCActionInterval* CCEaseExponentialIn::reverse(void)
{
    CCActionInterval* r = inner() ? innerPart()->reverse() : nullptr;
    // In and out curves are each other's reverse: the slow end of one has to become the slow start
    // of the other.
    return r ? CCEaseExponentialOut::create(r) : nullptr;
}

// CCEaseExponentialOut

CCEaseExponentialOut* CCEaseExponentialOut::create(CCActionInterval* pAction)
{
    return createChecked<CCEaseExponentialOut>(
        [&](CCEaseExponentialOut* pRet) { return pRet->initWithAction(pAction); });
}

CCObject* CCEaseExponentialOut::copyWithZone(CCZone* pZone)
{
    return copyCurve<CCEaseExponentialOut>(pZone, innerPart());
}

void CCEaseExponentialOut::update(float time)
{
    if (!inner()) return;
    // Time 1 is handled apart because the formula stops at 1 - 1/1024, about 0.999, and the inner
    // action would fall short of its end.
    float e = time == 1 ? 1 : (-powf(2, -10 * time / 1) + 1);
    updateInner(e);
}

CCActionInterval* CCEaseExponentialOut::reverse(void)
{
    CCActionInterval* r = inner() ? innerPart()->reverse() : nullptr;
    return r ? CCEaseExponentialIn::create(r) : nullptr;
}

// CCEaseExponentialInOut

CCEaseExponentialInOut* CCEaseExponentialInOut::create(CCActionInterval* pAction)
{
    return createChecked<CCEaseExponentialInOut>(
        [&](CCEaseExponentialInOut* pRet) { return pRet->initWithAction(pAction); });
}

CCObject* CCEaseExponentialInOut::copyWithZone(CCZone* pZone)
{
    return copyCurve<CCEaseExponentialInOut>(pZone, innerPart());
}

// The halves meet at time 0.5, where both formulas give 0.5. Time 0.25 gives 0.5 / 32 = 0.0156,
// and time 0.75 gives its mirror value 0.9844.
void CCEaseExponentialInOut::update(float time)
{
    if (!inner()) return;
    float e;
    time /= 0.5f;
    if (time < 1) {
        e = 0.5f * powf(2, 10 * (time - 1));
    } else {
        e = 0.5f * (-powf(2, -10 * (time - 1)) + 2);
    }
    updateInner(e);
}

CCActionInterval* CCEaseExponentialInOut::reverse(void)
{
    CCActionInterval* r = inner() ? innerPart()->reverse() : nullptr;
    return r ? CCEaseExponentialInOut::create(r) : nullptr;
}

// CCEaseSineIn

CCEaseSineIn* CCEaseSineIn::create(CCActionInterval* pAction)
{
    return createChecked<CCEaseSineIn>([&](CCEaseSineIn* pRet) { return pRet->initWithAction(pAction); });
}

CCObject* CCEaseSineIn::copyWithZone(CCZone* pZone)
{
    return copyCurve<CCEaseSineIn>(pZone, innerPart());
}

void CCEaseSineIn::update(float time)
{
    if (!inner()) return;
    // A quarter of a cosine turned upside down: half the time gives 1 - 0.7071 = 0.2929.
    float e = -1 * cosf(time * kActionHalfPi) + 1;
    updateInner(e);
}

CCActionInterval* CCEaseSineIn::reverse(void)
{
    CCActionInterval* r = inner() ? innerPart()->reverse() : nullptr;
    // The sine pair mirrors exactly: at half time this curve gives 0.2929 and the out curve
    // 0.7071, which add up to 1. An inner action whose reverse mirrors it thus passes the same
    // place at that moment.
    return r ? CCEaseSineOut::create(r) : nullptr;
}

// CCEaseSineOut

CCEaseSineOut* CCEaseSineOut::create(CCActionInterval* pAction)
{
    return createChecked<CCEaseSineOut>([&](CCEaseSineOut* pRet) { return pRet->initWithAction(pAction); });
}

CCObject* CCEaseSineOut::copyWithZone(CCZone* pZone)
{
    return copyCurve<CCEaseSineOut>(pZone, innerPart());
}

void CCEaseSineOut::update(float time)
{
    if (!inner()) return;
    // Rises fast and flattens out: half the time already gives 0.7071.
    float e = sinf(time * kActionHalfPi);
    updateInner(e);
}

CCActionInterval* CCEaseSineOut::reverse(void)
{
    CCActionInterval* r = inner() ? innerPart()->reverse() : nullptr;
    return r ? CCEaseSineIn::create(r) : nullptr;
}

// CCEaseSineInOut

CCEaseSineInOut* CCEaseSineInOut::create(CCActionInterval* pAction)
{
    return createChecked<CCEaseSineInOut>([&](CCEaseSineInOut* pRet) { return pRet->initWithAction(pAction); });
}

CCObject* CCEaseSineInOut::copyWithZone(CCZone* pZone)
{
    return copyCurve<CCEaseSineInOut>(pZone, innerPart());
}

void CCEaseSineInOut::update(float time)
{
    if (!inner()) return;
    // Half a cosine wave scaled to run from 0 to 1. Time 0.25 gives 0.1464 and time 0.75 gives
    // 0.8536.
    float e = -0.5f * (cosf(kActionPi * time) - 1);
    updateInner(e);
}

CCActionInterval* CCEaseSineInOut::reverse(void)
{
    CCActionInterval* r = inner() ? innerPart()->reverse() : nullptr;
    return r ? CCEaseSineInOut::create(r) : nullptr;
}

// CCEaseBackIn

CCEaseBackIn* CCEaseBackIn::create(CCActionInterval* pAction)
{
    return createChecked<CCEaseBackIn>([&](CCEaseBackIn* pRet) { return pRet->initWithAction(pAction); });
}

CCObject* CCEaseBackIn::copyWithZone(CCZone* pZone)
{
    return copyCurve<CCEaseBackIn>(pZone, innerPart());
}

void CCEaseBackIn::update(float time)
{
    if (!inner()) return;
    // The bracket is negative while time is below about 0.63, so the inner action first moves
    // backwards: at 0.5 the result is 0.25 * -0.3508 = -0.088. At 1 the bracket is 1 and the end
    // is exact.
    float e = time * time * ((kBack + 1) * time - kBack);
    updateInner(e);
}

CCActionInterval* CCEaseBackIn::reverse(void)
{
    CCActionInterval* r = inner() ? innerPart()->reverse() : nullptr;
    return r ? CCEaseBackOut::create(r) : nullptr;
}

// CCEaseBackOut

CCEaseBackOut* CCEaseBackOut::create(CCActionInterval* pAction)
{
    return createChecked<CCEaseBackOut>([&](CCEaseBackOut* pRet) { return pRet->initWithAction(pAction); });
}

CCObject* CCEaseBackOut::copyWithZone(CCZone* pZone)
{
    return copyCurve<CCEaseBackOut>(pZone, innerPart());
}

void CCEaseBackOut::update(float time)
{
    if (!inner()) return;
    float e;
    // Shifts the time to -1..0, which flips the in curve so that the overshoot comes near the end.
    // Time 0.5 gives about 1.088, and time 1 gives exactly 1.
    time = time - 1;
    e = time * time * ((kBack + 1) * time + kBack) + 1;
    updateInner(e);
}

CCActionInterval* CCEaseBackOut::reverse(void)
{
    CCActionInterval* r = inner() ? innerPart()->reverse() : nullptr;
    return r ? CCEaseBackIn::create(r) : nullptr;
}

// CCEaseBackInOut

CCEaseBackInOut* CCEaseBackInOut::create(CCActionInterval* pAction)
{
    return createChecked<CCEaseBackInOut>([&](CCEaseBackInOut* pRet) { return pRet->initWithAction(pAction); });
}

CCObject* CCEaseBackInOut::copyWithZone(CCZone* pZone)
{
    return copyCurve<CCEaseBackInOut>(pZone, innerPart());
}

void CCEaseBackInOut::update(float time)
{
    if (!inner()) return;
    float e;
    // The overshoot is enlarged because each half is scaled down by 2. At time 0.25 the curve then
    // dips to about -0.1, and at 0.75 it reaches about 1.1.
    const float overshoot = kBack * 1.525f;
    time = time * 2;
    if (time < 1) {
        e = (time * time * ((overshoot + 1) * time - overshoot)) / 2;
    } else {
        // Moves the second half from 1..2 to -1..0, so it begins at 0.5, where the first half
        // ended, and finishes at 1.
        time = time - 2;
        e = (time * time * ((overshoot + 1) * time + overshoot)) / 2 + 1;
    }
    updateInner(e);
}

CCActionInterval* CCEaseBackInOut::reverse(void)
{
    CCActionInterval* r = inner() ? innerPart()->reverse() : nullptr;
    return r ? CCEaseBackInOut::create(r) : nullptr;
}

// CCEaseElasticIn

CCEaseElasticIn* CCEaseElasticIn::create(CCActionInterval* pAction)
{
    return CCEaseElasticIn::create(pAction, 0.3f);
}

CCEaseElasticIn* CCEaseElasticIn::create(CCActionInterval* pAction, float fPeriod)
{
    return createChecked<CCEaseElasticIn>(
        [&](CCEaseElasticIn* pRet) { return pRet->initWithAction(pAction, fPeriod); });
}

CCObject* CCEaseElasticIn::copyWithZone(CCZone* pZone)
{
    return copyCurve<CCEaseElasticIn>(pZone, innerPart(), m_fPeriod);
}

void CCEaseElasticIn::update(float time)
{
    if (!inner()) return;
    float e;
    // The two ends are passed through exactly, since the oscillation has not quite died away at
    // time 0.
    if (time == 0 || time == 1) {
        e = time;
    } else {
        // A quarter period of shift puts the sine at -1 when the shifted time is 0, so the growing
        // wave arrives at 1 at its peak.
        float s = m_fPeriod / 4;
        time = time - 1;
        e = -powf(2, 10 * time) * sinf((time - s) * kActionPi * 2 / m_fPeriod);
    }
    updateInner(e);
}

CCActionInterval* CCEaseElasticIn::reverse(void)
{
    CCActionInterval* r = inner() ? innerPart()->reverse() : nullptr;
    // The period goes along so that the way back swings at the same pace.
    return r ? CCEaseElasticOut::create(r, m_fPeriod) : nullptr;
}

// CCEaseElasticOut

CCEaseElasticOut* CCEaseElasticOut::create(CCActionInterval* pAction)
{
    return CCEaseElasticOut::create(pAction, 0.3f);
}

CCEaseElasticOut* CCEaseElasticOut::create(CCActionInterval* pAction, float fPeriod)
{
    return createChecked<CCEaseElasticOut>(
        [&](CCEaseElasticOut* pRet) { return pRet->initWithAction(pAction, fPeriod); });
}

CCObject* CCEaseElasticOut::copyWithZone(CCZone* pZone)
{
    return copyCurve<CCEaseElasticOut>(pZone, innerPart(), m_fPeriod);
}

void CCEaseElasticOut::update(float time)
{
    if (!inner()) return;
    float e;
    if (time == 0 || time == 1) {
        e = time;
    } else {
        float s = m_fPeriod / 4;
        // The in curve turned round: the shift makes the sine -1 at time 0, so the curve starts
        // from 0, then swings around 1 with a shrinking width.
        e = powf(2, -10 * time) * sinf((time - s) * kActionPi * 2 / m_fPeriod) + 1;
    }
    updateInner(e);
}

CCActionInterval* CCEaseElasticOut::reverse(void)
{
    CCActionInterval* r = inner() ? innerPart()->reverse() : nullptr;
    return r ? CCEaseElasticIn::create(r, m_fPeriod) : nullptr;
}

// CCEaseElasticInOut

CCEaseElasticInOut* CCEaseElasticInOut::create(CCActionInterval* pAction)
{
    return CCEaseElasticInOut::create(pAction, 0.3f);
}

CCEaseElasticInOut* CCEaseElasticInOut::create(CCActionInterval* pAction, float fPeriod)
{
    return createChecked<CCEaseElasticInOut>(
        [&](CCEaseElasticInOut* pRet) { return pRet->initWithAction(pAction, fPeriod); });
}

CCObject* CCEaseElasticInOut::copyWithZone(CCZone* pZone)
{
    return copyCurve<CCEaseElasticInOut>(pZone, innerPart(), m_fPeriod);
}

void CCEaseElasticInOut::update(float time)
{
    if (!inner()) return;
    float e;
    if (time == 0 || time == 1) {
        e = time;
    } else {
        time = time * 2;
        // A zero period becomes 0.3 × 1.5 and stays so in the action.
        if (!m_fPeriod) m_fPeriod = 0.3f * 1.5f;
        float s = m_fPeriod / 4;
        // The doubled time now runs from -1 to 1, and its sign chooses the half. At 0 the sine is
        // -1 and both formulas give 0.5, so there is no jump in the middle.
        time = time - 1;
        if (time < 0) {
            e = -0.5f * powf(2, 10 * time) * sinf((time - s) * kActionPi * 2 / m_fPeriod);
        } else {
            e = powf(2, -10 * time) * sinf((time - s) * kActionPi * 2 / m_fPeriod) * 0.5f + 1;
        }
    }
    updateInner(e);
}

CCActionInterval* CCEaseElasticInOut::reverse(void)
{
    CCActionInterval* r = inner() ? innerPart()->reverse() : nullptr;
    // Takes the period as it is now, which after a step may be the replacement for a zero.
    return r ? CCEaseElasticInOut::create(r, m_fPeriod) : nullptr;
}

// CCEaseBounceIn

CCEaseBounceIn* CCEaseBounceIn::create(CCActionInterval* pAction)
{
    return createChecked<CCEaseBounceIn>([&](CCEaseBounceIn* pRet) { return pRet->initWithAction(pAction); });
}

CCObject* CCEaseBounceIn::copyWithZone(CCZone* pZone)
{
    return copyCurve<CCEaseBounceIn>(pZone, innerPart());
}

void CCEaseBounceIn::update(float time)
{
    if (!inner()) return;
    // The bounce curve turned half round: time is read from the end and the result is taken from
    // 1, so the small bounces come first. Time 0.5 gives 1 - 0.7656 = 0.2344.
    float e = 1 - bounceTime(1 - time);
    updateInner(e);
}

CCActionInterval* CCEaseBounceIn::reverse(void)
{
    CCActionInterval* r = inner() ? innerPart()->reverse() : nullptr;
    return r ? CCEaseBounceOut::create(r) : nullptr;
}

// CCEaseBounceOut

CCEaseBounceOut* CCEaseBounceOut::create(CCActionInterval* pAction)
{
    return createChecked<CCEaseBounceOut>([&](CCEaseBounceOut* pRet) { return pRet->initWithAction(pAction); });
}

CCObject* CCEaseBounceOut::copyWithZone(CCZone* pZone)
{
    return copyCurve<CCEaseBounceOut>(pZone, innerPart());
}

void CCEaseBounceOut::update(float time)
{
    if (!inner()) return;
    float e = bounceTime(time);
    updateInner(e);
}

CCActionInterval* CCEaseBounceOut::reverse(void)
{
    CCActionInterval* r = inner() ? innerPart()->reverse() : nullptr;
    return r ? CCEaseBounceIn::create(r) : nullptr;
}

// CCEaseBounceInOut

CCEaseBounceInOut* CCEaseBounceInOut::create(CCActionInterval* pAction)
{
    return createChecked<CCEaseBounceInOut>([&](CCEaseBounceInOut* pRet) { return pRet->initWithAction(pAction); });
}

CCObject* CCEaseBounceInOut::copyWithZone(CCZone* pZone)
{
    return copyCurve<CCEaseBounceInOut>(pZone, innerPart());
}

void CCEaseBounceInOut::update(float time)
{
    if (!inner()) return;
    float e;
    // Each half squeezes one whole bounce curve into half the time and half the height. Time 0.25
    // gives (1 - 0.7656) * 0.5 = 0.117, time 0.75 gives 0.883, and the halves meet at 0.5.
    if (time < 0.5f) {
        time = time * 2;
        e = (1 - bounceTime(1 - time)) * 0.5f;
    } else {
        e = bounceTime(time * 2 - 1) * 0.5f + 0.5f;
    }
    updateInner(e);
}

CCActionInterval* CCEaseBounceInOut::reverse(void)
{
    CCActionInterval* r = inner() ? innerPart()->reverse() : nullptr;
    // Symmetric about the middle, so the same curve serves for the way back.
    return r ? CCEaseBounceInOut::create(r) : nullptr;
}

NS_CC_END
