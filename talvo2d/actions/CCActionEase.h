/*
 * Declares a family of wrappers that change the pace of an interval action without changing the
 * action itself. CCActionEase holds the inner action as part 0, and the subclasses that override
 * update each supply a curve for it. CCEaseRateAction, CCEaseElastic and CCEaseBounce are middle
 * layers: they add a rate, a period or a shared bounce helper, but inherit update from
 * CCActionEase. An ease has to be initialised with its inner action before it is run, which the
 * static create functions take care of in one call.
 */
#ifndef TALVO2D_ACTIONS_CCACTIONEASE_H
#define TALVO2D_ACTIONS_CCACTIONEASE_H

#include "actions/CCActionInterval.h"

NS_CC_BEGIN

// Wraps an interval action and plays it along a reshaped time curve: the
// ease keeps its own elapsed time and hands the inner action the eased
// time on every update.
class CC_DLL CCActionEase : public CCActionWithParts<CCActionInterval>
{
public:
    // Leaves the ease without an inner action; until initWithAction has succeeded, innerPart() has
    // nothing to return and inner() logs.
    CCActionEase() {}
    virtual ~CCActionEase(void);

    // Takes an interval action by type, which is what lets innerPart() use a static_cast on part 0
    // instead of checking the type at run time.
    bool initWithAction(CCActionInterval* pAction);

    virtual CCObject* copyWithZone(CCZone* pZone) override;
    virtual void startWithTarget(CCNode* pTarget) override;
    virtual void stop(void) override;
    // The hook a new curve overrides: compute the eased time from the given one, then pass it on
    // through updateInner rather than calling the inner action directly, so that the step record
    // is kept.
    virtual void update(float time) override;
    virtual CCActionInterval* reverse(void) override;
    // Public and virtual, unlike the protected inner() and innerPart(), so code outside the family
    // reaches the wrapped action through this one.
    virtual CCActionInterval* getInnerAction();

    static CCActionEase* create(CCActionInterval* pAction);

protected:
    // The inner action, or null (logged) when the ease was never
    // initialised.
    CCActionInterval* inner();
    // The inner action, null or not.
    CCActionInterval* innerPart() const { return static_cast<CCActionInterval*>(heldPart(0)); }
    // Updates the inner action (there is one) with the eased time, this
    // ease on the record of what is being stepped meanwhile (ActionSteps.h).
    void updateInner(float time);
};

// The power curves; a rate of 0 is refused.
class CC_DLL CCEaseRateAction : public CCActionEase
{
public:
    // The rate starts at 0, a value the setter refuses, so an ease that was never given a rate can
    // be told from one that was.
    CCEaseRateAction() : m_fRate(0) {}
    // A refused rate leaves the previous one in force: after setRate(2), a call of setRate(0)
    // still leaves getRate() at 2.
    inline void setRate(float rate) { if (rateAccepted(rate)) m_fRate = rate; }
    inline float getRate(void) { return m_fRate; }

    // Hides the one-argument initWithAction of CCActionEase, so code that initialises a rate ease
    // through its own type has to supply a rate.
    bool initWithAction(CCActionInterval* pAction, float fRate);

    virtual CCObject* copyWithZone(CCZone* pZone) override;
    virtual CCActionInterval* reverse(void) override;

    static CCEaseRateAction* create(CCActionInterval* pAction, float fRate);

protected:
    // Static because the verdict depends on the value alone; setRate asks it before it touches
    // m_fRate.
    static bool rateAccepted(float rate);

    float m_fRate;
};

// Base of the elastic curves. It stores the period they share but overrides no update, so an
// instance of this very class runs CCActionEase's update.
class CC_DLL CCEaseElastic : public CCActionEase
{
public:
    // The period is 0 only until initialisation; the default of 0.3 belongs to initWithAction, not
    // to the constructor.
    CCEaseElastic() : m_fPeriod(0) {}
    inline float getPeriod(void) { return m_fPeriod; }
    inline void setPeriod(float fPeriod) { m_fPeriod = fPeriod; }

