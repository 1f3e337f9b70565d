/*
 * Plays actions that last: elapsed time becomes a fraction from 0 to 1, and update uses it to
 * move, turn, scale, tint or animate a node. CCActionInterval::step makes the fraction, while
 * sequences, spawns, repeats and reversed actions work out fractions for the actions inside them
 * and call their update directly. An action is initialised, then started, which records the
 * target's present state, then updated, then stopped; update relies on what the start recorded.
 * Copies are built from an action's settings and not its progress, so they need a start of their
 * own. Methods that replace an action's parts ask refusesNewParts first and change nothing if it
 * answers true.
 */
#include "actions/CCActionInterval.h"

#include <cfloat>
#include <cmath>
#include <vector>

#include "actions/ActionComposites.h"
#include "actions/ActionCopy.h"
#include "actions/ActionSteps.h"
#include "actions/CCActionInstant.h"
#include "base_nodes/CCNode.h"
#include "base_nodes/CCRGBAProtocol.h"
#include "cocoa/CCArray.h"
#include "sprite_nodes/CCAnimation.h"
#include "sprite_nodes/CCAnimationFrame.h"
#include "sprite_nodes/CCSprite.h"
#include "sprite_nodes/CCSpriteFrame.h"
#include "support/FrameBudget.h"
#include "support/InputCheck.h"
#include "support/Saturate.h"

NS_CC_BEGIN

namespace {

// A composite made without its initialiser has no parts: it refuses to
// run instead of reaching through a null pointer.
bool hasParts(const void* a, const void* b, const char* action)
{
    // Users with one inner action pass this as the second pointer, so the same check serves them
    // and the two-part composites.
    if (a && b) return true;
    refuseInputFormat("%s: used before its initialiser", action);
    return false;
}

// Sequences and spawns of more than two actions chain from the left; one
// action is paired with the zero-length filler. A null first action or an
// empty list gives null.
template <class T>
T* chainList(CCFiniteTimeAction* first, va_list args)
{
    if (!first) return nullptr;
    CCFiniteTimeAction* next = va_arg(args, CCFiniteTimeAction*);
    // The pairing makes the result a T even for one action, so callers get the composite type they
    // asked for.
    if (!next) return T::createWithTwoActions(first, ExtraAction::create());
    CCFiniteTimeAction* chain = first;
    // For a, b, c this builds T(T(a, b), c). The caller's list must end with a null, as nothing
    // else stops the reading. A pair that cannot be made leaves chain null and ends the loop
    // early.
    for (; next && chain; next = va_arg(args, CCFiniteTimeAction*)) {
        chain = T::createWithTwoActions(chain, next);
    }
    // The cast holds because next and first were both non-null above: the loop ran at least once,
    // so chain is a T or null and no longer the bare first action.
    return static_cast<T*>(chain);
}

template <class T>
T* chainArray(CCArray* actions)
{
    if (!actions || actions->count() == 0) return nullptr;
    // An element that is not a finite time action is cast to null. Alone, it is refused by
    // setParts; at the head of a longer list, it keeps the loop from running and the result is
    // null.
    CCFiniteTimeAction* chain = dynamic_cast<CCFiniteTimeAction*>(actions->objectAtIndex(0));
    if (actions->count() == 1) return T::createWithTwoActions(chain, ExtraAction::create());
    for (unsigned int i = 1; i < actions->count() && chain; ++i) {
        chain = T::createWithTwoActions(chain, dynamic_cast<CCFiniteTimeAction*>(actions->objectAtIndex(i)));
    }
    return static_cast<T*>(chain);
}

CCRGBAProtocol* colourTarget(CCNode* target)
{
    // A cast of null gives null, so callers need no test of their own for a missing target. A node
    // without the colour interface is passed over with no message, and the action simply runs out
    // its time.
    return dynamic_cast<CCRGBAProtocol*>(target);
}

}  // namespace

// CCActionInterval

CCActionInterval* CCActionInterval::create(float d)
{
    CCActionInterval* pAction = new CCActionInterval();
    // The result is not looked at because this initialiser has no failing path: durations below 0
    // are replaced, not refused.
    pAction->initWithDuration(d);
    pAction->autorelease();
    return pAction;
}

bool CCActionInterval::initWithDuration(float d)
{
    // A duration below 0 (a delay computed as target - now, come out
    // negative) would leave the action done before its first step, and a
    // sequence would drop the actions after it unseen: it plays as one of
    // no time. Said once for the line, whatever the value each time.
    if (d < 0) {
        warnAuthor("an action's duration is below 0: it is taken as 0, an action of no time");
        d = 0;
    }
    m_fDuration = d;
    // No interval action lasts 0: the step divides by the duration.
    if (m_fDuration == 0) m_fDuration = FLT_EPSILON;
    m_elapsed = 0;
    m_bFirstTick = true;
    return true;
}

CCObject* CCActionInterval::copyWithZone(CCZone* pZone)
{
    CCZone* pNewZone;
    CCActionInterval* pCopy = copyTargetOf<CCActionInterval>(pZone, pNewZone);
    CCFiniteTimeAction::copyWithZone(pZone);
    // Initialising the copy, instead of copying the clock, sets its elapsed time to 0 and its
    // first tick to true: a copy taken half-way through still plays from the beginning.
    pCopy->initWithDuration(m_fDuration);
    CC_SAFE_DELETE(pNewZone);
    return pCopy;
}

bool CCActionInterval::isDone()
{
    // The elapsed time is not capped at the duration, so it may run past the end; CCRepeatForever
    // uses that surplus.
    return m_elapsed >= m_fDuration;
}

// The first step after a start ignores dt and plays fraction 0, so a long frame before the start
// does not eat into the action. With a duration of 2 and steps of 0.5, the fractions are 0, 0.25,
// 0.5, 0.75 and 1: five steps, not four.
void CCActionInterval::step(float dt)
{
    if (m_bFirstTick) {
        m_bFirstTick = false;
        m_elapsed = 0;
    } else {
        m_elapsed += dt;
    }
    // Keeps the divisor above 0 for a duration smaller than FLT_EPSILON, which initWithDuration
    // lets through when it is not exactly 0.
    float d = m_fDuration < FLT_EPSILON ? FLT_EPSILON : m_fDuration;
    float t = m_elapsed / d;
    // The tests are negated so that a NaN is caught: it fails the comparison with 1 and becomes 1.
    // After both lines the fraction handed to update lies between 0 and 1.
    if (!(t < 1)) t = 1;
    if (!(t > 0)) t = 0;
    update(t);
}

void CCActionInterval::setAmplitudeRate(float amp)
{
    CC_UNUSED_PARAM(amp);
    refuseInput("CCActionInterval: this action has no amplitude");
}

float CCActionInterval::getAmplitudeRate()
{
    // The 0 returned after this message only fills the return value; it is not a measured rate.
    refuseInput("CCActionInterval: this action has no amplitude");
    return 0;
}

// Winds the clock back, which lets the repeating actions start one inner action again and again.
// Derived classes build on this and then read what they need from the target.
void CCActionInterval::startWithTarget(CCNode* pTarget)
{
    CCFiniteTimeAction::startWithTarget(pTarget);
    m_elapsed = 0.0f;
    m_bFirstTick = true;
}

CCActionInterval* CCActionInterval::reverse()
{
    // Kinds of action without a reverse of their own end here, so code that reverses an inner
    // action has to expect null, as CCRepeat and CCRepeatForever do.
    refuseInput("CCIntervalAction: reverse not implemented.");
    return nullptr;
}

// ExtraAction

ExtraAction* ExtraAction::create()
{
    ExtraAction* pRet = new ExtraAction();
    pRet->autorelease();
    return pRet;
}

// There is no state to carry over, so the zone goes unused. The caller gets the reference made by
// new, whereas create hands out an autoreleased object.
CCObject* ExtraAction::copyWithZone(CCZone* pZone)
{
    CC_UNUSED_PARAM(pZone);
    return new ExtraAction();
}

ExtraAction* ExtraAction::reverse()
{
    return ExtraAction::create();
}

// Left empty on purpose, as step is: the filler completes a pair in chainList and chainArray
// without touching the target.
void ExtraAction::update(float time)
{
    CC_UNUSED_PARAM(time);
}

void ExtraAction::step(float dt)
{
    CC_UNUSED_PARAM(dt);
}

// CCSequence

CCSequence* CCSequence::createWithTwoActions(CCFiniteTimeAction* pActionOne, CCFiniteTimeAction* pActionTwo)
{
    // Nothing holds a sequence made here, so no part can run it: there is
    // no loop to look for.
    return createChecked<CCSequence>(
        [&](CCSequence* pSequence) { return pSequence->setParts(pActionOne, pActionTwo, false); });
}

CCSequence* CCSequence::create(CCFiniteTimeAction* pAction1, ...)
{
    va_list params;
    va_start(params, pAction1);
    CCSequence* pRet = CCSequence::createWithVariableList(pAction1, params);
    va_end(params);
    return pRet;
}

CCSequence* CCSequence::createWithVariableList(CCFiniteTimeAction* pAction1, va_list args)
{
    return chainList<CCSequence>(pAction1, args);
}

CCSequence* CCSequence::create(CCArray* arrayOfActions)
{
    return chainArray<CCSequence>(arrayOfActions);
}

bool CCSequence::initWithTwoActions(CCFiniteTimeAction* pActionOne, CCFiniteTimeAction* pActionTwo)
{
    if (refusesNewParts("initWithTwoActions")) return false;
    // Here the loop check is asked for: this object already exists, so one of the given actions
    // may itself hold it, directly or further down.
    return setParts(pActionOne, pActionTwo, true);
}

bool CCSequence::setParts(CCFiniteTimeAction* pActionOne, CCFiniteTimeAction* pActionTwo, bool checkLoops)
{
    if (!pActionOne || !pActionTwo) {
        refuseInput("CCSequence: an action of the sequence is null");
        return false;
    }
    if (!takeParts(pActionOne, pActionTwo, "CCSequence", checkLoops)) return false;
    // Parts of 2 and 3 seconds make a sequence of 5. If both have no length, initWithDuration
    // raises the sum above 0, and the division in startWithTarget stays defined.
    return CCActionInterval::initWithDuration(pActionOne->getDuration() + pActionTwo->getDuration());
}

