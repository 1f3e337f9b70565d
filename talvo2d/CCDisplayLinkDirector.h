#ifndef TALVO2D_CCDISPLAYLINKDIRECTOR_H
#define TALVO2D_CCDISPLAYLINKDIRECTOR_H

#include "CCDirector.h"

NS_CC_BEGIN

// The only concrete director: a display link runs its main loop.
class CCDisplayLinkDirector : public CCDirector
{
public:
    CCDisplayLinkDirector(void) : m_bInvalid(false) {}

    virtual void mainLoop(void);
    virtual void setAnimationInterval(double dValue);
    virtual void startAnimation(void);
    virtual void stopAnimation();

protected:
    bool m_bInvalid;
};

NS_CC_END

#endif