    // Leaving out the period gives 0.3, so a one-argument call on an elastic ease lands here and
    // not in CCActionEase::initWithAction, which this declaration hides.
    bool initWithAction(CCActionInterval* pAction, float fPeriod = 0.3f);

    virtual CCObject* copyWithZone(CCZone* pZone) override;
    virtual CCActionInterval* reverse(void) override;

    static CCEaseElastic* create(CCActionInterval* pAction, float fPeriod);
    static CCEaseElastic* create(CCActionInterval* pAction);

protected:
    float m_fPeriod;
};

// Base of the bounce curves; it adds no state, and its update is the inherited one. The In, Out
// and InOut classes override update and inherit bounceTime.
class CC_DLL CCEaseBounce : public CCActionEase
{
public:
    // Not virtual: a subclass can call it from its update but cannot swap the curve for callers
    // that hold a CCEaseBounce pointer.
    float bounceTime(float time);
    virtual CCObject* copyWithZone(CCZone* pZone) override;
    virtual CCActionInterval* reverse() override;

    static CCEaseBounce* create(CCActionInterval* pAction);
};

// Adds no field to CCEaseRateAction. The overrides of reverse and copyWithZone matter all the
// same: without them a call through a base pointer would run the CCEaseRateAction versions.
class CC_DLL CCEaseIn : public CCEaseRateAction
{
public:
    virtual void update(float time) override;
    virtual CCActionInterval* reverse(void) override;
    virtual CCObject* copyWithZone(CCZone* pZone) override;

    // Hides the create of the base classes, so CCEaseIn::create yields a CCEaseIn and cannot be
    // called without a rate.
    static CCEaseIn* create(CCActionInterval* pAction, float fRate);
};

class CC_DLL CCEaseOut : public CCEaseRateAction
{
public:
    virtual void update(float time) override;
    virtual CCActionInterval* reverse(void) override;
    virtual CCObject* copyWithZone(CCZone* pZone) override;

    static CCEaseOut* create(CCActionInterval* pAction, float fRate);
};

class CC_DLL CCEaseInOut : public CCEaseRateAction
{
public:
    virtual void update(float time) override;
    virtual CCActionInterval* reverse(void) override;
    virtual CCObject* copyWithZone(CCZone* pZone) override;

    static CCEaseInOut* create(CCActionInterval* pAction, float fRate);
};

// The exponential, sine and back eases derive straight from CCActionEase and declare no parameter,
// so the inner action is all that their create functions ask for.
class CC_DLL CCEaseExponentialIn : public CCActionEase
{
public:
    virtual void update(float time) override;
    virtual CCActionInterval* reverse(void) override;
    virtual CCObject* copyWithZone(CCZone* pZone) override;

    static CCEaseExponentialIn* create(CCActionInterval* pAction);
};

class CC_DLL CCEaseExponentialOut : public CCActionEase
{
public:
    virtual void update(float time) override;
    virtual CCActionInterval* reverse(void) override;
    virtual CCObject* copyWithZone(CCZone* pZone) override;

    static CCEaseExponentialOut* create(CCActionInterval* pAction);
};

class CC_DLL CCEaseExponentialInOut : public CCActionEase
{
public:
    virtual void update(float time) override;
    virtual CCActionInterval* reverse(void) override;
    virtual CCObject* copyWithZone(CCZone* pZone) override;

    static CCEaseExponentialInOut* create(CCActionInterval* pAction);
};

class CC_DLL CCEaseSineIn : public CCActionEase
{
public:
    virtual void update(float time) override;
    virtual CCActionInterval* reverse(void) override;
    virtual CCObject* copyWithZone(CCZone* pZone) override;

    static CCEaseSineIn* create(CCActionInterval* pAction);
};