CCObject* CCSequence::copyWithZone(CCZone* pZone)
{
    return CompositeSteps::copy(this, pZone, "CCSequence copy");
}

CCSequence::~CCSequence(void) {}

// Starts neither part. Each is started by update when its time comes, so the second part reads the
// target as the first one left it: a move followed by another move sets out from where the first
// ended.
void CCSequence::startWithTarget(CCNode* pTarget)
{
    CCActionInterval::startWithTarget(pTarget);
    if (!hasParts(action(0), action(1), "CCSequence")) return;
    // The fraction at which the second part takes over: 1 second followed by 3 gives 0.25.
    m_split = action(0)->getDuration() / m_fDuration;
    // No part has been started yet. From the first update on, m_last is 0 or 1, the part stepped
    // most recently, and both update and stop go by it.
    m_last = -1;
}

// A sequence's and a spawn's update, stop and a spawn's start take the
// direct road below while few of them are stepping on the stack, and the
// deep road past that; the two make the same calls and ask the frame's
// budget at the same places (ActionComposites.h).

void CCSequence::stop(void)
{
    if (CompositeSteps::goDeep()) {
        CompositeSteps::stopDeep(this);
        return;
    }
    CompositeSteps::Direct direct(this);
    // Only the part stepped last can still be running, since update stops the one it leaves. With
    // -1 nothing was started, so nothing is stopped.
    if (m_last != -1 && action(m_last)) action(m_last)->stop();
    CCActionInterval::stop();
}

void CCSequence::update(float t)
{
    if (CompositeSteps::goDeep()) {
        CompositeSteps::updateDeep(this, t);
        return;
    }
    // A sequence is given both its parts at once (setParts) and lets both go
    // at once: it holds two or none.
    if (!hasParts(action(0), this, "CCSequence") || frameBudgetSpent()) return;
    CompositeSteps::Direct direct(this);
    int found;
    float local;
    // Maps t to the part's own fraction. With a split of 0.25, t = 0.1 is 0.4 of the first part,
    // and t = 0.4 is 0.15 / 0.75 = 0.2 of the second.
    if (t < m_split) {
        found = 0;
        local = m_split != 0 ? t / m_split : 1;
    } else {
        found = 1;
        // With a split of 1 the second part has no share of the time, and the division would be by
        // 0; it is taken straight to its end.
        local = m_split == 1 ? 1 : (t - m_split) / (1 - m_split);
    }
    if (found == m_last) {
        // Running on, the part found is all there is to step; an instant
        // second action is not run twice.
        CCFiniteTimeAction* part = action(found);
        if (!part->isDone()) part->update(local);
        return;
    }
    if (found == 1) {
        // Time jumped past the first part: it starts, is brought to its
        // end and stops.
        if (m_last == -1) action(0)->startWithTarget(m_pTarget);
        action(0)->update(1.0f);
        action(0)->stop();
    } else if (m_last == 1) {
        // Time went back past the split (a reversed sequence).
        action(1)->update(0);
        action(1)->stop();
    }
    if (found == m_last && action(found)->isDone()) return;
    if (found != m_last) action(found)->startWithTarget(m_pTarget);
    action(found)->update(local);
    m_last = found;
}

CCActionInterval* CCSequence::reverse(void)
{
    return CompositeSteps::reverse(this, "CCSequence reverse");
}

// CCRepeat

CCRepeat* CCRepeat::create(CCFiniteTimeAction* pAction, unsigned int times)
{
    return createChecked<CCRepeat>([&](CCRepeat* pRepeat) { return pRepeat->initWithAction(pAction, times); });
}

bool CCRepeat::initWithAction(CCFiniteTimeAction* pAction, unsigned int times)
{
    if (refusesNewParts("initWithAction")) return false;
    if (!pAction) {
        refuseInput("CCRepeat: the repeated action is null");
        return false;
    }
    // A count of 0 would wrap (the count less one for an instant action)
    // to about four billion turns in one frame.
    if (times < 1) {
        refuseInputFormat("CCRepeat: a repeat count of %u is below 1", times);
        return false;
    }
    if (!takeParts(pAction, nullptr, "CCRepeat")) return false;
    // An inner action of 2 seconds repeated 3 times lasts 6.
    float d = pAction->getDuration() * times;
    if (!CCActionInterval::initWithDuration(d)) return false;
    m_uTimes = times;
    m_bActionInstant = dynamic_cast<CCActionInstant*>(pAction) != nullptr;
    // From here on m_uTimes may be one below the count that was asked for, so it must not be used
    // where the given count is meant.
    if (m_bActionInstant) m_uTimes -= 1;
    m_uTotal = 0;
    return true;
}

CCObject* CCRepeat::copyWithZone(CCZone* pZone)
{
    CCZone* pNewZone;
    CCRepeat* pCopy = copyTargetOf<CCRepeat>(pZone, pNewZone);
    CCActionInterval::copyWithZone(pZone);
    if (getInnerAction()) {
        // Uses givenTimes and not m_uTimes: for an instant action m_uTimes is already lowered, and
        // the copy's initialiser would lower it again.
        pCopy->initWithAction(autoreleasedCopyOf<CCFiniteTimeAction>(getInnerAction()), givenTimes());
    }
    CC_SAFE_DELETE(pNewZone);
    return pCopy;
}

CCRepeat::~CCRepeat(void) {}

void CCRepeat::startWithTarget(CCNode* pTarget)
{
    m_uTotal = 0;
    CCActionInterval::startWithTarget(pTarget);
    if (!hasParts(getInnerAction(), this, "CCRepeat")) return;
    // The fraction of the whole at which the first turn ends: 2 seconds out of 6 gives 0.333.
    // Update moves this mark on by one share for each turn finished.
    m_fNextDt = getInnerAction()->getDuration() / m_fDuration;
    getInnerAction()->startWithTarget(pTarget);
}

void CCRepeat::stop(void)
{
    if (getInnerAction()) getInnerAction()->stop();
    CCActionInterval::stop();
}

void CCRepeat::update(float dt)
{
    if (!hasParts(getInnerAction(), this, "CCRepeat")) return;
    // Stands until the method returns, over all the calls into the inner action, so that the
    // action is not exchanged while the loop is working on it.
    ActionStepMark stepping(this);
    const float share = getInnerAction()->getDuration() / m_fDuration;
    if (dt >= m_fNextDt) {
        // Finishes every turn that a long frame has passed. With three turns of 0.333 and dt = 0.8
        // in the first update, two turns are brought to their end and started anew, and m_fNextDt
        // arrives at 1. The comparison is strict, so a turn that ends exactly at dt is left to the
        // lines after the loop.
        while (dt > m_fNextDt && m_uTotal < m_uTimes) {
            getInnerAction()->update(1.0f);
            m_uTotal++;
            getInnerAction()->stop();
            getInnerAction()->startWithTarget(m_pTarget);
            m_fNextDt += share;
        }
        // Guards against rounding: the last turn always completes.
        if (dt >= 1.0f && m_uTotal < m_uTimes) m_uTotal++;
        // An instant action has nothing between its beginning and its end, so its calls are those
        // made in the loop.
        if (!m_bActionInstant) {
            // At dt = 1 the last turn was not run by the loop, because dt is not greater than a
            // mark of 1. It is completed and stopped here, without being started again.
            if (m_uTotal == m_uTimes) {
                getInnerAction()->update(1);
                getInnerAction()->stop();
            } else {
                getInnerAction()->update(dt - (m_fNextDt - share));
            }
        }
    } else {
        // No turn ended since the last update. With 3 turns, dt = 0.5 gives 1.5, and the remainder
        // 0.5 is the place within the second turn.
        getInnerAction()->update(fmodf(dt * m_uTimes, 1.0f));
    }
}

bool CCRepeat::isDone(void)
{
    // Goes by finished turns, not by elapsed time, so the repeat is not done before the last turn
    // has been counted in update.
    return m_uTotal == m_uTimes;
}

CCActionInterval* CCRepeat::reverse(void)
{
    if (!hasParts(getInnerAction(), this, "CCRepeat")) return nullptr;
    CCFiniteTimeAction* inner = getInnerAction()->reverse();
    // Null from the inner reverse is passed on rather than handed to create, which would log a
    // second complaint about a null action.
    return inner ? CCRepeat::create(inner, givenTimes()) : nullptr;
}

void CCRepeat::setInnerAction(CCFiniteTimeAction* pAction)
{
    if (refusesNewParts("setInnerAction")) return;
    if (getInnerAction() != pAction) takeParts(pAction, nullptr, "CCRepeat");
}

// CCRepeatForever

CCRepeatForever::~CCRepeatForever() {}

CCRepeatForever* CCRepeatForever::create(CCActionInterval* pAction)
{
    return createChecked<CCRepeatForever>([&](CCRepeatForever* pRet) { return pRet->initWithAction(pAction); });
}

bool CCRepeatForever::initWithAction(CCActionInterval* pAction)
{
    if (refusesNewParts("initWithAction")) return false;
    if (!pAction) {
        refuseInput("CCRepeatForever: the repeated action is null");
        return false;
    }
    // No duration is set here: step drives the inner action by that action's own clock, and the
    // end of this one is never looked for.
    return takeParts(pAction, nullptr, "CCRepeatForever");
}

CCObject* CCRepeatForever::copyWithZone(CCZone* pZone)
{
    CCZone* pNewZone;
    CCRepeatForever* pRet = copyTargetOf<CCRepeatForever>(pZone, pNewZone);
    CCActionInterval::copyWithZone(pZone);
    if (getInnerAction()) {
        pRet->initWithAction(autoreleasedCopyOf<CCActionInterval>(getInnerAction()));
    }
    CC_SAFE_DELETE(pNewZone);
    return pRet;
}

void CCRepeatForever::startWithTarget(CCNode* pTarget)
{
    CCActionInterval::startWithTarget(pTarget);
    if (hasParts(getInnerAction(), this, "CCRepeatForever")) getInnerAction()->startWithTarget(pTarget);
}

