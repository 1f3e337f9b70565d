#ifndef TALVO2D_ACTIONS_CCACTION_H
#define TALVO2D_ACTIONS_CCACTION_H

#include "cocoa/CCGeometry.h"
#include "cocoa/CCObject.h"

NS_CC_BEGIN

class CCNode;
class CCZone;
class CCActionInterval;

enum {
    kCCActionTagInvalid = -1,
};

// Base of everything a node can run over time. The action manager starts
// an action on its target, steps it every frame and stops it when done.
class CC_DLL CCAction : public CCObject
{
public:
    CCAction(void);
    virtual ~CCAction(void);

    const char* description();

    virtual CCObject* copyWithZone(CCZone* pZone) override;

    virtual bool isDone(void);
    virtual void startWithTarget(CCNode* pTarget);
    virtual void stop(void);
    // Called once per frame with the elapsed seconds.
    virtual void step(float dt);
    // Called with the progress 0..1.
    virtual void update(float time) override;

    inline CCNode* getTarget(void) { return m_pTarget; }
    void setTarget(CCNode* pTarget);
    inline CCNode* getOriginalTarget(void) { return m_pOriginalTarget; }
    void setOriginalTarget(CCNode* pOriginalTarget);
    // The node is being destroyed: the slots that point at it are cleared
    // (see ActionTargets.h).
    void forgetNode(CCNode* node);
    inline int getTag(void) { return m_nTag; }
    inline void setTag(int nTag) { m_nTag = nTag; }
    // Levels of actions inside this one (0 for one that runs no other),
    // and whether it has been given to another as a part: both kept by
    // the nesting check (see ActionLoops.h).
    inline unsigned int getNestingDepth(void) const { return m_uNestingDepth; }
    inline bool isPartOfAnother(void) const { return m_bPartOfAnother; }
    // Sequences and spawns step, copy and reverse the sequences and spawns
    // among their parts by a loop once they nest deeply (see
    // ActionComposites.h): what kind of such an action this is, if any.
    enum CompositeKind : unsigned char { kNotComposite, kSequenceComposite, kSpawnComposite };
    inline CompositeKind compositeKind(void) const { return m_eComposite; }

    // The actions this one runs: a sequence's or a spawn's two, the one a
    // repeat, an ease, a speed, a reversal, a targeted action or an
    // amplitude wrapper runs; null where there is none. Such an action
    // keeps them in one place, CCActionWithParts below: the loop check,
    // the nesting rule, copying, reversing, stepping and the collection
    // all read them there.
    inline CCAction* part(int index) const
    {
        CCAction** parts = const_cast<CCAction*>(this)->partSlots();
        return parts ? parts[index] : nullptr;
    }
    // Gives this action its parts (two may be null), retaining them and
    // releasing those it held: after the loop check when a script may hold
    // this action already (checkLoops), and the nesting rule (see
    // ActionLoops.h). False, after a refusal naming who, when either
    // refuses; the parts held are then unchanged. The initialisers' way
    // to set parts.
    //
    // The parts it held are let go at the end of the frame (autoreleased),
    // not at once: a script called back from a step can give new parts to
    // an action whose step, or whose parts' steps, are on the stack, and
    // what they hold must outlive them.
    bool takeParts(CCAction* one, CCAction* two, const char* who, bool checkLoops = true);
    // A re-initialiser's first question (method names it, as a script
    // calls it): refuses, with a script error naming the action's class
    // and method, while this action is being stepped, itself or as a part
    // of one that is, whoever steps it: an action manager (see
    // CCActionManager::isStepping) or a script calling step or update
    // itself (see ActionSteps.h). What a callback of its own would give it
    // then is not what the step on the stack plays: the call is refused
    // instead of half played.
    bool refusesNewParts(const char* method);
    // Declares the parts (see CCObject::heldObjects).
    void heldObjects(CCHeldObjects& held) override;

    static CCAction* create();

protected:
    // The two places an action that runs others keeps its parts in; null
    // for one that runs none.
    virtual CCAction** partSlots() { return nullptr; }