class CC_DLL CCEaseSineOut : public CCActionEase
{
public:
    virtual void update(float time) override;
    virtual CCActionInterval* reverse(void) override;
    virtual CCObject* copyWithZone(CCZone* pZone) override;

    static CCEaseSineOut* create(CCActionInterval* pAction);
};

class CC_DLL CCEaseSineInOut : public CCActionEase
{
public:
    virtual void update(float time) override;
    virtual CCActionInterval* reverse(void) override;
    virtual CCObject* copyWithZone(CCZone* pZone) override;

    static CCEaseSineInOut* create(CCActionInterval* pAction);
};

class CC_DLL CCEaseBackIn : public CCActionEase
{
public:
    virtual void update(float time) override;
    virtual CCActionInterval* reverse(void) override;
    virtual CCObject* copyWithZone(CCZone* pZone) override;

    static CCEaseBackIn* create(CCActionInterval* pAction);
};

class CC_DLL CCEaseBackOut : public CCActionEase
{
public:
    virtual void update(float time) override;
    virtual CCActionInterval* reverse(void) override;
    virtual CCObject* copyWithZone(CCZone* pZone) override;

    static CCEaseBackOut* create(CCActionInterval* pAction);
};

class CC_DLL CCEaseBackInOut : public CCActionEase
{
public:
    virtual void update(float time) override;
    virtual CCActionInterval* reverse(void) override;
    virtual CCObject* copyWithZone(CCZone* pZone) override;

    static CCEaseBackInOut* create(CCActionInterval* pAction);
};

// The period lives in CCEaseElastic, so getPeriod and setPeriod work on the In, Out and InOut
// forms alike.
class CC_DLL CCEaseElasticIn : public CCEaseElastic
{
public:
    virtual void update(float time) override;
    virtual CCActionInterval* reverse(void) override;
    virtual CCObject* copyWithZone(CCZone* pZone) override;

    static CCEaseElasticIn* create(CCActionInterval* pAction, float fPeriod);
    // Both overloads have to be declared again in each elastic class, since a create declared here
    // hides those of CCEaseElastic.
    static CCEaseElasticIn* create(CCActionInterval* pAction);
};

class CC_DLL CCEaseElasticOut : public CCEaseElastic
{
public:
    virtual void update(float time) override;
    virtual CCActionInterval* reverse(void) override;
    virtual CCObject* copyWithZone(CCZone* pZone) override;

    static CCEaseElasticOut* create(CCActionInterval* pAction, float fPeriod);
    static CCEaseElasticOut* create(CCActionInterval* pAction);
};

class CC_DLL CCEaseElasticInOut : public CCEaseElastic
{
public:
    virtual void update(float time) override;
    virtual CCActionInterval* reverse(void) override;
    virtual CCObject* copyWithZone(CCZone* pZone) override;

    static CCEaseElasticInOut* create(CCActionInterval* pAction, float fPeriod);
    static CCEaseElasticInOut* create(CCActionInterval* pAction);
};

class CC_DLL CCEaseBounceIn : public CCEaseBounce
{
public:
    virtual void update(float time) override;
    virtual CCActionInterval* reverse(void) override;
    virtual CCObject* copyWithZone(CCZone* pZone) override;

    static CCEaseBounceIn* create(CCActionInterval* pAction);
};

class CC_DLL CCEaseBounceOut : public CCEaseBounce
{
public:
    virtual void update(float time) override;
    virtual CCActionInterval* reverse(void) override;
    virtual CCObject* copyWithZone(CCZone* pZone) override;

    static CCEaseBounceOut* create(CCActionInterval* pAction);
};

class CC_DLL CCEaseBounceInOut : public CCEaseBounce
{
public:
    virtual void update(float time) override;
    virtual CCActionInterval* reverse(void) override;
    virtual CCObject* copyWithZone(CCZone* pZone) override;

    static CCEaseBounceInOut* create(CCActionInterval* pAction);
};

NS_CC_END

#endif