// Overrides step and not update, so the whole dt reaches the inner action and no fraction of a
// total, which an endless action does not have, is needed.
void CCRepeatForever::step(float dt)
{
    if (!hasParts(getInnerAction(), this, "CCRepeatForever")) return;
    ActionStepMark stepping(this);
    getInnerAction()->step(dt);
    if (getInnerAction()->isDone()) {
        // Carries the time past the end into the next turn. An inner action of 1 second at 0.9,
        // stepped by 0.25, stands at 1.15, so 0.15 goes over. The zero step below uses up the
        // first tick, which would otherwise discard that 0.15 and let the loop fall behind. Only
        // one restart is made for each step; a surplus longer than a turn stays in the inner
        // action's elapsed time for the next step.
        float diff = getInnerAction()->getElapsed() - getInnerAction()->getDuration();
        getInnerAction()->startWithTarget(m_pTarget);
        // The first tick (update(0)), then the time past the end.
        getInnerAction()->step(0.0f);
        getInnerAction()->step(diff);
    }
}

bool CCRepeatForever::isDone()
{
    // The action plays on until something outside stops it.
    return false;
}

CCActionInterval* CCRepeatForever::reverse()
{
    if (!hasParts(getInnerAction(), this, "CCRepeatForever")) return nullptr;
    // Reverses one turn and repeats that without end; an inner action that has no reverse makes
    // the whole result null.
    CCActionInterval* inner = getInnerAction()->reverse();
    return inner ? CCRepeatForever::create(inner) : nullptr;
}

void CCRepeatForever::setInnerAction(CCActionInterval* pAction)
{
    if (refusesNewParts("setInnerAction")) return;
    if (getInnerAction() != pAction) takeParts(pAction, nullptr, "CCRepeatForever");
}

// CCSpawn

CCSpawn* CCSpawn::create(CCFiniteTimeAction* pAction1, ...)
{
    va_list params;
    va_start(params, pAction1);
    CCSpawn* pRet = CCSpawn::createWithVariableList(pAction1, params);
    va_end(params);
    return pRet;
}

CCSpawn* CCSpawn::createWithVariableList(CCFiniteTimeAction* pAction1, va_list args)
{
    return chainList<CCSpawn>(pAction1, args);
}

CCSpawn* CCSpawn::create(CCArray* arrayOfActions)
{
    return chainArray<CCSpawn>(arrayOfActions);
}

CCSpawn* CCSpawn::createWithTwoActions(CCFiniteTimeAction* pAction1, CCFiniteTimeAction* pAction2)
{
    // As for a sequence: nothing holds a spawn made here.
    return createChecked<CCSpawn>([&](CCSpawn* pSpawn) { return pSpawn->setParts(pAction1, pAction2, false); });
}

bool CCSpawn::initWithTwoActions(CCFiniteTimeAction* pAction1, CCFiniteTimeAction* pAction2)
{
    if (refusesNewParts("initWithTwoActions")) return false;
    return setParts(pAction1, pAction2, true);
}

bool CCSpawn::setParts(CCFiniteTimeAction* pAction1, CCFiniteTimeAction* pAction2, bool checkLoops)
{
    if (!pAction1 || !pAction2) {
        refuseInput("CCSpawn: an action of the spawn is null");
        return false;
    }
    // Read before any padding, because the two values also decide the spawn's own length at the
    // end.
    const float d1 = pAction1->getDuration();
    const float d2 = pAction2->getDuration();
    CCFiniteTimeAction* one = pAction1;
    CCFiniteTimeAction* two = pAction2;
    // The shorter action is followed by a delay so that both last equally long: with 2 and 5
    // seconds, the first becomes a sequence of itself and a 3 second delay. That is what lets
    // update pass one and the same fraction to both.
    if (d1 > d2) {
        two = CCSequence::createWithTwoActions(pAction2, CCDelayTime::create(d1 - d2));
    } else if (d1 < d2) {
        one = CCSequence::createWithTwoActions(pAction1, CCDelayTime::create(d2 - d1));
    }
    // The padding can fail as well and leave null in one or two, so they are tested again before
    // being taken.
    if (!one || !two || !takeParts(one, two, "CCSpawn", checkLoops)) return false;
    return CCActionInterval::initWithDuration(d1 > d2 ? d1 : d2);
}

CCObject* CCSpawn::copyWithZone(CCZone* pZone)
{
    return CompositeSteps::copy(this, pZone, "CCSpawn copy");
}

CCSpawn::~CCSpawn(void) {}

void CCSpawn::startWithTarget(CCNode* pTarget)
{
    if (CompositeSteps::goDeep()) {
        CompositeSteps::startDeep(this, pTarget);
        return;
    }
    CompositeSteps::Direct direct(this);
    CCActionInterval::startWithTarget(pTarget);
    m_bPartsWaiting = false;
    if (!hasParts(getFirstAction(), getSecondAction(), "CCSpawn")) return;
    // With the budget spent, the start of the parts is put off and noted in m_bPartsWaiting;
    // update makes up for it, and stop must know of it.
    if (frameBudgetSpent()) {
        m_bPartsWaiting = true;
        return;
    }
    getFirstAction()->startWithTarget(pTarget);
    getSecondAction()->startWithTarget(pTarget);
}

void CCSpawn::stop(void)
{
    if (CompositeSteps::goDeep()) {
        CompositeSteps::stopDeep(this);
        return;
    }
    CompositeSteps::Direct direct(this);
    // Parts whose start was put off have recorded nothing from the target. Stopping them would,
    // for a blink or an animation, put back a state that was not taken in this run.
    if (m_bPartsWaiting) {
        m_bPartsWaiting = false;
    } else {
        if (getFirstAction()) getFirstAction()->stop();
        if (getSecondAction()) getSecondAction()->stop();
    }
    CCActionInterval::stop();
}

void CCSpawn::update(float time)
{
    if (CompositeSteps::goDeep()) {
        CompositeSteps::updateDeep(this, time);
        return;
    }
    CompositeSteps::Direct direct(this);
    if (frameBudgetSpent()) return;
    // The late start has to come before the updates below, which work from what the parts read off
    // the target when started.
    if (startsPartsLate()) {
        m_bPartsWaiting = false;
        getFirstAction()->startWithTarget(m_pTarget);
        getSecondAction()->startWithTarget(m_pTarget);
    }
    // Both parts get the fraction unchanged, since setParts made them equally long. The first is
    // updated before the second, so where both set the same property the second has the last word.
    if (getFirstAction()) getFirstAction()->update(time);
    if (getSecondAction()) getSecondAction()->update(time);
}

CCActionInterval* CCSpawn::reverse(void)
{
    return CompositeSteps::reverse(this, "CCSpawn reverse");
}

// CCRotateTo

CCRotateTo::CCRotateTo()
    : m_fDstAngleX(0), m_fStartAngleX(0), m_fDiffAngleX(0)
    , m_fDstAngleY(0), m_fStartAngleY(0), m_fDiffAngleY(0)
{
}

CCRotateTo* CCRotateTo::create(float fDuration, float fDeltaAngle)
{
    return createChecked<CCRotateTo>([&](CCRotateTo* pRet) { return pRet->initWithDuration(fDuration, fDeltaAngle); });
}

CCRotateTo* CCRotateTo::create(float fDuration, float fDeltaAngleX, float fDeltaAngleY)
{
    return createChecked<CCRotateTo>(
        [&](CCRotateTo* pRet) { return pRet->initWithDuration(fDuration, fDeltaAngleX, fDeltaAngleY); });
}

bool CCRotateTo::initWithDuration(float fDuration, float fDeltaAngle)
{
    if (!CCActionInterval::initWithDuration(fDuration)) return false;
    m_fDstAngleX = m_fDstAngleY = fDeltaAngle;
    return true;
}

bool CCRotateTo::initWithDuration(float fDuration, float fDeltaAngleX, float fDeltaAngleY)
{
    if (!CCActionInterval::initWithDuration(fDuration)) return false;
    m_fDstAngleX = fDeltaAngleX;
    m_fDstAngleY = fDeltaAngleY;
    return true;
}

CCObject* CCRotateTo::copyWithZone(CCZone* pZone)
{
    CCZone* pNewZone;
    CCRotateTo* pCopy = copyTargetOf<CCRotateTo>(pZone, pNewZone);
    CCActionInterval::copyWithZone(pZone);
    // Hands on the destination and not the difference, which belongs to the node this action was
    // started on; the copy works out its own at its start.
    pCopy->initWithDuration(m_fDuration, m_fDstAngleX, m_fDstAngleY);
    CC_SAFE_DELETE(pNewZone);
    return pCopy;
}

// The start angle reduced keeping its sign, and the way to the
// destination corrected once towards the shorter side.
static void shorterWay(float current, float destination, float period, float* start, float* diff)
{
    *start = current > 0 ? fmodf(current, period) : fmodf(current, -period);
    *diff = destination - *start;
    // From 350 to 10 the difference is -340, which becomes 20; from 10 to 350 it is 340, which
    // becomes -20. There is a single correction, so a destination far outside one turn keeps a
    // long way: from 0 to 800 is still 440 afterwards.
    if (*diff > 180) *diff -= 360;
    if (*diff < -180) *diff += 360;
}

void CCRotateTo::startWithTarget(CCNode* pTarget)
{
    CCActionInterval::startWithTarget(pTarget);
    if (!pTarget) return;
    // Each axis finds its own shorter way, so the two may turn in opposite directions.
    shorterWay(pTarget->getRotationX(), m_fDstAngleX, 360, &m_fStartAngleX, &m_fDiffAngleX);
    shorterWay(pTarget->getRotationY(), m_fDstAngleY, 360, &m_fStartAngleY, &m_fDiffAngleY);
}

void CCRotateTo::update(float time)
{
    if (m_pTarget) {
        // Computed from the recorded start each time, so a rotation set by other code between two
        // updates is overwritten. The moves further down treat such changes differently.
        m_pTarget->setRotationX(m_fStartAngleX + m_fDiffAngleX * time);
        m_pTarget->setRotationY(m_fStartAngleY + m_fDiffAngleY * time);
    }
}

