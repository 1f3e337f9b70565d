#ifndef TALVO2D_ACTIONS_CCACTIONINTERVAL_H
#define TALVO2D_ACTIONS_CCACTIONINTERVAL_H

#include <cstdarg>
#include <vector>

#include "actions/CCAction.h"
#include "ccTypes.h"

NS_CC_BEGIN

class CCArray;
class CCAnimation;
class CCSpriteFrame;

// Base of every action that lasts a stretch of time: turns the frame
// deltas into a normalised time 0..1 handed to update. The delta of the
// first step after a start is not counted.
class CC_DLL CCActionInterval : public CCFiniteTimeAction
{
public:
    CCActionInterval() : m_elapsed(0), m_bFirstTick(true) {}

    inline float getElapsed(void) { return m_elapsed; }

    // A duration of exactly 0 is stored as FLT_EPSILON.
    bool initWithDuration(float d);

    virtual bool isDone(void) override;
    virtual CCObject* copyWithZone(CCZone* pZone) override;
    virtual void step(float dt) override;
    virtual void startWithTarget(CCNode* pTarget) override;
    virtual CCActionInterval* reverse(void) override;

    // Placeholders: actions with an amplitude provide their own (the
    // amplitude wrappers drive an effect's strength through them).
    virtual void setAmplitudeRate(float amp);
    virtual float getAmplitudeRate(void);

    static CCActionInterval* create(float d);

protected:
    float m_elapsed;
    bool m_bFirstTick;
};

// The zero-length filler that lets a sequence or spawn hold one action.
class CC_DLL ExtraAction : public CCFiniteTimeAction
{
public:
    static ExtraAction* create();
    virtual CCObject* copyWithZone(CCZone* pZone) override;
    virtual ExtraAction* reverse(void) override;
    virtual void update(float time) override;
    virtual void step(float dt) override;
};

// Runs two actions one after the other; longer lists chain from the left.
// Once sequences and spawns nest deeply, the ones among its parts are
// stepped, copied and reversed by a loop, not on the stack (see
// ActionComposites.h), which reads a sequence's state itself: no class
// derives from it.
class CC_DLL CCSequence final : public CCActionWithParts<CCActionInterval>
{
public:
    CCSequence() : m_split(0), m_last(-1) { m_eComposite = kSequenceComposite; }
    ~CCSequence(void);

    bool initWithTwoActions(CCFiniteTimeAction* pActionOne, CCFiniteTimeAction* pActionTwo);

    virtual CCObject* copyWithZone(CCZone* pZone) override;
    virtual void startWithTarget(CCNode* pTarget) override;
    virtual void stop(void) override;
    virtual void update(float t) override;
    virtual CCActionInterval* reverse(void) override;

    static CCSequence* create(CCFiniteTimeAction* pAction1, ...);
    static CCSequence* create(CCArray* arrayOfActions);
    static CCSequence* createWithVariableList(CCFiniteTimeAction* pAction1, va_list args);
    static CCSequence* createWithTwoActions(CCFiniteTimeAction* pActionOne, CCFiniteTimeAction* pActionTwo);

    inline CCFiniteTimeAction* getFirstAction() const { return static_cast<CCFiniteTimeAction*>(heldPart(0)); }
    inline CCFiniteTimeAction* getSecondAction() const { return static_cast<CCFiniteTimeAction*>(heldPart(1)); }
    inline CCFiniteTimeAction* action(int index) const { return static_cast<CCFiniteTimeAction*>(heldPart(index)); }

    // The parts, with the loop check when a script may hold this action
    // already (initWithTwoActions) and without it for one just made.
    bool setParts(CCFiniteTimeAction* pActionOne, CCFiniteTimeAction* pActionTwo, bool checkLoops);

protected:
    friend class SequenceAndSpawnStages;

    float m_split;
    int m_last;
};

// Runs an action a given number of times (at least once).
class CC_DLL CCRepeat : public CCActionWithParts<CCActionInterval>
{
public:
    CCRepeat() : m_uTimes(0), m_uTotal(0), m_fNextDt(0), m_bActionInstant(false) {}
    ~CCRepeat(void);

    bool initWithAction(CCFiniteTimeAction* pAction, unsigned int times);