    CCNode* m_pOriginalTarget;
    CCNode* m_pTarget;
    int m_nTag;

private:
    friend bool nestingRefused(CCAction*, CCAction*, CCAction*, const char*);
    unsigned int m_uNestingDepth = 0;
    bool m_bPartOfAnother = false;

protected:
    // Beside the flag above: an action is no larger for it.
    CompositeKind m_eComposite = kNotComposite;
};

// The base of every action that runs other actions (Base is the action
// class it would derive from otherwise): it holds the parts, retained,
// and releases them when it goes. Only such actions carry the room.
template <class Base>
class CCActionWithParts : public Base
{
public:
    ~CCActionWithParts() override
    {
        for (CCAction*& part : m_pHeldParts) {
            CCAction* gone = part;
            part = nullptr;
            if (gone) gone->release();
        }
    }
    // part(index) without the look up through the class.
    inline CCAction* heldPart(int index) const { return m_pHeldParts[index]; }

protected:
    CCAction** partSlots() override { return m_pHeldParts; }

private:
    CCAction* m_pHeldParts[2] = {nullptr, nullptr};
};

// An action with a length in seconds (0 for the instant ones) that can
// be played backwards.
class CC_DLL CCFiniteTimeAction : public CCAction
{
public:
    CCFiniteTimeAction() : m_fDuration(0) {}
    virtual ~CCFiniteTimeAction() {}

    // A copy is a finite-time action too, with the same duration (the
    // composites take the copies of their parts as such).
    virtual CCObject* copyWithZone(CCZone* pZone) override;

    inline float getDuration(void) { return m_fDuration; }
    inline void setDuration(float duration) { m_fDuration = duration; }

    // A new autoreleased action that plays this one backwards, or null
    // when the class has none.
    virtual CCFiniteTimeAction* reverse(void);

protected:
    float m_fDuration;
};

// Runs an interval action faster (speed above 1) or slower.
class CC_DLL CCSpeed : public CCActionWithParts<CCAction>
{
public:
    CCSpeed() : m_fSpeed(0) {}
    virtual ~CCSpeed(void);

    inline float getSpeed(void) { return m_fSpeed; }
    inline void setSpeed(float fSpeed) { m_fSpeed = fSpeed; }

    bool initWithAction(CCActionInterval* pAction, float fSpeed);

    virtual CCObject* copyWithZone(CCZone* pZone) override;
    virtual bool isDone(void) override;
    virtual void startWithTarget(CCNode* pTarget) override;
    virtual void stop() override;
    virtual void step(float dt) override;
    virtual CCSpeed* reverse(void);

    void setInnerAction(CCActionInterval* pAction);
    CCActionInterval* getInnerAction();

    static CCSpeed* create(CCActionInterval* pAction, float fSpeed);

protected:
    float m_fSpeed;
};

// Moves its target so that the followed node stays in the middle of the
// screen, optionally kept inside a boundary rectangle.
class CC_DLL CCFollow : public CCAction
{
public:
    void heldObjects(CCHeldObjects& held) override;
    CCFollow();
    virtual ~CCFollow(void);

    inline bool isBoundarySet(void) { return m_bBoundarySet; }
    // Spelled so: scripts and callers know it by this name.
    inline void setBoudarySet(bool bValue) { m_bBoundarySet = bValue; }

    bool initWithTarget(CCNode* pFollowedNode, const CCRect& rect = CCRectZero);

    virtual CCObject* copyWithZone(CCZone* pZone) override;
    virtual void step(float dt) override;
    virtual bool isDone(void) override;
    virtual void stop(void) override;

    static CCFollow* create(CCNode* pFollowedNode, const CCRect& rect = CCRectZero);

    CCNode* getFollowedNode() { return m_pobFollowedNode; }

protected:
    CCNode* m_pobFollowedNode;
    bool m_bBoundarySet;
    bool m_bBoundaryFullyCovered;
    CCPoint m_obHalfScreenSize;
    CCPoint m_obFullScreenSize;
    float m_fLeftBoundary;
    float m_fRightBoundary;
    float m_fTopBoundary;
    float m_fBottomBoundary;
};

NS_CC_END

#endif