// CCRotateBy

CCRotateBy::CCRotateBy() : m_fAngleX(0), m_fStartAngleX(0), m_fAngleY(0), m_fStartAngleY(0) {}

CCRotateBy* CCRotateBy::create(float fDuration, float fDeltaAngle)
{
    return createChecked<CCRotateBy>([&](CCRotateBy* pRet) { return pRet->initWithDuration(fDuration, fDeltaAngle); });
}

CCRotateBy* CCRotateBy::create(float fDuration, float fDeltaAngleX, float fDeltaAngleY)
{
    return createChecked<CCRotateBy>(
        [&](CCRotateBy* pRet) { return pRet->initWithDuration(fDuration, fDeltaAngleX, fDeltaAngleY); });
}

bool CCRotateBy::initWithDuration(float fDuration, float fDeltaAngle)
{
    // One angle turns both axes alike; when the two angles are equal the node rotates without
    // being skewed.
    return initWithDuration(fDuration, fDeltaAngle, fDeltaAngle);
}

bool CCRotateBy::initWithDuration(float fDuration, float fDeltaAngleX, float fDeltaAngleY)
{
    if (!CCActionInterval::initWithDuration(fDuration)) return false;
    // The angles do not go through shorterWay: a rotation by 720 makes two full turns.
    m_fAngleX = fDeltaAngleX;
    m_fAngleY = fDeltaAngleY;
    return true;
}

CCObject* CCRotateBy::copyWithZone(CCZone* pZone)
{
    CCZone* pNewZone;
    CCRotateBy* pCopy = copyTargetOf<CCRotateBy>(pZone, pNewZone);
    CCActionInterval::copyWithZone(pZone);
    pCopy->initWithDuration(m_fDuration, m_fAngleX, m_fAngleY);
    CC_SAFE_DELETE(pNewZone);
    return pCopy;
}

void CCRotateBy::startWithTarget(CCNode* pTarget)
{
    CCActionInterval::startWithTarget(pTarget);
    if (!pTarget) return;
    // Read at each start, so running the action again adds the angle to wherever the node has
    // turned by then.
    m_fStartAngleX = pTarget->getRotationX();
    m_fStartAngleY = pTarget->getRotationY();
}

void CCRotateBy::update(float time)
{
    if (m_pTarget) {
        m_pTarget->setRotationX(m_fStartAngleX + m_fAngleX * time);
        m_pTarget->setRotationY(m_fStartAngleY + m_fAngleY * time);
    }
}

CCActionInterval* CCRotateBy::reverse(void)
{
    // Turns back by the same angle from the rotation found at its own start; it returns to the old
    // rotation only if run after this action.
    return CCRotateBy::create(m_fDuration, -m_fAngleX, -m_fAngleY);
}

// CCMoveBy, CCMoveTo

CCMoveBy* CCMoveBy::create(float duration, const CCPoint& deltaPosition)
{
    return createChecked<CCMoveBy>([&](CCMoveBy* pRet) { return pRet->initWithDuration(duration, deltaPosition); });
}

bool CCMoveBy::initWithDuration(float duration, const CCPoint& deltaPosition)
{
    if (!CCActionInterval::initWithDuration(duration)) return false;
    // A way to go and not a place, so the same action can be started from anywhere.
    m_positionDelta = deltaPosition;
    return true;
}

CCObject* CCMoveBy::copyWithZone(CCZone* pZone)
{
    CCZone* pNewZone;
    CCMoveBy* pCopy = copyTargetOf<CCMoveBy>(pZone, pNewZone);
    CCActionInterval::copyWithZone(pZone);
    pCopy->initWithDuration(m_fDuration, m_positionDelta);
    CC_SAFE_DELETE(pNewZone);
    return pCopy;
}

void CCMoveBy::startWithTarget(CCNode* pTarget)
{
    CCActionInterval::startWithTarget(pTarget);
    if (!pTarget) return;
    // Both are set to the same point, which makes the difference found by the first update 0
    // unless something moved the node in between.
    m_previousPosition = m_startPosition = pTarget->getPosition();
}

CCActionInterval* CCMoveBy::reverse(void)
{
    return CCMoveBy::create(m_fDuration, CCPointMake(-m_positionDelta.x, -m_positionDelta.y));
}

void CCMoveBy::update(float t)
{
    if (m_pTarget) {
        // What moved the node since the last update stays added.
        CCPoint currentPos = m_pTarget->getPosition();
        // Say the node starts at 0 and moves by 100. At t = 0.5 it stands at 50; other code pushes
        // it to 60. At t = 0.6 the difference is 10, the start shifts to 10 and the node goes to
        // 70. Two moves running on one node therefore add up.
        CCPoint diff = currentPos - m_previousPosition;
        m_startPosition = m_startPosition + diff;
        CCPoint newPos = m_startPosition + m_positionDelta * t;
        m_pTarget->setPosition(newPos);
        // Has to be the point just set: with any other value the next update would take this
        // action's own movement for an outside one and add it again.
        m_previousPosition = newPos;
    }
}

CCMoveTo* CCMoveTo::create(float duration, const CCPoint& position)
{
    return createChecked<CCMoveTo>([&](CCMoveTo* pRet) { return pRet->initWithDuration(duration, position); });
}

bool CCMoveTo::initWithDuration(float duration, const CCPoint& position)
{
    if (!CCActionInterval::initWithDuration(duration)) return false;
    m_endPosition = position;
    return true;
}

CCObject* CCMoveTo::copyWithZone(CCZone* pZone)
{
    CCZone* pNewZone;
    CCMoveTo* pCopy = copyTargetOf<CCMoveTo>(pZone, pNewZone);
    CCMoveBy::copyWithZone(pZone);
    // The base class's copy deals with the delta, which depends on a start. The destination has a
    // field of its own and is passed on here.
    pCopy->initWithDuration(m_fDuration, m_endPosition);
    CC_SAFE_DELETE(pNewZone);
    return pCopy;
}

void CCMoveTo::startWithTarget(CCNode* pTarget)
{
    CCMoveBy::startWithTarget(pTarget);
    if (!pTarget) return;
    // Turns the destination into a way, 70 for a move from 30 to 100, and leaves the rest to
    // CCMoveBy::update. As there, an outside push shifts the end point along with it. The
    // subtraction is repeated at every start, because m_endPosition keeps the destination.
    m_positionDelta = m_endPosition - pTarget->getPosition();
}

// CCSkewTo, CCSkewBy

CCSkewTo::CCSkewTo()
    : m_fSkewX(0), m_fSkewY(0), m_fStartSkewX(0), m_fStartSkewY(0)
    , m_fEndSkewX(0), m_fEndSkewY(0), m_fDeltaX(0), m_fDeltaY(0)
{
}

CCSkewTo* CCSkewTo::create(float t, float sx, float sy)
{
    return createChecked<CCSkewTo>([&](CCSkewTo* pRet) { return pRet->initWithDuration(t, sx, sy); });
}

bool CCSkewTo::initWithDuration(float t, float sx, float sy)
{
    if (!CCActionInterval::initWithDuration(t)) return false;
    m_fEndSkewX = sx;
    m_fEndSkewY = sy;
    return true;
}

CCObject* CCSkewTo::copyWithZone(CCZone* pZone)
{
    CCZone* pNewZone;
    CCSkewTo* pCopy = copyTargetOf<CCSkewTo>(pZone, pNewZone);
    CCActionInterval::copyWithZone(pZone);
    // The end values are what was asked for; the start and delta fields are filled in by
    // startWithTarget.
    pCopy->initWithDuration(m_fDuration, m_fEndSkewX, m_fEndSkewY);
    CC_SAFE_DELETE(pNewZone);
    return pCopy;
}

void CCSkewTo::startWithTarget(CCNode* pTarget)
{
    CCActionInterval::startWithTarget(pTarget);
    if (!pTarget) {
        refuseInput("CCSkewTo: started without a target");
        return;
    }
    // X is reduced modulo 180, Y modulo 360; both corrected by 360.
    shorterWay(pTarget->getSkewX(), m_fEndSkewX, 180, &m_fStartSkewX, &m_fDeltaX);
    shorterWay(pTarget->getSkewY(), m_fEndSkewY, 360, &m_fStartSkewY, &m_fDeltaY);
}

void CCSkewTo::update(float t)
{
    if (!m_pTarget) {
        refuseInput("CCSkewTo: updated without a target");
        return;
    }
    m_pTarget->setSkewX(m_fStartSkewX + m_fDeltaX * t);
    m_pTarget->setSkewY(m_fStartSkewY + m_fDeltaY * t);
}

CCSkewBy* CCSkewBy::create(float t, float sx, float sy)
{
    return createChecked<CCSkewBy>([&](CCSkewBy* pRet) { return pRet->initWithDuration(t, sx, sy); });
}

bool CCSkewBy::initWithDuration(float t, float deltaSkewX, float deltaSkewY)
{
    if (!CCSkewTo::initWithDuration(t, deltaSkewX, deltaSkewY)) return false;
    m_fSkewX = deltaSkewX;
    m_fSkewY = deltaSkewY;
    return true;
}

CCObject* CCSkewBy::copyWithZone(CCZone* pZone)
{
    CCZone* pNewZone;
    CCSkewBy* pCopy = copyTargetOf<CCSkewBy>(pZone, pNewZone);
    CCSkewTo::copyWithZone(pZone);
    // Passes m_fSkewX and m_fSkewY, which keep the amounts asked for. The end fields will not do,
    // since a start overwrites them with absolute values. It has to follow the base copy, which is
    // initialised from exactly those end fields.
    pCopy->initWithDuration(m_fDuration, m_fSkewX, m_fSkewY);
    CC_SAFE_DELETE(pNewZone);
    return pCopy;
}

void CCSkewBy::startWithTarget(CCNode* pTarget)
{
    CCSkewTo::startWithTarget(pTarget);
    // Must come after the base class's start, which provides the reduced start values but also a
    // delta along the shorter way to an absolute skew. That delta is replaced by the amount asked
    // for.
    m_fDeltaX = m_fSkewX;
    m_fDeltaY = m_fSkewY;
    m_fEndSkewX = m_fStartSkewX + m_fDeltaX;
    m_fEndSkewY = m_fStartSkewY + m_fDeltaY;
}