    virtual CCObject* copyWithZone(CCZone* pZone) override;
    virtual void startWithTarget(CCNode* pTarget) override;
    virtual void stop(void) override;
    virtual void update(float dt) override;
    virtual bool isDone(void) override;
    virtual CCActionInterval* reverse(void) override;

    void setInnerAction(CCFiniteTimeAction* pAction);
    inline CCFiniteTimeAction* getInnerAction() { return static_cast<CCFiniteTimeAction*>(heldPart(0)); }

    static CCRepeat* create(CCFiniteTimeAction* pAction, unsigned int times);

protected:
    // The count given at initialisation (an instant inner action runs one
    // time fewer).
    unsigned int givenTimes() const { return m_bActionInstant ? m_uTimes + 1 : m_uTimes; }

    unsigned int m_uTimes;
    unsigned int m_uTotal;
    float m_fNextDt;
    bool m_bActionInstant;
};

// Repeats an interval action until it is removed.
class CC_DLL CCRepeatForever : public CCActionWithParts<CCActionInterval>
{
public:
    CCRepeatForever() {}
    virtual ~CCRepeatForever();

    bool initWithAction(CCActionInterval* pAction);
    virtual CCObject* copyWithZone(CCZone* pZone) override;
    virtual void startWithTarget(CCNode* pTarget) override;
    virtual void step(float dt) override;
    virtual bool isDone(void) override;
    virtual CCActionInterval* reverse(void) override;

    void setInnerAction(CCActionInterval* pAction);
    inline CCActionInterval* getInnerAction() { return static_cast<CCActionInterval*>(heldPart(0)); }

    static CCRepeatForever* create(CCActionInterval* pAction);
};

// Runs two actions side by side; the shorter one is padded with a delay.
// Stepped, copied and reversed as a sequence's parts are (see there).
class CC_DLL CCSpawn : public CCActionWithParts<CCActionInterval>
{
public:
    CCSpawn() { m_eComposite = kSpawnComposite; }
    ~CCSpawn(void);

    bool initWithTwoActions(CCFiniteTimeAction* pAction1, CCFiniteTimeAction* pAction2);

    virtual CCObject* copyWithZone(CCZone* pZone) override;
    virtual void startWithTarget(CCNode* pTarget) override;
    virtual void stop(void) override;
    virtual void update(float time) override;
    virtual CCActionInterval* reverse(void) override;

    static CCSpawn* create(CCFiniteTimeAction* pAction1, ...);
    static CCSpawn* createWithVariableList(CCFiniteTimeAction* pAction1, va_list args);
    static CCSpawn* create(CCArray* arrayOfActions);
    static CCSpawn* createWithTwoActions(CCFiniteTimeAction* pAction1, CCFiniteTimeAction* pAction2);

    inline CCFiniteTimeAction* getFirstAction() const { return static_cast<CCFiniteTimeAction*>(heldPart(0)); }
    inline CCFiniteTimeAction* getSecondAction() const { return static_cast<CCFiniteTimeAction*>(heldPart(1)); }

    // The parts (the shorter padded), with the loop check as a sequence's.
    bool setParts(CCFiniteTimeAction* pAction1, CCFiniteTimeAction* pAction2, bool checkLoops);

protected:
    friend class SequenceAndSpawnStages;

    // Whether this update starts the parts: a start the frame's budget cut
    // left them to the first update that is not cut (see
    // ActionComposites.h).
    bool startsPartsLate() const { return m_bPartsWaiting && m_pTarget && getFirstAction() && getSecondAction(); }

    // The last start was cut before it started the parts, and no update
    // has started them since: a stop then stops none.
    bool m_bPartsWaiting = false;
};

class CC_DLL CCRotateTo : public CCActionInterval
{
public:
    CCRotateTo();
    static CCRotateTo* create(float fDuration, float fDeltaAngle);
    static CCRotateTo* create(float fDuration, float fDeltaAngleX, float fDeltaAngleY);
    bool initWithDuration(float fDuration, float fDeltaAngle);
    virtual bool initWithDuration(float fDuration, float fDeltaAngleX, float fDeltaAngleY);

    virtual CCObject* copyWithZone(CCZone* pZone) override;
    virtual void startWithTarget(CCNode* pTarget) override;
    virtual void update(float time) override;

protected:
    float m_fDstAngleX;
    float m_fStartAngleX;
    float m_fDiffAngleX;
    float m_fDstAngleY;
    float m_fStartAngleY;
    float m_fDiffAngleY;
};

