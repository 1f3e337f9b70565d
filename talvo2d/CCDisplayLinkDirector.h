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

    // One pass of the shared director (a new one if the last was purged),
    // holding the frame lock from fetching the director to the end of its
    // pass, so that an end requested from another thread never frees the
    // director under the pass.
    static void mainLoopOfSharedDirector();

protected:
    bool m_bInvalid;
};

NS_CC_END

#endif