CCActionInterval* CCSkewBy::reverse()
{
    return create(m_fDuration, -m_fSkewX, -m_fSkewY);
}

// CCJumpBy, CCJumpTo

CCJumpBy* CCJumpBy::create(float duration, const CCPoint& position, float height, unsigned int jumps)
{
    return createChecked<CCJumpBy>(
        [&](CCJumpBy* pRet) { return pRet->initWithDuration(duration, position, height, jumps); });
}

bool CCJumpBy::initWithDuration(float duration, const CCPoint& position, float height, unsigned int jumps)
{
    if (!CCActionInterval::initWithDuration(duration)) return false;
    // For CCJumpBy this is a way to go, measured from the position found at the start.
    m_delta = position;
    m_height = height;
    m_nJumps = jumps;
    return true;
}

CCObject* CCJumpBy::copyWithZone(CCZone* pZone)
{
    CCZone* pNewZone;
    CCJumpBy* pCopy = copyTargetOf<CCJumpBy>(pZone, pNewZone);
    CCActionInterval::copyWithZone(pZone);
    pCopy->initWithDuration(m_fDuration, m_delta, m_height, m_nJumps);
    CC_SAFE_DELETE(pNewZone);
    return pCopy;
}

void CCJumpBy::startWithTarget(CCNode* pTarget)
{
    CCActionInterval::startWithTarget(pTarget);
    if (!pTarget) return;
    m_previousPos = m_startPosition = pTarget->getPosition();
}

void CCJumpBy::update(float t)
{
    if (m_pTarget) {
        // The place within the current jump. With 2 jumps and a height of 50, t = 0.25 gives 0.5
        // and a rise of 50 * 4 * 0.5 * 0.5 = 50, the top. At t = 0.5 and at t = 1 the remainder is
        // 0, so the node is back on the straight line and lands exactly on the delta. With 0 jumps
        // it stays on that line throughout.
        float frac = fmodf(t * m_nJumps, 1.0f);
        float y = m_height * 4 * frac * (1 - frac);
        y += m_delta.y * t;
        float x = m_delta.x * t;
        CCPoint currentPos = m_pTarget->getPosition();
        // The same bookkeeping as in CCMoveBy::update: outside movement since the last update is
        // added to the start.
        CCPoint diff = currentPos - m_previousPos;
        m_startPosition = diff + m_startPosition;
        CCPoint newPos = m_startPosition + CCPointMake(x, y);
        m_pTarget->setPosition(newPos);
        m_previousPos = newPos;
    }
}

CCActionInterval* CCJumpBy::reverse(void)
{
    // The height keeps its sign, so the way back is jumped upwards as well.
    return CCJumpBy::create(m_fDuration, CCPointMake(-m_delta.x, -m_delta.y), m_height, m_nJumps);
}

CCJumpTo* CCJumpTo::create(float duration, const CCPoint& position, float height, int jumps)
{
    return createChecked<CCJumpTo>(
        [&](CCJumpTo* pRet) { return pRet->initWithDuration(duration, position, height, jumps); });
}

CCObject* CCJumpTo::copyWithZone(CCZone* pZone)
{
    CCZone* pNewZone;
    CCJumpTo* pCopy = copyTargetOf<CCJumpTo>(pZone, pNewZone);
    CCJumpBy::copyWithZone(pZone);
    pCopy->initWithDuration(m_fDuration, m_delta, m_height, m_nJumps);
    CC_SAFE_DELETE(pNewZone);
    return pCopy;
}

void CCJumpTo::startWithTarget(CCNode* pTarget)
{
    CCJumpBy::startWithTarget(pTarget);
    m_delta = CCPointMake(m_delta.x - m_startPosition.x, m_delta.y - m_startPosition.y);
}

// CCBezierBy, CCBezierTo

static inline float bezierat(float a, float b, float c, float d, float t)
{
    // The cubic Bezier polynomial for one coordinate. At t = 0 only a is left and at t = 1 only d.
    // Half-way the weights are 0.125, 0.375, 0.375 and 0.125, so the curve is drawn towards b and
    // c without, in general, passing through them.
    return (powf(1 - t, 3) * a + 3 * t * (powf(1 - t, 2)) * b + 3 * powf(t, 2) * (1 - t) * c + powf(t, 3) * d);
}

CCBezierBy* CCBezierBy::create(float t, const ccBezierConfig& c)
{
    return createChecked<CCBezierBy>([&](CCBezierBy* pRet) { return pRet->initWithDuration(t, c); });
}

bool CCBezierBy::initWithDuration(float t, const ccBezierConfig& c)
{
    if (!CCActionInterval::initWithDuration(t)) return false;
    // For CCBezierBy the three points are offsets from the start position; CCBezierTo works out
    // this field from its own points when it is started.
    m_sConfig = c;
    return true;
}

void CCBezierBy::startWithTarget(CCNode* pTarget)
{
    CCActionInterval::startWithTarget(pTarget);
    if (!pTarget) return;
    m_previousPosition = m_startPosition = pTarget->getPosition();
}

CCObject* CCBezierBy::copyWithZone(CCZone* pZone)
{
    CCZone* pNewZone;
    CCBezierBy* pCopy = copyTargetOf<CCBezierBy>(pZone, pNewZone);
    CCActionInterval::copyWithZone(pZone);
    pCopy->initWithDuration(m_fDuration, m_sConfig);
    CC_SAFE_DELETE(pNewZone);
    return pCopy;
}

void CCBezierBy::update(float time)
{
    if (m_pTarget) {
        // The first point is 0 because the curve is reckoned from the start position, which is
        // added further down.
        float x = bezierat(0, m_sConfig.controlPoint_1.x, m_sConfig.controlPoint_2.x, m_sConfig.endPosition.x, time);
        float y = bezierat(0, m_sConfig.controlPoint_1.y, m_sConfig.controlPoint_2.y, m_sConfig.endPosition.y, time);
        CCPoint currentPos = m_pTarget->getPosition();
        CCPoint diff = currentPos - m_previousPosition;
        m_startPosition = m_startPosition + diff;
        CCPoint newPos = m_startPosition + CCPointMake(x, y);
        m_pTarget->setPosition(newPos);
        m_previousPosition = newPos;
    }
}

CCActionInterval* CCBezierBy::reverse(void)
{
    ccBezierConfig r;
    r.endPosition = -m_sConfig.endPosition;
    // The old end becomes the origin, so both control points are shifted by it and change places.
    // On one axis, control points 20 and 70 with an end of 100 become -30 and -80 with an end of
    // -100, which is the same curve travelled backwards.
    r.controlPoint_1 = m_sConfig.controlPoint_2 + (-m_sConfig.endPosition);
    r.controlPoint_2 = m_sConfig.controlPoint_1 + (-m_sConfig.endPosition);
    return CCBezierBy::create(m_fDuration, r);
}

CCBezierTo* CCBezierTo::create(float t, const ccBezierConfig& c)
{
    return createChecked<CCBezierTo>([&](CCBezierTo* pRet) { return pRet->initWithDuration(t, c); });
}

bool CCBezierTo::initWithDuration(float t, const ccBezierConfig& c)
{
    if (!CCActionInterval::initWithDuration(t)) return false;
    // Kept apart from m_sConfig because these are absolute points: each start can derive fresh
    // offsets from them.
    m_sToConfig = c;
    return true;
}

CCObject* CCBezierTo::copyWithZone(CCZone* pZone)
{
    CCZone* pNewZone;
    CCBezierTo* pCopy = copyTargetOf<CCBezierTo>(pZone, pNewZone);
    CCBezierBy::copyWithZone(pZone);
    pCopy->initWithDuration(m_fDuration, m_sToConfig);
    CC_SAFE_DELETE(pNewZone);
    return pCopy;
}

void CCBezierTo::startWithTarget(CCNode* pTarget)
{
    CCBezierBy::startWithTarget(pTarget);
    // Needs m_startPosition, so the base class's start has to run first. A point at 100 with the
    // node at 30 becomes an offset of 70.
    m_sConfig.controlPoint_1 = m_sToConfig.controlPoint_1 - m_startPosition;
    m_sConfig.controlPoint_2 = m_sToConfig.controlPoint_2 - m_startPosition;
    m_sConfig.endPosition = m_sToConfig.endPosition - m_startPosition;
}

// CCScaleTo, CCScaleBy

CCScaleTo::CCScaleTo()
    : m_fScaleX(0), m_fScaleY(0), m_fStartScaleX(0), m_fStartScaleY(0)
    , m_fEndScaleX(0), m_fEndScaleY(0), m_fDeltaX(0), m_fDeltaY(0)
{
}

CCScaleTo* CCScaleTo::create(float duration, float s)
{
    return createChecked<CCScaleTo>([&](CCScaleTo* pRet) { return pRet->initWithDuration(duration, s); });
}

CCScaleTo* CCScaleTo::create(float duration, float sx, float sy)
{
    return createChecked<CCScaleTo>([&](CCScaleTo* pRet) { return pRet->initWithDuration(duration, sx, sy); });
}

bool CCScaleTo::initWithDuration(float duration, float s)
{
    return initWithDuration(duration, s, s);
}

bool CCScaleTo::initWithDuration(float duration, float sx, float sy)
{
    if (!CCActionInterval::initWithDuration(duration)) return false;
    m_fEndScaleX = sx;
    m_fEndScaleY = sy;
    return true;
}

CCObject* CCScaleTo::copyWithZone(CCZone* pZone)
{
    CCZone* pNewZone;
    CCScaleTo* pCopy = copyTargetOf<CCScaleTo>(pZone, pNewZone);
    CCActionInterval::copyWithZone(pZone);
    pCopy->initWithDuration(m_fDuration, m_fEndScaleX, m_fEndScaleY);
    CC_SAFE_DELETE(pNewZone);
    return pCopy;
}