class CC_DLL CCRotateBy : public CCActionInterval
{
public:
    CCRotateBy();
    static CCRotateBy* create(float fDuration, float fDeltaAngle);
    static CCRotateBy* create(float fDuration, float fDeltaAngleX, float fDeltaAngleY);
    bool initWithDuration(float fDuration, float fDeltaAngle);
    bool initWithDuration(float fDuration, float fDeltaAngleX, float fDeltaAngleY);

    virtual CCObject* copyWithZone(CCZone* pZone) override;
    virtual void startWithTarget(CCNode* pTarget) override;
    virtual void update(float time) override;
    virtual CCActionInterval* reverse(void) override;

protected:
    float m_fAngleX;
    float m_fStartAngleX;
    float m_fAngleY;
    float m_fStartAngleY;
};

// Moves by a delta; what others move the node meanwhile is kept.
class CC_DLL CCMoveBy : public CCActionInterval
{
public:
    bool initWithDuration(float duration, const CCPoint& deltaPosition);

    virtual CCObject* copyWithZone(CCZone* pZone) override;
    virtual void startWithTarget(CCNode* pTarget) override;
    virtual CCActionInterval* reverse(void) override;
    virtual void update(float time) override;

    static CCMoveBy* create(float duration, const CCPoint& deltaPosition);

protected:
    CCPoint m_positionDelta;
    CCPoint m_startPosition;
    CCPoint m_previousPosition;
};

class CC_DLL CCMoveTo : public CCMoveBy
{
public:
    bool initWithDuration(float duration, const CCPoint& position);

    virtual CCObject* copyWithZone(CCZone* pZone) override;
    virtual void startWithTarget(CCNode* pTarget) override;

    static CCMoveTo* create(float duration, const CCPoint& position);

protected:
    CCPoint m_endPosition;
};

class CC_DLL CCSkewTo : public CCActionInterval
{
public:
    CCSkewTo();
    virtual bool initWithDuration(float t, float sx, float sy);
    virtual CCObject* copyWithZone(CCZone* pZone) override;
    virtual void startWithTarget(CCNode* pTarget) override;
    virtual void update(float time) override;

    static CCSkewTo* create(float t, float sx, float sy);

protected:
    float m_fSkewX;
    float m_fSkewY;
    float m_fStartSkewX;
    float m_fStartSkewY;
    float m_fEndSkewX;
    float m_fEndSkewY;
    float m_fDeltaX;
    float m_fDeltaY;
};

class CC_DLL CCSkewBy : public CCSkewTo
{
public:
    virtual bool initWithDuration(float t, float sx, float sy) override;
    virtual CCObject* copyWithZone(CCZone* pZone) override;
    virtual void startWithTarget(CCNode* pTarget) override;
    virtual CCActionInterval* reverse(void) override;

    static CCSkewBy* create(float t, float deltaSkewX, float deltaSkewY);
};

// Jumps along a line: each jump a parabola over an equal share of time.
class CC_DLL CCJumpBy : public CCActionInterval
{
public:
    CCJumpBy() : m_height(0), m_nJumps(0) {}
    bool initWithDuration(float duration, const CCPoint& position, float height, unsigned int jumps);

    virtual CCObject* copyWithZone(CCZone* pZone) override;
    virtual void startWithTarget(CCNode* pTarget) override;
    virtual void update(float time) override;
    virtual CCActionInterval* reverse(void) override;

    static CCJumpBy* create(float duration, const CCPoint& position, float height, unsigned int jumps);

protected:
    CCPoint m_startPosition;
    CCPoint m_delta;
    float m_height;
    unsigned int m_nJumps;
    CCPoint m_previousPos;
};

class CC_DLL CCJumpTo : public CCJumpBy
{
public:
    virtual void startWithTarget(CCNode* pTarget) override;
    virtual CCObject* copyWithZone(CCZone* pZone) override;

    static CCJumpTo* create(float duration, const CCPoint& position, float height, int jumps);
};

typedef struct _ccBezierConfig {
    CCPoint endPosition;
    CCPoint controlPoint_1;
    CCPoint controlPoint_2;
} ccBezierConfig;

