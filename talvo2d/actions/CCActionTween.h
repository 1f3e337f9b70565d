#ifndef TALVO2D_ACTIONS_CCACTIONTWEEN_H
#define TALVO2D_ACTIONS_CCACTIONTWEEN_H

#include <string>

#include "actions/CCActionInterval.h"

NS_CC_BEGIN

// Implemented by a node that accepts named tween values.
class CC_DLL CCActionTweenDelegate
{
public:
    virtual ~CCActionTweenDelegate() {}
    virtual void applyTweenValue(float value, const char* key) = 0;
};

// Tweens a named value of its target from one number to another; a
// target that does not accept tween values is refused.
class CC_DLL CCActionTween : public CCActionInterval
{
public:
    CCActionTween() : m_fFrom(0), m_fTo(0), m_fDelta(0) {}

    static CCActionTween* create(float aDuration, const char* key, float from, float to);
    bool initWithDuration(float aDuration, const char* key, float from, float to);

    virtual CCObject* copyWithZone(CCZone* pZone) override;
    virtual void startWithTarget(CCNode* pTarget) override;
    virtual void update(float dt) override;
    virtual CCActionInterval* reverse() override;

protected:
    std::string m_strKey;
    float m_fFrom, m_fTo;
    float m_fDelta;
};

NS_CC_END

#endif