void CCScaleTo::startWithTarget(CCNode* pTarget)
{
    CCActionInterval::startWithTarget(pTarget);
    if (!pTarget) return;
    m_fStartScaleX = pTarget->getScaleX();
    m_fStartScaleY = pTarget->getScaleY();
    // The scale changes in even steps by difference, not by ratio: from 1 to 3 the half-way value
    // is 2.
    m_fDeltaX = m_fEndScaleX - m_fStartScaleX;
    m_fDeltaY = m_fEndScaleY - m_fStartScaleY;
}

void CCScaleTo::update(float time)
{
    if (m_pTarget) {
        m_pTarget->setScaleX(m_fStartScaleX + m_fDeltaX * time);
        m_pTarget->setScaleY(m_fStartScaleY + m_fDeltaY * time);
    }
}

CCScaleBy* CCScaleBy::create(float duration, float s)
{
    return createChecked<CCScaleBy>([&](CCScaleBy* pRet) { return pRet->initWithDuration(duration, s); });
}

CCScaleBy* CCScaleBy::create(float duration, float sx, float sy)
{
    return createChecked<CCScaleBy>([&](CCScaleBy* pRet) { return pRet->initWithDuration(duration, sx, sy); });
}

CCObject* CCScaleBy::copyWithZone(CCZone* pZone)
{
    CCZone* pNewZone;
    CCScaleBy* pCopy = copyTargetOf<CCScaleBy>(pZone, pNewZone);
    CCScaleTo::copyWithZone(pZone);
    // The end fields still hold the factors given at the start, since CCScaleBy does not overwrite
    // them when started; that is why they can be passed on here.
    pCopy->initWithDuration(m_fDuration, m_fEndScaleX, m_fEndScaleY);
    CC_SAFE_DELETE(pNewZone);
    return pCopy;
}

void CCScaleBy::startWithTarget(CCNode* pTarget)
{
    CCScaleTo::startWithTarget(pTarget);
    // Here the end fields are factors. A scale of 2 with a factor of 3 gives a delta of 2 * 3 - 2
    // = 4 and ends at 6. This replaces the delta that the base class's start made by treating the
    // factor as a final scale.
    m_fDeltaX = m_fStartScaleX * m_fEndScaleX - m_fStartScaleX;
    m_fDeltaY = m_fStartScaleY * m_fEndScaleY - m_fStartScaleY;
}

CCActionInterval* CCScaleBy::reverse(void)
{
    // A factor is undone by its reciprocal, so scaling by 4 is reversed by 0.25.
    return CCScaleBy::create(m_fDuration, 1 / m_fEndScaleX, 1 / m_fEndScaleY);
}

// CCBlink

CCBlink* CCBlink::create(float duration, unsigned int uBlinks)
{
    return createChecked<CCBlink>([&](CCBlink* pRet) { return pRet->initWithDuration(duration, uBlinks); });
}

bool CCBlink::initWithDuration(float duration, unsigned int uBlinks)
{
    if (!CCActionInterval::initWithDuration(duration)) return false;
    m_nTimes = uBlinks;
    return true;
}

void CCBlink::stop()
{
    // Blinking may break off in a hidden half, so the visibility found at the start is put back.
    // It comes before the base class's stop, while the target is still at hand.
    if (m_pTarget) m_pTarget->setVisible(m_bOriginalState);
    CCActionInterval::stop();
}

void CCBlink::startWithTarget(CCNode* pTarget)
{
    CCActionInterval::startWithTarget(pTarget);
    if (pTarget) m_bOriginalState = pTarget->isVisible();
}

CCObject* CCBlink::copyWithZone(CCZone* pZone)
{
    CCZone* pNewZone;
    CCBlink* pCopy = copyTargetOf<CCBlink>(pZone, pNewZone);
    CCActionInterval::copyWithZone(pZone);
    pCopy->initWithDuration(m_fDuration, m_nTimes);
    CC_SAFE_DELETE(pNewZone);
    return pCopy;
}

void CCBlink::update(float time)
{
    // When the action is stepped itself, the last step has already brought the elapsed time to the
    // duration, so isDone is true and the visibility is left for stop to settle. Inside a sequence
    // only update is called and the elapsed time does not advance, so the last fraction is still
    // drawn.
    if (m_pTarget && !isDone()) {
        // Each blink is hidden in its first half and shown in its second. With 2 blinks a slice is
        // 0.5: the node is hidden up to 0.25, visible until 0.5, and then hidden again.
        float slice = 1.0f / m_nTimes;
        float m = fmodf(time, slice);
        m_pTarget->setVisible(m > slice / 2 ? true : false);
    }
}

CCActionInterval* CCBlink::reverse(void)
{
    // A blink has no direction to turn round, so the reverse is the same action made anew.
    return CCBlink::create(m_fDuration, m_nTimes);
}

// CCFadeIn, CCFadeOut, CCFadeTo

CCFadeIn* CCFadeIn::create(float d)
{
    return createChecked<CCFadeIn>([&](CCFadeIn* pAction) { return pAction->initWithDuration(d); });
}

CCObject* CCFadeIn::copyWithZone(CCZone* pZone)
{
    CCZone* pNewZone;
    CCFadeIn* pCopy = copyTargetOf<CCFadeIn>(pZone, pNewZone);
    // There is no field of its own to hand on; the duration is left to the base class's copy. The
    // same goes for CCFadeOut and CCDelayTime.
    CCActionInterval::copyWithZone(pZone);
    CC_SAFE_DELETE(pNewZone);
    return pCopy;
}

void CCFadeIn::update(float time)
{
    // Goes from 0 to 255 whatever the opacity was before, so a half-visible node drops to 0 first.
    // CCFadeTo is the one that sets out from the present value.
    if (CCRGBAProtocol* p = colourTarget(m_pTarget)) p->setOpacity(truncateToByteWrapping(255 * time));
}

CCActionInterval* CCFadeIn::reverse(void)
{
    // The two fades reverse into each other with the same duration, and neither remembers an
    // earlier opacity.
    return CCFadeOut::create(m_fDuration);
}

CCFadeOut* CCFadeOut::create(float d)
{
    return createChecked<CCFadeOut>([&](CCFadeOut* pAction) { return pAction->initWithDuration(d); });
}

CCObject* CCFadeOut::copyWithZone(CCZone* pZone)
{
    CCZone* pNewZone;
    CCFadeOut* pCopy = copyTargetOf<CCFadeOut>(pZone, pNewZone);
    CCActionInterval::copyWithZone(pZone);
    CC_SAFE_DELETE(pNewZone);
    return pCopy;
}

void CCFadeOut::update(float time)
{
    if (CCRGBAProtocol* p = colourTarget(m_pTarget)) p->setOpacity(truncateToByteWrapping(255 * (1 - time)));
}

CCActionInterval* CCFadeOut::reverse(void)
{
    return CCFadeIn::create(m_fDuration);
}

CCFadeTo* CCFadeTo::create(float duration, GLubyte opacity)
{
    return createChecked<CCFadeTo>([&](CCFadeTo* pFadeTo) { return pFadeTo->initWithDuration(duration, opacity); });
}

bool CCFadeTo::initWithDuration(float duration, GLubyte opacity)
{
    if (!CCActionInterval::initWithDuration(duration)) return false;
    m_toOpacity = opacity;
    return true;
}

CCObject* CCFadeTo::copyWithZone(CCZone* pZone)
{
    CCZone* pNewZone;
    CCFadeTo* pCopy = copyTargetOf<CCFadeTo>(pZone, pNewZone);
    CCActionInterval::copyWithZone(pZone);
    pCopy->initWithDuration(m_fDuration, m_toOpacity);
    CC_SAFE_DELETE(pNewZone);
    return pCopy;
}

void CCFadeTo::startWithTarget(CCNode* pTarget)
{
    CCActionInterval::startWithTarget(pTarget);
    // For a target without the colour interface the old value stays, but update leaves such a
    // target alone, so it is not used.
    if (CCRGBAProtocol* p = colourTarget(pTarget)) m_fromOpacity = p->getOpacity();
}

void CCFadeTo::update(float time)
{
    if (CCRGBAProtocol* p = colourTarget(m_pTarget)) {
        // The bytes are widened to int before the subtraction, so fading down works: from 200 to
        // 100 the difference is -100, and half-way gives 150.
        p->setOpacity(truncateToByteWrapping(m_fromOpacity + (m_toOpacity - m_fromOpacity) * time));
    }
}

// CCTintTo, CCTintBy

CCTintTo* CCTintTo::create(float duration, GLubyte red, GLubyte green, GLubyte blue)
{
    return createChecked<CCTintTo>(
        [&](CCTintTo* pTintTo) { return pTintTo->initWithDuration(duration, red, green, blue); });
}

bool CCTintTo::initWithDuration(float duration, GLubyte red, GLubyte green, GLubyte blue)
{
    if (!CCActionInterval::initWithDuration(duration)) return false;
    m_to = ccc3(red, green, blue);
    return true;
}

CCObject* CCTintTo::copyWithZone(CCZone* pZone)
{
    CCZone* pNewZone;
    CCTintTo* pCopy = copyTargetOf<CCTintTo>(pZone, pNewZone);
    CCActionInterval::copyWithZone(pZone);
    pCopy->initWithDuration(m_fDuration, m_to.r, m_to.g, m_to.b);
    CC_SAFE_DELETE(pNewZone);
    return pCopy;
}

void CCTintTo::startWithTarget(CCNode* pTarget)
{
    CCActionInterval::startWithTarget(pTarget);
    if (CCRGBAProtocol* p = colourTarget(pTarget)) m_from = p->getColor();
}

void CCTintTo::update(float time)
{
    if (CCRGBAProtocol* p = colourTarget(m_pTarget)) {
        // Each channel runs evenly from its recorded start to its destination, both of which are
        // bytes, so a fraction between 0 and 1 stays within their range.
        p->setColor(ccc3(truncateToByteWrapping(m_from.r + (m_to.r - m_from.r) * time),
                         truncateToByteWrapping(m_from.g + (m_to.g - m_from.g) * time),
                         truncateToByteWrapping(m_from.b + (m_to.b - m_from.b) * time)));
    }
}