class CC_DLL CCBezierBy : public CCActionInterval
{
public:
    bool initWithDuration(float t, const ccBezierConfig& c);

    virtual CCObject* copyWithZone(CCZone* pZone) override;
    virtual void startWithTarget(CCNode* pTarget) override;
    virtual void update(float time) override;
    virtual CCActionInterval* reverse(void) override;

    static CCBezierBy* create(float t, const ccBezierConfig& c);

protected:
    ccBezierConfig m_sConfig;
    CCPoint m_startPosition;
    CCPoint m_previousPosition;
};

class CC_DLL CCBezierTo : public CCBezierBy
{
public:
    virtual void startWithTarget(CCNode* pTarget) override;
    virtual CCObject* copyWithZone(CCZone* pZone) override;

    static CCBezierTo* create(float t, const ccBezierConfig& c);
    bool initWithDuration(float t, const ccBezierConfig& c);

protected:
    ccBezierConfig m_sToConfig;
};

class CC_DLL CCScaleTo : public CCActionInterval
{
public:
    CCScaleTo();
    bool initWithDuration(float duration, float s);
    bool initWithDuration(float duration, float sx, float sy);

    virtual CCObject* copyWithZone(CCZone* pZone) override;
    virtual void startWithTarget(CCNode* pTarget) override;
    virtual void update(float time) override;

    static CCScaleTo* create(float duration, float s);
    static CCScaleTo* create(float duration, float sx, float sy);

protected:
    float m_fScaleX;
    float m_fScaleY;
    float m_fStartScaleX;
    float m_fStartScaleY;
    float m_fEndScaleX;
    float m_fEndScaleY;
    float m_fDeltaX;
    float m_fDeltaY;
};

class CC_DLL CCScaleBy : public CCScaleTo
{
public:
    virtual void startWithTarget(CCNode* pTarget) override;
    virtual CCActionInterval* reverse(void) override;
    virtual CCObject* copyWithZone(CCZone* pZone) override;

    static CCScaleBy* create(float duration, float s);
    static CCScaleBy* create(float duration, float sx, float sy);
};

// Hidden in the first half of each blink, shown in the second; a blink
// that finishes gives the node back its visibility from before.
class CC_DLL CCBlink : public CCActionInterval
{
public:
    CCBlink() : m_nTimes(0), m_bOriginalState(false) {}
    bool initWithDuration(float duration, unsigned int uBlinks);

    virtual CCObject* copyWithZone(CCZone* pZone) override;
    virtual void update(float time) override;
    virtual CCActionInterval* reverse(void) override;
    virtual void startWithTarget(CCNode* pTarget) override;
    virtual void stop() override;

    static CCBlink* create(float duration, unsigned int uBlinks);

protected:
    unsigned int m_nTimes;
    bool m_bOriginalState;
};

class CC_DLL CCFadeIn : public CCActionInterval
{
public:
    virtual void update(float time) override;
    virtual CCObject* copyWithZone(CCZone* pZone) override;
    virtual CCActionInterval* reverse(void) override;

    static CCFadeIn* create(float d);
};

class CC_DLL CCFadeOut : public CCActionInterval
{
public:
    virtual void update(float time) override;
    virtual CCObject* copyWithZone(CCZone* pZone) override;
    virtual CCActionInterval* reverse(void) override;

    static CCFadeOut* create(float d);
};

class CC_DLL CCFadeTo : public CCActionInterval
{
public:
    CCFadeTo() : m_toOpacity(0), m_fromOpacity(0) {}
    bool initWithDuration(float duration, GLubyte opacity);

    virtual CCObject* copyWithZone(CCZone* pZone) override;
    virtual void startWithTarget(CCNode* pTarget) override;
    virtual void update(float time) override;

    static CCFadeTo* create(float duration, GLubyte opacity);

protected:
    GLubyte m_toOpacity;
    GLubyte m_fromOpacity;
};

class CC_DLL CCTintTo : public CCActionInterval
{
public:
    bool initWithDuration(float duration, GLubyte red, GLubyte green, GLubyte blue);

    virtual CCObject* copyWithZone(CCZone* pZone) override;
    virtual void startWithTarget(CCNode* pTarget) override;
    virtual void update(float time) override;

