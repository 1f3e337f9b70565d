#ifndef TALVO2D_ACTIONS_CCACTION_H
#define TALVO2D_ACTIONS_CCACTION_H

#include "cocoa/CCObject.h"

NS_CC_BEGIN

class CCNode;

enum {
    kCCActionTagInvalid = -1,
};

// Base of everything a node can run over time. The action manager starts
// an action on its target, steps it every frame and stops it when done.
class CCAction : public CCObject
{
public:
    CCAction(void);
    virtual ~CCAction(void);

    const char* description();

    virtual bool isDone(void);
    virtual void startWithTarget(CCNode* pTarget);
    virtual void stop(void);
    // Called once per frame with the elapsed seconds.
    virtual void step(float dt);
    // Called with the progress 0..1.
    virtual void update(float time);

    inline CCNode* getTarget(void) { return m_pTarget; }
    inline void setTarget(CCNode* pTarget) { m_pTarget = pTarget; }
    inline CCNode* getOriginalTarget(void) { return m_pOriginalTarget; }
    inline void setOriginalTarget(CCNode* pOriginalTarget) { m_pOriginalTarget = pOriginalTarget; }
    inline int getTag(void) { return m_nTag; }
    inline void setTag(int nTag) { m_nTag = nTag; }

    static CCAction* create();

protected:
    CCNode* m_pOriginalTarget;
    CCNode* m_pTarget;
    int m_nTag;
};

NS_CC_END

#endif