CCTintBy::CCTintBy() : m_deltaR(0), m_deltaG(0), m_deltaB(0), m_fromR(0), m_fromG(0), m_fromB(0) {}

CCTintBy* CCTintBy::create(float duration, GLshort deltaRed, GLshort deltaGreen, GLshort deltaBlue)
{
    return createChecked<CCTintBy>(
        [&](CCTintBy* pTintBy) { return pTintBy->initWithDuration(duration, deltaRed, deltaGreen, deltaBlue); });
}

bool CCTintBy::initWithDuration(float duration, GLshort deltaRed, GLshort deltaGreen, GLshort deltaBlue)
{
    if (!CCActionInterval::initWithDuration(duration)) return false;
    m_deltaR = deltaRed;
    m_deltaG = deltaGreen;
    m_deltaB = deltaBlue;
    return true;
}

CCObject* CCTintBy::copyWithZone(CCZone* pZone)
{
    CCZone* pNewZone;
    CCTintBy* pCopy = copyTargetOf<CCTintBy>(pZone, pNewZone);
    CCActionInterval::copyWithZone(pZone);
    pCopy->initWithDuration(m_fDuration, m_deltaR, m_deltaG, m_deltaB);
    CC_SAFE_DELETE(pNewZone);
    return pCopy;
}

void CCTintBy::startWithTarget(CCNode* pTarget)
{
    CCActionInterval::startWithTarget(pTarget);
    if (CCRGBAProtocol* p = colourTarget(pTarget)) {
        ccColor3B color = p->getColor();
        // Copied channel by channel into fields of this class, as the sums in update can leave the
        // range of a byte.
        m_fromR = color.r;
        m_fromG = color.g;
        m_fromB = color.b;
    }
}

void CCTintBy::update(float time)
{
    // Channels wrap rather than clamp: a red of 50 tinted by -100 ends
    // at the low eight bits of -50.
    if (CCRGBAProtocol* p = colourTarget(m_pTarget)) {
        p->setColor(ccc3(truncateToByteWrapping(m_fromR + m_deltaR * time),
                         truncateToByteWrapping(m_fromG + m_deltaG * time),
                         truncateToByteWrapping(m_fromB + m_deltaB * time)));
    }
}

CCActionInterval* CCTintBy::reverse(void)
{
    // Because channels wrap, the way back still ends on the first colour: 50 less 100 is shown as
    // 206, and 206 plus 100 is 306, whose low eight bits are 50.
    return CCTintBy::create(m_fDuration, -m_deltaR, -m_deltaG, -m_deltaB);
}

// CCDelayTime

CCDelayTime* CCDelayTime::create(float d)
{
    return createChecked<CCDelayTime>([&](CCDelayTime* pAction) { return pAction->initWithDuration(d); });
}

CCObject* CCDelayTime::copyWithZone(CCZone* pZone)
{
    CCZone* pNewZone;
    CCDelayTime* pCopy = copyTargetOf<CCDelayTime>(pZone, pNewZone);
    CCActionInterval::copyWithZone(pZone);
    CC_SAFE_DELETE(pNewZone);
    return pCopy;
}

// Nothing is done to the target; what counts is the duration, which makes a sequence wait and
// evens out the two sides in CCSpawn::setParts.
void CCDelayTime::update(float time)
{
    CC_UNUSED_PARAM(time);
}

CCActionInterval* CCDelayTime::reverse(void)
{
    return CCDelayTime::create(m_fDuration);
}

// CCReverseTime

CCReverseTime* CCReverseTime::create(CCFiniteTimeAction* pAction)
{
    return createChecked<CCReverseTime>(
        [&](CCReverseTime* pReverseTime) { return pReverseTime->initWithAction(pAction); });
}

bool CCReverseTime::initWithAction(CCFiniteTimeAction* pAction)
{
    if (refusesNewParts("initWithAction")) return false;
    if (!pAction) {
        refuseInput("CCReverseTime: the action is null");
        return false;
    }
    // Comes after the null test on purpose: before the first initialisation the inner action is
    // null too, and a null argument would be reported as a repeated one.
    if (pAction == getInnerAction()) {
        refuseInput("CCReverseTime: the action is already the one played backwards");
        return false;
    }
    if (!takeParts(pAction, nullptr, "CCReverseTime")) return false;
    // As long as the inner action, so that each fraction has its mirror image.
    return CCActionInterval::initWithDuration(pAction->getDuration());
}

CCObject* CCReverseTime::copyWithZone(CCZone* pZone)
{
    CCZone* pNewZone;
    CCReverseTime* pCopy = copyTargetOf<CCReverseTime>(pZone, pNewZone);
    CCActionInterval::copyWithZone(pZone);
    if (getInnerAction()) pCopy->initWithAction(autoreleasedCopyOf<CCFiniteTimeAction>(getInnerAction()));
    CC_SAFE_DELETE(pNewZone);
    return pCopy;
}

void CCReverseTime::setAmplitudeRate(float amp)
{
    // The amplitude belongs to the inner action. One that is not an interval action has none to
    // offer, and the call falls back to the base class, which refuses it.
    if (CCActionInterval* inner = dynamic_cast<CCActionInterval*>(getInnerAction())) {
        inner->setAmplitudeRate(amp);
        return;
    }
    CCActionInterval::setAmplitudeRate(amp);
}

float CCReverseTime::getAmplitudeRate(void)
{
    if (CCActionInterval* inner = dynamic_cast<CCActionInterval*>(getInnerAction())) return inner->getAmplitudeRate();
    return CCActionInterval::getAmplitudeRate();
}

CCReverseTime::~CCReverseTime(void) {}

void CCReverseTime::startWithTarget(CCNode* pTarget)
{
    CCActionInterval::startWithTarget(pTarget);
    // The inner action is started forwards, on the target as it is now, and only its fractions are
    // mirrored.
    if (hasParts(getInnerAction(), this, "CCReverseTime")) getInnerAction()->startWithTarget(pTarget);
}

void CCReverseTime::stop(void)
{
    if (getInnerAction()) getInnerAction()->stop();
    CCActionInterval::stop();
}

void CCReverseTime::update(float time)
{
    // Silent on purpose: startWithTarget has already reported the lack of an action, and this runs
    // on every step.
    if (!getInnerAction()) return;
    ActionStepMark stepping(this);
    // The first update, with time 0, plays the inner action's end. A move by 100 thus jumps to its
    // far point at once and then travels back to where the node stood.
    getInnerAction()->update(1 - time);
}

CCActionInterval* CCReverseTime::reverse(void)
{
    if (!hasParts(getInnerAction(), this, "CCReverseTime")) return nullptr;
    // Backwards played backwards is forwards, so the result is the inner action itself, copied so
    // that it can run independently of this one.
    CCObject* copy = getInnerAction()->copy();
    if (copy) copy->autorelease();
    if (CCActionInterval* interval = dynamic_cast<CCActionInterval*>(copy)) return interval;
    // An instant action played backwards is itself; it is handed back as
    // a sequence of that action alone, as a list of one action is.
    if (CCFiniteTimeAction* finite = dynamic_cast<CCFiniteTimeAction*>(copy)) {
        return CCSequence::createWithTwoActions(finite, ExtraAction::create());
    }
    refuseInput("CCReverseTime: the action has no copy to reverse");
    return nullptr;
}

// CCAnimate

CCAnimate::CCAnimate()
    : m_pAnimation(nullptr)
    , m_pSplitTimes(new std::vector<float>)
    , m_nNextFrame(0)
    , m_pOrigFrame(nullptr)
    , m_uExecutedLoops(0)
{
}

CCAnimate::~CCAnimate()
{
    CC_SAFE_RELEASE(m_pAnimation);
    CC_SAFE_RELEASE(m_pOrigFrame);
    // Belongs to this object alone: it is allocated once in the constructor, and later
    // initialisations only clear and refill it.
    CC_SAFE_DELETE(m_pSplitTimes);
}

CCAnimate* CCAnimate::create(CCAnimation* pAnimation)
{
    return createChecked<CCAnimate>([&](CCAnimate* pAnimate) { return pAnimate->initWithAnimation(pAnimation); });
}

// Every element of an animation's frames is an animation frame; a script
// can hand in an array of anything.
static bool framesAreAnimationFrames(CCArray* frames)
{
    // No array counts as no frames, which the callers handle as an animation that shows nothing.
    if (!frames) return true;
    for (unsigned int i = 0; i < frames->count(); ++i) {
        CCObject* o = frames->objectAtIndex(i);
        // Elements after a null are not checked because they are not used either: the loops in
        // initWithAnimation, update and reverse end at the same place.
        if (!o) break;
        if (!dynamic_cast<CCAnimationFrame*>(o)) {
            refuseInput("element type is wrong!");
            return false;
        }
    }
    return true;
}

bool CCAnimate::initWithAnimation(CCAnimation* pAnimation)
{
    if (refusesNewParts("initWithAnimation")) return false;
    if (!pAnimation) {
        refuseInput("Animate: argument Animation must be non-NULL");
        return false;
    }
    CCArray* frames = pAnimation->getFrames();
    // Checked before anything is changed, so an animation refused here leaves the action as it
    // was. It also justifies the static_cast in the loop below.
    if (!framesAreAnimationFrames(frames)) return false;

    float singleDuration = pAnimation->getDuration();
    // The animation's duration covers one pass; the action lasts for all its loops.
    if (!CCActionInterval::initWithDuration(singleDuration * pAnimation->getLoops())) return false;
    m_nNextFrame = 0;
    setAnimation(pAnimation);
    CC_SAFE_RELEASE(m_pOrigFrame);
    m_pOrigFrame = nullptr;
    m_uExecutedLoops = 0;

    m_pSplitTimes->clear();
    float accumUnitsOfTime = 0;
    float newUnitOfTimeValue = singleDuration / pAnimation->getTotalDelayUnits();
    if (frames) {
        m_pSplitTimes->reserve(frames->count());
        for (unsigned int i = 0; i < frames->count(); ++i) {
            CCAnimationFrame* frame = static_cast<CCAnimationFrame*>(frames->objectAtIndex(i));
            if (!frame) break;
            // The fraction of one pass at which this frame appears, taken before its own delay is
            // added. With delays of 1, 2 and 1 units and a pass of 2 seconds, a unit is 0.5
            // seconds and the values are 0, 0.25 and 0.75. The first is 0, so the first frame
            // shows at once.
            float value = (accumUnitsOfTime * newUnitOfTimeValue) / singleDuration;
            accumUnitsOfTime += frame->getDelayUnits();
            m_pSplitTimes->push_back(value);
        }
    }
    return true;
}