    static CCTintTo* create(float duration, GLubyte red, GLubyte green, GLubyte blue);

protected:
    ccColor3B m_to;
    ccColor3B m_from;
};

// Channels wrap: the low 8 bits of start + delta × t are kept.
class CC_DLL CCTintBy : public CCActionInterval
{
public:
    CCTintBy();
    bool initWithDuration(float duration, GLshort deltaRed, GLshort deltaGreen, GLshort deltaBlue);

    virtual CCObject* copyWithZone(CCZone* pZone) override;
    virtual void startWithTarget(CCNode* pTarget) override;
    virtual void update(float time) override;
    virtual CCActionInterval* reverse(void) override;

    static CCTintBy* create(float duration, GLshort deltaRed, GLshort deltaGreen, GLshort deltaBlue);

protected:
    GLshort m_deltaR;
    GLshort m_deltaG;
    GLshort m_deltaB;
    GLshort m_fromR;
    GLshort m_fromG;
    GLshort m_fromB;
};

class CC_DLL CCDelayTime : public CCActionInterval
{
public:
    virtual void update(float time) override;
    virtual CCActionInterval* reverse(void) override;
    virtual CCObject* copyWithZone(CCZone* pZone) override;

    static CCDelayTime* create(float d);
};

// Plays an action from its end back to its start.
class CC_DLL CCReverseTime : public CCActionWithParts<CCActionInterval>
{
public:
    CCReverseTime() {}
    ~CCReverseTime(void);

    bool initWithAction(CCFiniteTimeAction* pAction);

    virtual CCObject* copyWithZone(CCZone* pZone) override;
    virtual void startWithTarget(CCNode* pTarget) override;
    virtual void stop(void) override;
    virtual void update(float time) override;
    virtual CCActionInterval* reverse(void) override;
    // Passed on to the action played backwards, so that an amplitude
    // wrapper can drive a reversed effect.
    virtual void setAmplitudeRate(float amp) override;
    virtual float getAmplitudeRate(void) override;

    static CCReverseTime* create(CCFiniteTimeAction* pAction);

    inline CCFiniteTimeAction* getInnerAction() { return static_cast<CCFiniteTimeAction*>(heldPart(0)); }
};

// Shows the frames of an animation on a sprite; any other target is
// refused.
class CC_DLL CCAnimate : public CCActionInterval
{
public:
    void heldObjects(CCHeldObjects& held) override;
    CCAnimate();
    ~CCAnimate();

    bool initWithAnimation(CCAnimation* pAnimation);

    virtual CCObject* copyWithZone(CCZone* pZone) override;
    virtual void startWithTarget(CCNode* pTarget) override;
    virtual void stop(void) override;
    virtual void update(float t) override;
    virtual CCActionInterval* reverse(void) override;

    virtual CCAnimation* getAnimation() { return m_pAnimation; }
    virtual void setAnimation(CCAnimation* pAnimation);

    static CCAnimate* create(CCAnimation* pAnimation);

protected:
    CCAnimation* m_pAnimation;
    std::vector<float>* m_pSplitTimes;
    int m_nNextFrame;
    CCSpriteFrame* m_pOrigFrame;
    unsigned int m_uExecutedLoops;
};

// Runs an action on another node than the one it is run on.
class CC_DLL CCTargetedAction : public CCActionWithParts<CCActionInterval>
{
public:
    void heldObjects(CCHeldObjects& held) override;
    CCTargetedAction();
    virtual ~CCTargetedAction();

    static CCTargetedAction* create(CCNode* pTarget, CCFiniteTimeAction* pAction);
    bool initWithTarget(CCNode* pTarget, CCFiniteTimeAction* pAction);

    virtual CCObject* copyWithZone(CCZone* pZone) override;
    virtual void startWithTarget(CCNode* pTarget) override;
    virtual void stop(void) override;
    virtual void update(float time) override;

    virtual CCNode* getForcedTarget() { return m_pForcedTarget; }
    virtual void setForcedTarget(CCNode* pTarget);
    inline CCFiniteTimeAction* getInnerAction() { return static_cast<CCFiniteTimeAction*>(heldPart(0)); }

private:
    void takeForcedTarget(CCNode* pTarget);

    CCNode* m_pForcedTarget;
};

NS_CC_END

#endif
