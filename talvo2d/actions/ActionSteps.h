#ifndef TALVO2D_ACTIONS_ACTIONSTEPS_H
#define TALVO2D_ACTIONS_ACTIONSTEPS_H

#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

class CCAction;

// What is being stepped now, whoever steps it: an action manager's pass,
// a script that calls an action's step or update itself (both are bound),
// or an action that runs others. A script called back from inside such a
// step (a CCCallFunc, an override of the node a move moves) may not give
// the action on the stack, or one of its parts, new parts (see
// CCAction::refusesNewParts): the step on the stack would play half of
// what it held and half of what it was given.
//
// Each action that runs others, and each that a re-initialiser could
// change under its own step, is on the record while it steps: sequences
// and spawns on the direct road in CompositeSteps' list (ActionComposites.h,
// which counts them anyway), the deep road's run by the action it started
// from, every other one by an ActionStepMark for the length of its step.
// An action is on the record only while its own call is on the stack.
// Actions run on the main thread only.
class ActionStepMark {
public:
    explicit ActionStepMark(CCAction* action) : m_action(action), m_outer(s_innermost) { s_innermost = this; }
    ~ActionStepMark() { s_innermost = m_outer; }
    ActionStepMark(const ActionStepMark&) = delete;
    ActionStepMark& operator=(const ActionStepMark&) = delete;

private:
    friend bool actionBeingStepped(CCAction* action);
    CCAction* m_action;
    ActionStepMark* m_outer;
    static ActionStepMark* s_innermost;
};

// Whether action is on the record, or is a part at any depth of one that
// is (true also when the look through their parts reached its bound or
// the calling script's deadline: not known to be apart). The parts of
// everything on the record are looked through once together, each action
// opened once however often it is held; an action that no other holds is
// only compared.
bool actionBeingStepped(CCAction* action);

NS_CC_END

#endif
