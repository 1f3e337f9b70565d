#ifndef TALVO2D_ACTIONS_CCACTIONPROGRESSTIMER_H
#define TALVO2D_ACTIONS_CCACTIONPROGRESSTIMER_H

#include "actions/CCActionInterval.h"

NS_CC_BEGIN

class CCProgressTimer;

// Animates a progress timer's percentage to a value; a timer already at
// 100 starts over from 0. Any other target is refused.
class CC_DLL CCProgressTo : public CCActionInterval
{
public:
    CCProgressTo() : m_fTo(0), m_fFrom(0) {}

    using CCActionInterval::initWithDuration;
    bool initWithDuration(float duration, float fPercent);

    virtual CCObject* copyWithZone(CCZone* pZone) override;
    virtual void startWithTarget(CCNode* pTarget) override;
    virtual void update(float time) override;

    static CCProgressTo* create(float duration, float fPercent);

protected:
    float m_fTo;
    float m_fFrom;
};

// Animates a progress timer's percentage from one value to another.
class CC_DLL CCProgressFromTo : public CCActionInterval
{
public:
    CCProgressFromTo() : m_fTo(0), m_fFrom(0) {}

    using CCActionInterval::initWithDuration;
    bool initWithDuration(float duration, float fFromPercentage, float fToPercentage);

    virtual CCObject* copyWithZone(CCZone* pZone) override;
    virtual CCActionInterval* reverse(void) override;
    virtual void startWithTarget(CCNode* pTarget) override;
    virtual void update(float time) override;

    static CCProgressFromTo* create(float duration, float fFromPercentage, float fToPercentage);

protected:
    float m_fTo;
    float m_fFrom;
};

NS_CC_END

#endif