void CCAnimate::setAnimation(CCAnimation* pAnimation)
{
    if (m_pAnimation == pAnimation || refusesNewParts("setAnimation")) return;
    // The new animation is retained before the old one is let go. The split times are not touched
    // here; initWithAnimation works them out after calling this.
    CC_SAFE_RETAIN(pAnimation);
    // Let go at the end of the frame, as an action's parts are.
    if (m_pAnimation) m_pAnimation->autorelease();
    m_pAnimation = pAnimation;
}

CCObject* CCAnimate::copyWithZone(CCZone* pZone)
{
    CCZone* pNewZone;
    CCAnimate* pCopy = copyTargetOf<CCAnimate>(pZone, pNewZone);
    CCActionInterval::copyWithZone(pZone);
    // The animation is copied as well, so a later change to one action's animation object does not
    // reach the other. The initialiser also builds the copy's own split times.
    if (m_pAnimation) pCopy->initWithAnimation(static_cast<CCAnimation*>(m_pAnimation->copy()->autorelease()));
    CC_SAFE_DELETE(pNewZone);
    return pCopy;
}

// The sprite an animation shows its frames on, or null (logged).
static CCSprite* animatedSprite(CCNode* target)
{
    CCSprite* sprite = dynamic_cast<CCSprite*>(target);
    if (!sprite) refuseInput("CCAnimate: the target is not a sprite");
    return sprite;
}

void CCAnimate::startWithTarget(CCNode* pTarget)
{
    CCActionInterval::startWithTarget(pTarget);
    CC_SAFE_RELEASE(m_pOrigFrame);
    m_pOrigFrame = nullptr;
    // An animation started a second time has to show its frames from the first again, so the
    // progress of the last run is cleared with the kept frame.
    m_nNextFrame = 0;
    m_uExecutedLoops = 0;
    if (!m_pAnimation) {
        refuseInput("CCAnimate: used before initWithAnimation");
        return;
    }
    CCSprite* pSprite = animatedSprite(pTarget);
    if (pSprite && m_pAnimation->getRestoreOriginalFrame()) {
        m_pOrigFrame = pSprite->displayFrame();  // override: asked once, kept by a reference (nil kept as none)
        CC_SAFE_RETAIN(m_pOrigFrame);
    }
}

void CCAnimate::stop(void)
{
    if (m_pAnimation && m_pAnimation->getRestoreOriginalFrame() && m_pTarget) {
        // A plain cast instead of animatedSprite: a target that is not a sprite was reported at
        // the start, and stopping needs no second message.
        if (CCSprite* sprite = dynamic_cast<CCSprite*>(m_pTarget)) sprite->setDisplayFrame(m_pOrigFrame);
    }
    CCActionInterval::stop();
}

void CCAnimate::update(float t)
{
    if (!m_pAnimation) return;
    CCSprite* sprite = animatedSprite(m_pTarget);
    if (!sprite) return;
    // A sprite of a script's class runs its script when it is given a
    // frame: the animation and its split times stay as they are meanwhile.
    ActionStepMark stepping(this);

    // Turns the overall fraction into a place within one loop: with 2 loops, 0.6 becomes 1.2, that
    // is loop 1 at 0.2, and the frames begin again. A fraction of 1 is left out, because the
    // remainder would be 0 and point at the first frame; kept at 1, it passes all split times and
    // the animation ends on its last frame.
    if (t < 1.0f) {
        t *= m_pAnimation->getLoops();
        unsigned int loopNumber = saturateToUInt32(t);
        if (loopNumber > m_uExecutedLoops) {
            m_nNextFrame = 0;
            m_uExecutedLoops++;
        }
        t = fmodf(t, 1.0f);
    }

    CCArray* frames = m_pAnimation->getFrames();
    unsigned int numberOfFrames = frames ? frames->count() : 0;
    // Resumes where the last update left off, so a frame is set once for each loop and not on
    // every step. If a long step passes several split times, those frames are set one after
    // another and the last stays. The bound on the split times matters when the frame list has
    // grown since they were worked out.
    for (unsigned int i = m_nNextFrame; i < numberOfFrames && i < m_pSplitTimes->size(); i++) {
        float splitTime = m_pSplitTimes->at(i);
        if (splitTime <= t) {
            CCAnimationFrame* frame = dynamic_cast<CCAnimationFrame*>(frames->objectAtIndex(i));
            if (!frame) break;
            sprite->setDisplayFrame(frame->getSpriteFrame());
            // Moved on only after the frame was set. A break above leaves the number as it is, and
            // the next update tries the same frame.
            m_nNextFrame = i + 1;
        } else {
            break;
        }
    }
}

CCActionInterval* CCAnimate::reverse(void)
{
    if (!m_pAnimation) {
        refuseInput("CCAnimate: used before initWithAnimation");
        return nullptr;
    }
    CCArray* pOldArray = m_pAnimation->getFrames();
    if (!framesAreAnimationFrames(pOldArray)) return nullptr;
    CCArray* pNewArray = CCArray::createWithCapacity(pOldArray ? pOldArray->count() : 0);
    if (pOldArray) {
        // The index is unsigned, so the loop counts from the length down to 1 and subtracts
        // inside; a test for i >= 0 would hold forever.
        for (unsigned int i = pOldArray->count(); i > 0; --i) {
            CCObject* pElement = pOldArray->objectAtIndex(i - 1);
            if (!pElement) break;
            pNewArray->addObject(pElement->copy()->autorelease());
        }
    }
    CCAnimation* newAnim = CCAnimation::create(pNewArray, m_pAnimation->getDelayPerUnit(), m_pAnimation->getLoops());
    // The creation call takes no such setting, so without this line the reversed animation would
    // not follow the original in putting back the sprite's first frame.
    newAnim->setRestoreOriginalFrame(m_pAnimation->getRestoreOriginalFrame());
    return create(newAnim);
}

// CCTargetedAction

CCTargetedAction::CCTargetedAction()
    : m_pForcedTarget(nullptr)
{
}

CCTargetedAction::~CCTargetedAction()
{
    CC_SAFE_RELEASE(m_pForcedTarget);
}

CCTargetedAction* CCTargetedAction::create(CCNode* pTarget, CCFiniteTimeAction* pAction)
{
    return createChecked<CCTargetedAction>([&](CCTargetedAction* p) { return p->initWithTarget(pTarget, pAction); });
}

bool CCTargetedAction::initWithTarget(CCNode* pTarget, CCFiniteTimeAction* pAction)
{
    if (refusesNewParts("initWithTarget")) return false;
    if (!pAction) {
        refuseInput("CCTargetedAction: the action is null");
        return false;
    }
    if (!takeParts(pAction, nullptr, "CCTargetedAction")) return false;
    // Takes the inner action's length, which allows update to hand its fraction on unchanged.
    if (!CCActionInterval::initWithDuration(pAction->getDuration())) return false;
    // Calls the inner method and not setForcedTarget, as refusesNewParts was already asked at the
    // top.
    takeForcedTarget(pTarget);
    return true;
}

CCObject* CCTargetedAction::copyWithZone(CCZone* pZone)
{
    CCZone* pNewZone;
    CCTargetedAction* pRet = copyTargetOf<CCTargetedAction>(pZone, pNewZone);
    CCActionInterval::copyWithZone(pZone);
    if (getInnerAction()) {
        // The inner action is copied but the node is not: both actions drive the same forced
        // target.
        pRet->initWithTarget(m_pForcedTarget, autoreleasedCopyOf<CCFiniteTimeAction>(getInnerAction()));
    }
    CC_SAFE_DELETE(pNewZone);
    return pRet;
}

void CCTargetedAction::startWithTarget(CCNode* pTarget)
{
    CCActionInterval::startWithTarget(pTarget);
    // The target given here is recorded by the base class only; the inner action works on the
    // forced one. This is how a sequence run on one node can contain a step that acts on another.
    if (hasParts(getInnerAction(), this, "CCTargetedAction")) getInnerAction()->startWithTarget(m_pForcedTarget);
}

void CCTargetedAction::stop(void)
{
    if (getInnerAction()) getInnerAction()->stop();
}

void CCTargetedAction::update(float time)
{
    if (!getInnerAction()) return;
    ActionStepMark stepping(this);
    getInnerAction()->update(time);
}

// The inner action keeps the node it was started on, so a new target counts from the next start.
// Setting the same node again is let through without asking for a refusal.
void CCTargetedAction::setForcedTarget(CCNode* pTarget)
{
    if (m_pForcedTarget != pTarget && !refusesNewParts("setForcedTarget")) takeForcedTarget(pTarget);
}

void CCTargetedAction::takeForcedTarget(CCNode* pTarget) {
    if (m_pForcedTarget == pTarget) return;
    // Retained before the old node is let go, so the new one cannot vanish if the old one was what
    // kept it alive.
    CC_SAFE_RETAIN(pTarget);
    // Let go at the end of the frame, as an action's parts are: the inner
    // action's step may be on the stack, moving it.
    if (m_pForcedTarget) m_pForcedTarget->autorelease();
    m_pForcedTarget = pTarget;
}

// Reports the two counted references this class adds to those of its base. A new retained field
// has to be added here as well as released in the destructor; the split times are a plain vector
// and do not belong in the list.
void CCAnimate::heldObjects(CCHeldObjects& held)
{
    CCActionInterval::heldObjects(held);
    held.member(m_pAnimation);
    held.member(m_pOrigFrame);
}

void CCTargetedAction::heldObjects(CCHeldObjects& held)
{
    CCActionInterval::heldObjects(held);
    held.member(m_pForcedTarget);
}

NS_CC_END
